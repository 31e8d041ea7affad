#pragma once
// Dates: parts of a date, adding months, two-digit years, Spanish month and
// weekday names, and the program's text-to-date conversion (process format
// settings, never an error).
#include "platform/rtl/DateTime.h"

#include <QString>

int AnyoFecha(TDateTime Fecha);
int MesFecha(TDateTime Fecha);
int DiaFecha(TDateTime Fecha);
// Keeps the day (clipped to the month's last day) and the time of day;
// EConvertError when the result falls outside the years 1 to 9999.
TDateTime SumarMeses(TDateTime Fecha, int Meses);
// 100 and above unchanged; 50..99 -> 1950..1999; below 50 -> plus 2000.
int AnyoCompleto(int Anyo);
// "Enero" ... "Diciembre" for 1..12, else empty.
QString NombreMes(int Mes);
// "Lunes" ... "Domingo" for 1..7 (Monday first), else empty.
QString NombreDiaSemana(int Dia);
// A date, a date and time, or a time alone; 0 when the text is none of them.
TDateTime TextoAFechaHora(const QString& Texto);
