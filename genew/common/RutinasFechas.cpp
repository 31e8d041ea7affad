/*
 * Wraps the platform's date routines and holds the Spanish name tables, with no shared state.
 * Input out of range is signalled in different ways: SumarMeses throws, while the name functions
 * give an empty text and TextoAFechaHora gives 0.
 */
#include "genew/common/RutinasFechas.h"

#include "platform/rtl/Exceptions.h"

int AnyoFecha(TDateTime Fecha)
{
    int anyo = 0, mes = 0, dia = 0;
    DecodeDate(Fecha, anyo, mes, dia);
    return anyo;
}

int MesFecha(TDateTime Fecha)
{
    int anyo = 0, mes = 0, dia = 0;
    DecodeDate(Fecha, anyo, mes, dia);
    return mes;
}

int DiaFecha(TDateTime Fecha)
{
    int anyo = 0, mes = 0, dia = 0;
    DecodeDate(Fecha, anyo, mes, dia);
    return dia;
}

TDateTime SumarMeses(TDateTime Fecha, int Meses)
{
    try {
        return IncMonth(Fecha, Meses);
    } catch (const EConvertError&) {
        // The exception type stays the same, so handlers for EConvertError still match; only the
        // text changes, to name the number of months.
        throw EConvertError(
            QStringLiteral("La fecha resultante de sumar %1 meses está fuera del intervalo admitido.")
                .arg(Meses));
    }
}

int AnyoCompleto(int Anyo)
{
    if (Anyo >= 100)
        return Anyo;
    if (Anyo >= 50)
        return Anyo + 1900;
    // Negative numbers end here too: -1 gives 1999.
    return Anyo + 2000;
}

QString NombreMes(int Mes)
{
    static const char16_t* const kMeses[] = {u"Enero",  u"Febrero",    u"Marzo",   u"Abril",
                                             u"Mayo",   u"Junio",      u"Julio",   u"Agosto",
                                             u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre"};
    return Mes >= 1 && Mes <= 12 ? QString::fromUtf16(kMeses[Mes - 1]) : QString();
}

QString NombreDiaSemana(int Dia)
{
    static const char16_t* const kDias[] = {u"Lunes",   u"Martes", u"Miércoles", u"Jueves",
                                            u"Viernes", u"Sábado", u"Domingo"};
    return Dia >= 1 && Dia <= 7 ? QString::fromUtf16(kDias[Dia - 1]) : QString();
}

TDateTime TextoAFechaHora(const QString& Texto)
{
    // A text that really stands for the value 0 cannot be told from an unreadable one.
    return StrToDateTimeDef(Texto, 0);
}
