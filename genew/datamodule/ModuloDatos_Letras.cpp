// Amounts in Spanish words for printed documents (cheques, receipts, bills
// of exchange).
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasNumeros.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"

#include <QtGlobal>
#include <array>
#include <cmath>

namespace {

using TPalabras = std::array<const char*, 10>;

// Feminine forms by default; the millions group takes the masculine ones.
const TPalabras Centenas = {"",           "CIENTO",      "DOSCIENTAS",  "TRESCIENTAS", "CUATROCIENTAS",
                            "QUINIENTAS", "SEISCIENTAS", "SETECIENTAS", "OCHOCIENTAS", "NOVECIENTAS"};
const TPalabras CentenasMillones = {"",           "CIENTO",      "DOSCIENTOS",  "TRESCIENTOS", "CUATROCIENTOS",
                                    "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
// Indexed by the tens digit, but used only from 30 up: GrupoEnLetras takes 10 to 29 from the two
// tables that follow.
const TPalabras Decenas = {"", "", "VEINTE", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const TPalabras DiezADiecinueve = {"DIEZ", "ONCE",      "DOCE",       "TRECE",     "CATORCE",
                                   "QUINCE", "DIECISEIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};
const TPalabras VeinteAVeintinueve = {"VEINTE",      "VEINTIUNA",  "VEINTIDOS",  "VEINTITRES", "VEINTICUATRO",
                                      "VEINTICINCO", "VEINTISEIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
const TPalabras Unidades = {"", "UNA", "DOS", "TRES", "CUATRO", "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};

// Written with the digit 0: that is how the documents have always printed it.
const QString PalabraCero = QStringLiteral("CER0 ");

// Nine digits of whole amount: from one thousand million up the groups would be misread.
constexpr qint64 LimiteEntero = 1000000000;

// The group decides the gender of the words, and whether a lone 1 is written or left out.
enum class TGrupo { Millones, Miles, Unidades };

// One group of three digits, each word followed by a blank.
QString GrupoEnLetras(int Grupo, TGrupo Tipo)
{
    // For 345 the digits are h = 3, t = 4 and u = 5. Grupo must lie between 0 and 999, as h is
    // used as an index into tables of ten.
    const int h = Grupo / 100;
    const int t = Grupo / 10 % 10;
    const int u = Grupo % 10;
    const bool millones = Tipo == TGrupo::Millones;
    QString texto;
    if (h != 0) {
        // Exactly 100 is "CIEN"; with anything after it, as in 101, it is "CIENTO".
        if (h == 1)
            texto += QLatin1String(t == 0 && u == 0 ? "CIEN" : "CIENTO");
        else
            texto += QLatin1String(millones ? CentenasMillones[h] : Centenas[h]);
        texto += u' ';
    }
    // From 10 to 29 one word covers both tens and units, which is why the units step below leaves
    // these out.
    if (t == 1)
        texto += QLatin1String(DiezADiecinueve[u]) + u' ';
    else if (t == 2)
        texto += QLatin1String(millones && u == 1 ? "VEINTIUN" : VeinteAVeintinueve[u]) + u' ';
    else if (t != 0)
        texto += QLatin1String(Decenas[t]) + u' ';
    // One thousand is "MIL" alone.
    if (u != 0 && t != 1 && t != 2 && !(u == 1 && t == 0 && h == 0 && Tipo == TGrupo::Miles)) {
        // "Y" joins only tens and units: 45 is "CUARENTA Y CINCO", but 105 is "CIENTO CINCO".
        if (t != 0)
            texto += QStringLiteral("Y ");
        texto += QLatin1String(millones && u == 1 ? "UN" : Unidades[u]) + u' ';
    }
    return texto;
}

// The value rounded to cents, split into sign, whole part and cents.
struct TImporte {
    // Entero and Centimos are never negative, as the sign is kept here alone; Centimos stays
    // between 0 and 99.
    bool Negativo = false;
    qint64 Entero = 0;
    int Centimos = 0;
};

TImporte DescomponerImporte(double Valor)
{
    if (!std::isfinite(Valor))
        throw EConvertError(QStringLiteral("El valor no es un número: no se puede escribir en letras."));
    // Rounded first, so that 1,999 is "dos" and not "uno con" nothing.
    const double redondeado = RedondearDecimales(Valor, 2);
    const double absoluto = std::fabs(redondeado);
    // Tested after rounding, so an amount just below the limit that rounds up to it is refused as
    // well.
    if (absoluto >= double(LimiteEntero))
        throw EConvertError(QStringLiteral("El importe %1 es demasiado grande para escribirlo en letras: el máximo "
                                           "es 999.999.999,99.")
                                .arg(FormatFloat(QStringLiteral("#,##0.00"), Valor)));
    // Rounds again because the product may fall just short: 2.29 * 100 is slightly under 229 in a
    // double, and cutting it off would lose a cent.
    const qint64 centimos = qRound64(absoluto * 100);
    TImporte importe;
    importe.Entero = centimos / 100;
    importe.Centimos = int(centimos % 100);
    // An amount such as -0.004 rounds to zero and must not be written with "MENOS".
    importe.Negativo = redondeado < 0 && centimos != 0;
    return importe;
}

// Splits 1234567 into 1, 234 and 567 and leaves out groups that are zero. Zero itself gives an
// empty text, which NumeroEnLetras replaces with PalabraCero.
QString EnteroEnLetras(qint64 Entero)
{
    const int millones = int(Entero / 1000000);
    const int miles = int(Entero / 1000 % 1000);
    const int unidades = int(Entero % 1000);
    QString texto;
    if (millones != 0)
        texto += GrupoEnLetras(millones, TGrupo::Millones) + QLatin1String(millones == 1 ? "MILLON " : "MILLONES ");
    if (miles != 0)
        texto += GrupoEnLetras(miles, TGrupo::Miles) + QStringLiteral("MIL ");
    if (unidades != 0)
        texto += GrupoEnLetras(unidades, TGrupo::Unidades);
    return texto;
}

} // namespace

// With "FEMENINO" in the options the words stay feminine and in capitals; otherwise they become
// masculine and lower case. Both results end in a blank, on which ImporteEnLetrasConMoneda relies.
// Amounts that DescomponerImporte refuses throw EConvertError.
QString NumeroEnLetras(const QString& Opciones, double Valor)
{
    const TImporte importe = DescomponerImporte(Valor);
    QString texto;
    if (importe.Negativo)
        texto += QStringLiteral("MENOS ");
    const QString entero = EnteroEnLetras(importe.Entero);
    texto += entero.isEmpty() ? PalabraCero : entero;
    if (importe.Centimos != 0)
        texto += QStringLiteral("CON ") + GrupoEnLetras(importe.Centimos, TGrupo::Unidades);
    if (Opciones.toUpper().contains(QLatin1String("FEMENINO")))
        return texto;
    // Must come before the replacements, which look for lower-case letters: "QUINIENTAS" becomes
    // "quinientos" and "VEINTIUNA" becomes "veintiuno".
    texto = texto.toLower();
    texto.replace(QLatin1String("ientas"), QLatin1String("ientos"));
    texto.replace(QLatin1String("una"), QLatin1String("uno"));
    return texto;
}

QString TModuloDatos::ImporteEnLetrasConMoneda(double Importe, int /*CodigoMoneda*/)
{
    // The currency words are always those of the euro.
    const TImporte importe = DescomponerImporte(Importe);
    const QString palabras = NumeroEnLetras(QString(), Importe).toUpper();
    // The singular depends on the whole part alone, so 0 takes "EUROS" and -1 takes "EURO".
    const QString euros = QLatin1String(importe.Entero == 1 ? "EURO" : "EUROS");
    if (importe.Centimos == 0)
        return palabras + euros;
    const QString con = QStringLiteral(" CON ");
    // Always found, because NumeroEnLetras writes "CON" whenever there are cents, and no number
    // word contains it. For 12.50, "DOCE CON CINCUENTA " is cut here and becomes "DOCE EUROS CON
    // CINCUENTA CENTS".
    const qsizetype corte = palabras.indexOf(con);
    return palabras.left(corte) + u' ' + euros + con + palabras.mid(corte + con.size()) +
           QLatin1String(importe.Centimos == 1 ? "CENT" : "CENTS");
}
