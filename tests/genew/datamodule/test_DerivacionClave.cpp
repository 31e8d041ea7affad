// The login's PBKDF2-HMAC-SHA-256 against libcrypto's own and a published
// vector: short, empty and over-long passwords, one and many iterations,
// outputs of one block, of several and of a part of one.
#include "genew/datamodule/DerivacionClave.h"

#include <openssl/evp.h>

#include <gtest/gtest.h>

namespace {

QByteArray Referencia(const QByteArray& clave, const QByteArray& sal, int iteraciones, int bytes)
{
    QByteArray r(bytes, Qt::Uninitialized);
    PKCS5_PBKDF2_HMAC(clave.constData(), static_cast<int>(clave.size()),
                      reinterpret_cast<const unsigned char*>(sal.constData()), static_cast<int>(sal.size()), iteraciones,
                      EVP_sha256(), bytes, reinterpret_cast<unsigned char*>(r.data()));
    return r;
}

} // namespace

TEST(DerivacionClave, DaLoMismoQueLaDeLibcrypto)
{
    const struct {
        QByteArray clave, sal;
        int iteraciones, bytes;
    } casos[] = {
        {"Prueba2026", "0123456789abcdef", 100000, 32},
        {"", "sal", 10, 32},
        {QByteArray(64, 'k'), "sal", 3, 32},  // a key of one whole block
        {QByteArray(200, 'x'), "sal", 7, 32}, // a key hashed first
        {"clave", "", 2, 32},
        {"clave", "sal", 1, 32},
        {"clave", "sal", 5, 80},              // three blocks, the last cut
        {"clave", "sal", 5, 5},
        {QStringLiteral("contraseña€").toUtf8(), QByteArray(100, '\x01'), 1000, 64},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Pbkdf2HmacSha256(c.clave, c.sal, c.iteraciones, c.bytes),
                  Referencia(c.clave, c.sal, c.iteraciones, c.bytes))
            << c.clave.left(20).constData() << " " << c.iteraciones << " " << c.bytes;
}

TEST(DerivacionClave, VectorPublicadoYArgumentosNoValidos)
{
    // passwd / salt, 1 iteration, 64 bytes
    EXPECT_EQ(Pbkdf2HmacSha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
    EXPECT_TRUE(Pbkdf2HmacSha256("clave", "sal", 0, 32).isEmpty());
    EXPECT_TRUE(Pbkdf2HmacSha256("clave", "sal", 1, 0).isEmpty());
}
