// Writes each of its arguments, byte for byte and ended by a NUL, to the file
// named by QUORIX_ECO_SALIDA: the tests see exactly what a started program got.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const char* salida = std::getenv("QUORIX_ECO_SALIDA");
    if (!salida)
        return 2;
    std::FILE* f = std::fopen(salida, "wb");
    if (!f)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    return std::fclose(f) == 0 ? 0 : 4;
}
