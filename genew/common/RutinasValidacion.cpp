/*
 * Each check tries the platform conversion that fits the text and hands the outcome to Resultado,
 * which warns the user when a name was given and returns it unchanged. The number, date or time
 * converted on the way is dropped, so a caller that needs it must convert the text again.
 */
#include "genew/common/RutinasValidacion.h"

#include "genew/common/RutinasMensajes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

namespace {

// An empty Nombre makes the check silent. The arguments are evaluated first, so the notice text is
// built even for a valid value.
bool Resultado(bool valido, const QString& Nombre, const QString& aviso)
{
    if (!valido && !Nombre.isEmpty())
        MensajeAviso(aviso);
    return valido;
}

QString AvisoValor(const QString& Nombre)
{
    return QStringLiteral("¡El valor de ") + Nombre + QStringLiteral(" es incorrecto! Repita por favor.");
}

} // namespace

bool ValidarEntero(const QString& Texto, const QString& Nombre)
{
    int valor = 0;
    return Resultado(TryStrToInt(Texto, valor), Nombre, AvisoValor(Nombre));
}

bool ValidarReal(const QString& Texto, const QString& Nombre)
{
    double valor = 0;
    return Resultado(TryStrToFloat(Texto, valor), Nombre, AvisoValor(Nombre));
}

bool ValidarFecha(const QString& Texto, const QString& Nombre)
{
    TDateTime fecha = 0;
    TDateTime limite = 0;
    // "1/1/1890" reads the same in either day/month order.
    const bool valido = TryStrToDate(Texto, fecha) && TryStrToDate(QStringLiteral("1/1/1890"), limite) && fecha > limite;
    return Resultado(valido, Nombre,
                     QStringLiteral("¡La fecha de ") + Nombre + QStringLiteral(" es incorrecta! Repita por favor."));
}

bool ValidarHora(const QString& Texto, const QString& Nombre)
{
    TDateTime hora = 0;
    return Resultado(TryStrToTime(Texto, hora), Nombre,
                     QStringLiteral("¡La hora de ") + Nombre + QStringLiteral(" es incorrecta! Repita por favor."));
}
