#pragma once
// Secrets kept at rest (the SMTP passwords of the mail settings): encrypted
// with AES-256-GCM under a random key held in a private file of the
// installation folder, and marked so that a protected value is told from
// one written as typed.
#include "platform/rtl/Exceptions.h"

#include <QString>

// Raised when a value cannot be protected (the key file cannot be made or
// read). The message never holds the value.
QUORIX_EXCEPTION_CLASS(EProteccionSecreto, Exception)

// What every protected value starts with.
inline const QString MarcaSecretoProtegido = QStringLiteral("{aes256gcm}");

// The key file: "ZAVUVO.KEY" of DirectorioTrabajo (the current folder when
// that is empty). Made on first need with mode 0600; an existing one keeps
// its mode.
QString ArchivoClaveSecretos();

bool EsSecretoProtegido(const QString& Valor);

// The protected form of Valor (a fresh nonce each time); an empty value and
// a value already protected come back unchanged. EProteccionSecreto when
// the key cannot be had.
QString ProtegerSecreto(const QString& Valor);

// The value in clear: a value without the mark is taken as typed and comes
// back unchanged. A protected value that cannot be opened (no key file,
// another installation's key, damaged text) gives an empty text and, when
// Error is given, the reason.
QString DesprotegerSecreto(const QString& Valor, QString* Error = nullptr);
