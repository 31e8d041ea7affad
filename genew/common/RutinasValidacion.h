#pragma once
// Checks of what the user typed, with the process format settings. When
// Nombre is not empty an invalid text is reported with MensajeAviso (so a
// silent process logs it). The converted value is not returned.
#include <QString>

// A 32-bit signed integer.
bool ValidarEntero(const QString& Texto, const QString& Nombre);
bool ValidarReal(const QString& Texto, const QString& Nombre);
// A date strictly later than 1 January 1890.
bool ValidarFecha(const QString& Texto, const QString& Nombre);
// A time of day.
bool ValidarHora(const QString& Texto, const QString& Nombre);
