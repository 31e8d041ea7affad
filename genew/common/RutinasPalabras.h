#pragma once
// Run-together names («CodigoCliente») made into captions and short labels,
// free texts made into identifiers that can name SQL objects, and memo texts
// made into arrays of their lines.
#include "platform/rtl/Variant.h"

#include <QString>

// The words of Texto separated by single blanks: a word starts at a capital or
// a digit; runs of capitals stay together; text before the first capital or
// digit is dropped.
QString SepararPalabras(const QString& Texto);
// «CodigoClienteFactura», 3 -> «Cod.Cli.Factura». One word, or a text that
// starts with a digit, is returned unchanged.
QString AbreviarTexto(const QString& Texto, int Letras);
// At most 25 characters of a-z, A-Z, 0-9 and "_", not starting with a digit.
// True when Texto already was such an identifier.
bool NormalizarIdentificador(const QString& Texto, QString& Identificador);
// One text element per line, from index 0; Null for an empty memo. A leading
// "(Memo)" marker is dropped.
void MemoAVariantArray(const QString& Texto, Variant& Lineas);
