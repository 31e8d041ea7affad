/*
 * Converts texts and Variants without letting a bad value escape as an error, and rounds numbers.
 * RedondearDecimales scales the value, rounds it with Redondear and passes the quotient through
 * ValorFinito.
 */
#include "genew/common/RutinasNumeros.h"

#include "platform/rtl/NumConv.h"

#include <cmath>
#include <exception>

double TextoAReal(const QString& Texto, const QString& Opciones)
{
    const TFormatSettings& fs = FormatSettings();
    QString texto = Texto;
    // Commas must go first: with a decimal comma in the settings, "1,234.5" becomes "1234.5" and
    // then "1234,5"; in the reverse order the new comma would be removed as well.
    if (Opciones.contains(u"PuntoDecimal")) {
        // Into the settings' own decimal separator, so that any locale reads it.
        texto.remove(u',');
        texto.replace(u'.', fs.DecimalSeparator);
    } else {
        texto.remove(fs.ThousandSeparator);
    }
    return StrToFloatDef(texto, 0, fs);
}

QString VariantATexto(const Variant& Valor)
{
    try {
        switch (Valor.VarType()) {
        case TVarType::Array: return Valor.ArrayCount() > 0 ? Valor[0].AsString() : QString();
        case TVarType::Empty:
        case TVarType::Null: return QString();
        case TVarType::Integer: return QString::number(Valor.AsInteger());
        default: return Valor.AsString();
        }
    } catch (const std::exception&) {
        return QString();
    }
}

long double Redondear(long double Valor)
{
    if (!std::isfinite(Valor))
        return Valor;
    const long double a = std::fabs(Valor);
    // The bias lifts halves stored slightly low: 1.005 with two decimals arrives as about
    // 100.49999999999999, becomes 101.0000001 and is cut to 101.
    const long double desplazado = a + 0.5000001L;
    long double r = 0;
    // From 2^63 up the value does not fit in a long long, so the other branch works on the long
    // double itself.
    if (desplazado < 9223372036854775808.0L) {
        r = static_cast<long double>(static_cast<long long>(desplazado));
    } else {
        const long double fraccion = a - std::trunc(a);
        r = a - fraccion;
        if (fraccion > 0.5L)
            r += 1;
    }
    return Valor >= 0 ? r : -r;
}

double RedondearDecimales(long double Valor, int Decimales)
{
    long double factor = 1;
    // Stops once factor overflows; the quotient is then NaN and ValorFinito returns Valor.
    for (int i = 0; i < Decimales && std::isfinite(factor); ++i)
        factor *= 10;
    const double r = static_cast<double>(Redondear(Valor * factor) / factor);
    return ValorFinito(r, static_cast<double>(Valor));
}

double ValorFinito(double Candidato, double Defecto)
{
    return std::isfinite(Candidato) ? Candidato : Defecto;
}
