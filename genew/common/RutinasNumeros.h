#pragma once
// Numbers: the program's text-to-number conversion, Variant to text and the
// system's rounding (half away from zero, with a small bias that absorbs the
// binary error of values such as 1.005).
#include "platform/rtl/Variant.h"

#include <QString>

// 0 when Texto is not a number. With "PuntoDecimal" in Opciones the text uses
// "." for decimals and "," for thousands; otherwise the settings' separators.
double TextoAReal(const QString& Texto, const QString& Opciones);
// Element 0 of an array, strings as they are, Empty and Null empty, anything
// else as the platform writes it; a failed conversion gives the empty text.
QString VariantATexto(const Variant& Valor);
// Nearest whole number, halves away from zero: 2.5 -> 3, -2.5 -> -3.
long double Redondear(long double Valor);
// Valor rounded to Decimales decimals (none when 0 or less); Valor itself
// when the result is not finite.
double RedondearDecimales(long double Valor, int Decimales);
// Candidato unless it is infinite or NaN; then Defecto.
double ValorFinito(double Candidato, double Defecto);
