#include "genew/datamodule/DerivacionClave.h"

// The block function of libcrypto's SHA-256 (the CPU's SHA instructions when
// it has them) is what an iteration needs: its public digest calls cost
// more in bookkeeping than in hashing for 32-byte messages.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kBloque = 64;
constexpr int kResumen = 32;

// The state's words as the digest's bytes.
void Resumen(const SHA256_CTX& estado, unsigned char* salida)
{
    for (int i = 0; i < 8; ++i) {
        const unsigned int v = estado.h[i];
        salida[4 * i] = static_cast<unsigned char>(v >> 24);
        salida[4 * i + 1] = static_cast<unsigned char>(v >> 16);
        salida[4 * i + 2] = static_cast<unsigned char>(v >> 8);
        salida[4 * i + 3] = static_cast<unsigned char>(v);
    }
}

} // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& Clave, const QByteArray& Sal, int Iteraciones, int Bytes)
{
    if (Iteraciones < 1 || Bytes < 1)
        return QByteArray();
    unsigned char clave[kBloque] = {};
    if (Clave.size() > kBloque)
        SHA256(reinterpret_cast<const unsigned char*>(Clave.constData()), static_cast<size_t>(Clave.size()), clave);
    else
        std::memcpy(clave, Clave.constData(), static_cast<size_t>(Clave.size()));
    unsigned char relleno[kBloque];
    SHA256_CTX interior, exterior;
    for (int i = 0; i < kBloque; ++i)
        relleno[i] = clave[i] ^ 0x36;
    SHA256_Init(&interior);
    SHA256_Update(&interior, relleno, kBloque);
    for (int i = 0; i < kBloque; ++i)
        relleno[i] = clave[i] ^ 0x5c;
    SHA256_Init(&exterior);
    SHA256_Update(&exterior, relleno, kBloque);

    // Every later message is one digest after the 64-byte key block: one
    // block, padded once here; (64 + 32) * 8 bits in its last bytes.
    unsigned char mensaje[kBloque] = {};
    mensaje[kResumen] = 0x80;
    mensaje[kBloque - 2] = 0x03;
    mensaje[kBloque - 1] = 0x00;

    QByteArray resultado(Bytes, Qt::Uninitialized);
    for (int bloque = 1, hecho = 0; hecho < Bytes; ++bloque) {
        unsigned char u[kResumen], t[kResumen];
        const unsigned char numero[4] = {static_cast<unsigned char>(bloque >> 24), static_cast<unsigned char>(bloque >> 16),
                                         static_cast<unsigned char>(bloque >> 8), static_cast<unsigned char>(bloque)};
        SHA256_CTX c = interior;
        SHA256_Update(&c, Sal.constData(), static_cast<size_t>(Sal.size()));
        SHA256_Update(&c, numero, sizeof numero);
        SHA256_Final(u, &c);
        c = exterior;
        SHA256_Update(&c, u, kResumen);
        SHA256_Final(u, &c);
        std::memcpy(t, u, kResumen);
        for (int i = 1; i < Iteraciones; ++i) {
            std::memcpy(mensaje, u, kResumen);
            c = interior;
            SHA256_Transform(&c, mensaje);
            Resumen(c, mensaje);
            c = exterior;
            SHA256_Transform(&c, mensaje);
            Resumen(c, u);
            for (int j = 0; j < kResumen; ++j)
                t[j] ^= u[j];
        }
        const int n = std::min(kResumen, Bytes - hecho);
        std::memcpy(resultado.data() + hecho, t, static_cast<size_t>(n));
        hecho += n;
    }
    OPENSSL_cleanse(clave, sizeof clave);
    OPENSSL_cleanse(relleno, sizeof relleno);
    return resultado;
}
