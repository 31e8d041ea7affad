#pragma once
// PBKDF2-HMAC-SHA-256 for the login's password check, with the HMAC's two
// keyed states worked out once instead of at every iteration.
#include <QByteArray>

// Bytes of key from Clave and Sal; empty on bad arguments.
QByteArray Pbkdf2HmacSha256(const QByteArray& Clave, const QByteArray& Sal, int Iteraciones, int Bytes);
