// A stand-in for the sound system's recorder and player programs. With
// "-t wav" it records: a WAV header with empty sizes, then silence until
// SIGINT or SIGTERM (or "-s" samples), then the final sizes in the header.
// A device ("-D") whose name begins "inexistente" fails to open, saying so on
// the error output, as the real recorder does. Otherwise it plays:
// it waits QUORIX_AUDIO_DURACION_MS (200 by default) or until a signal.
// Each run appends its arguments (tab-separated) to QUORIX_AUDIO_REGISTRO.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_fin = 0;

void AlRecibir(int) { g_fin = 1; }

void Dormir(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr); // a signal cuts it short
}

void Escribir32(std::FILE* f, std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

void Escribir16(std::FILE* f, std::uint16_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

} // namespace

int main(int argc, char** argv)
{
    struct sigaction sa{};
    sa.sa_handler = AlRecibir;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    std::vector<std::string> args(argv + 1, argv + argc);
    if (const char* registro = std::getenv("QUORIX_AUDIO_REGISTRO")) {
        if (std::FILE* r = std::fopen(registro, "a")) {
            for (size_t i = 0; i < args.size(); ++i)
                std::fprintf(r, "%s%s", i ? "\t" : "", args[i].c_str());
            std::fprintf(r, "\n");
            std::fclose(r);
        }
    }
    if (args.empty())
        return 2;
    const std::string archivo = args.back();
    bool graba = false;
    int canales = 1, muestras = 22050, bits = 8;
    long long limite = 0;
    std::string dispositivo;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-t")
            graba = true;
        else if (args[i] == "-c")
            canales = std::atoi(args[i + 1].c_str());
        else if (args[i] == "-r")
            muestras = std::atoi(args[i + 1].c_str());
        else if (args[i] == "-f")
            bits = args[i + 1] == "U8" ? 8 : 16;
        else if (args[i] == "-s")
            limite = std::atoll(args[i + 1].c_str());
        else if (args[i] == "-D")
            dispositivo = args[i + 1];
    }
    if (dispositivo.rfind("inexistente", 0) == 0) {
        std::fprintf(stderr, "audio open error: Unknown PCM %s\n", dispositivo.c_str());
        return 1;
    }

    if (!graba) {
        if (std::FILE* f = std::fopen(archivo.c_str(), "rb"))
            std::fclose(f);
        else
            return 1;
        const char* d = std::getenv("QUORIX_AUDIO_DURACION_MS");
        long restante = d ? std::atol(d) : 200;
        while (!g_fin && restante > 0) {
            Dormir(10);
            restante -= 10;
        }
        return 0;
    }

    std::FILE* f = std::fopen(archivo.c_str(), "wb");
    if (!f)
        return 1;
    const std::uint16_t bloque = static_cast<std::uint16_t>(canales * bits / 8);
    std::fwrite("RIFF", 1, 4, f);
    Escribir32(f, 0);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Escribir32(f, 16);
    Escribir16(f, 1);
    Escribir16(f, static_cast<std::uint16_t>(canales));
    Escribir32(f, static_cast<std::uint32_t>(muestras));
    Escribir32(f, static_cast<std::uint32_t>(muestras) * bloque);
    Escribir16(f, bloque);
    Escribir16(f, static_cast<std::uint16_t>(bits));
    std::fwrite("data", 1, 4, f);
    Escribir32(f, 0);
    std::fflush(f);
    std::uint32_t tam = 0;
    const std::vector<unsigned char> silencio(static_cast<size_t>(muestras / 100) * bloque, bits == 8 ? 0x80 : 0);
    long long escritas = 0;
    while (!g_fin && (limite <= 0 || escritas < limite)) {
        const long long bloqueMuestras = limite > 0 ? std::min<long long>(muestras / 100, limite - escritas) : muestras / 100;
        std::fwrite(silencio.data(), 1, static_cast<size_t>(bloqueMuestras) * bloque, f);
        tam += static_cast<std::uint32_t>(bloqueMuestras * bloque);
        escritas += bloqueMuestras;
        std::fflush(f);
        if (limite <= 0 || escritas < limite)
            Dormir(10);
    }
    // Like the real recorder on a signal: the sizes go into the header.
    std::fseek(f, 4, SEEK_SET);
    Escribir32(f, 36 + tam);
    std::fseek(f, 40, SEEK_SET);
    Escribir32(f, tam);
    std::fclose(f);
    return 0;
}
