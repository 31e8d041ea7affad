// Stands in for a module program of the suite: writes the arguments it
// received, one per line and exactly as received, to the file named by
// QUORIX_MODULO_ARGUMENTOS (else "<program>.argumentos" beside itself), and ends.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    std::string destino;
    if (const char* variable = std::getenv("QUORIX_MODULO_ARGUMENTOS"); variable && *variable) {
        destino = variable;
    } else {
        char ruta[4096];
        const ssize_t n = readlink("/proc/self/exe", ruta, sizeof(ruta) - 1);
        destino = (n > 0 ? std::string(ruta, static_cast<size_t>(n)) : std::string(argv[0])) + ".argumentos";
    }
    // Written beside and renamed, so a reader never sees half a list.
    const std::string temporal = destino + ".parcial";
    std::FILE* f = std::fopen(temporal.c_str(), "wb");
    if (!f) {
        std::perror(temporal.c_str());
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\n', f);
    }
    if (std::fclose(f) != 0 || std::rename(temporal.c_str(), destino.c_str()) != 0) {
        std::perror(destino.c_str());
        return 2;
    }
    return 0;
}
