// Stands in for the document tool: copies what it got into the folder
// QUORIX_HERRAMIENTA_REGISTRO (argumentos: each argument ended by a NUL;
// parametros: the parameter file; valores: the values file it names) and,
// for the signature check, rewrites the result file as
// QUORIX_HERRAMIENTA_FIRMA says ("datos", "error", "corta"; unset: untouched).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Leer(const std::string& ruta)
{
    std::string contenido;
    if (std::FILE* f = std::fopen(ruta.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            contenido.append(buffer, n);
        std::fclose(f);
    }
    return contenido;
}

bool Escribir(const std::string& ruta, const std::string& contenido)
{
    std::FILE* f = std::fopen(ruta.c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(contenido.data(), 1, contenido.size(), f);
    return std::fclose(f) == 0;
}

// The value of the line "Nombre=..." of a parameter text, without its CR.
std::string Valor(const std::string& texto, const std::string& nombre)
{
    const size_t inicio = texto.find(nombre + "=");
    if (inicio == std::string::npos)
        return {};
    const size_t desde = inicio + nombre.size() + 1;
    return texto.substr(desde, texto.find_first_of("\r\n", desde) - desde);
}

} // namespace

int main(int argc, char** argv)
{
    const char* registro = std::getenv("QUORIX_HERRAMIENTA_REGISTRO");
    if (!registro)
        return 2;
    const std::string carpeta = std::string(registro) + "/";
    std::string argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos.append(argv[i], std::strlen(argv[i]) + 1);
    Escribir(carpeta + "argumentos", argumentos);
    if (argc < 3)
        return 3;
    const std::string parametros = Leer(argv[2]);
    Escribir(carpeta + "parametros", parametros);
    const std::string valores = Valor(parametros, "PathArchivoValores");
    if (!valores.empty())
        Escribir(carpeta + "valores", Leer(valores));
    const char* firma = std::getenv("QUORIX_HERRAMIENTA_FIRMA");
    const std::string resultado = Valor(parametros, "PathResultado");
    if (firma && !resultado.empty()) {
        if (std::strcmp(firma, "datos") == 0)
            Escribir(resultado, "Firmante=Empresa Demo\r\nCertificado=AB12\r\nFecha=01/02/2026\r\n");
        else if (std::strcmp(firma, "error") == 0)
            Escribir(resultado, "Resultado=\r\nError\r\n");
        else if (std::strcmp(firma, "corta") == 0)
            Escribir(resultado, "Firmante=Empresa Demo\r\n");
    }
    return 0;
}
