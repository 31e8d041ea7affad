// Scrambles a text as the programs hand passwords to each other on the
// command line: cifrar_texto <text> [<key of the installation>].
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "uso: cifrar_texto <texto> [<clave>]\n");
        return 2;
    }
    if (argc == 3)
        ClaveCifradoTextos = QString::fromLocal8Bit(argv[2]);
    const QString cifrado = TfGENEINIC::EncriptarTextoKVO(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", cifrado.toLocal8Bit().constData());
    return 0;
}
