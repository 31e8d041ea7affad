#include "platform/os/BibliotecaDinamica.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace {

using TVersionZlib = const char* (*)();

struct Caso {
    const char* nombre;
    int version;
    std::vector<const char*> simbolos;
    const char* error; // what the reason says; null when every function is found
};

} // namespace

TEST(BibliotecaDinamica, CargaSoloLaVersionPedidaYTodasLasFuncionesONinguna)
{
    const Caso casos[] = {
        {"z", 1, {"zlibVersion", "crc32"}, nullptr},
        // The first missing function is the one named; later ones do not hide it.
        {"z", 1, {"zlibVersion", "quorix_no_existe", "crc32"},
         "La biblioteca libz.so.1 instalada no tiene la función quorix_no_existe."},
        // Neither the unversioned development link nor another version
        // stands in for the one asked for.
        {"z", 99, {"zlibVersion"}, "No se puede cargar la biblioteca libz.so.99. Detalle: "},
        {"quorix_no_existe", 1, {"zlibVersion"},
         "No se puede cargar la biblioteca libquorix_no_existe.so.1. Detalle: "},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.nombre) + " " + std::to_string(caso.version));
        TBibliotecaDinamica biblioteca(QString::fromLatin1(caso.nombre), caso.version);
        std::vector<QFunctionPointer> funciones(caso.simbolos.size());
        for (size_t i = 0; i < caso.simbolos.size(); ++i)
            biblioteca.Resolver(funciones[i], caso.simbolos[i]);
        QString error;
        EXPECT_EQ(biblioteca.Completa(error), caso.error == nullptr);
        if (caso.error) {
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(caso.error))) << error.toStdString();
            continue;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        TVersionZlib version = nullptr;
        biblioteca.Resolver(version, "zlibVersion");
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(QByteArray(version()).left(2), "1.");
    }
}
