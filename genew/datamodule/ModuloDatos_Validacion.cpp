// Tax identifiers and bank accounts: the form of Spanish identity numbers,
// EU VAT numbers by length, MOD 97-10 check digits (IBAN, SEPA creditor
// identifier), the BIC of a Spanish bank and the ISO code of a country.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Only the first 23 letters are ever used.
const QString LetrasDNI = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKET");

bool EsDigitoASCII(QChar c) { return c >= u'0' && c <= u'9'; }
bool EsMayusculaASCII(QChar c) { return c >= u'A' && c <= u'Z'; }

// Characters allowed after the country prefix, and the lengths allowed.
enum class TClaseIVA { Digitos, DigitosYMayusculas };
// One row per country prefix. Longitudes counts the characters after the two-letter prefix, so a
// DE number with 9 digits has 11 characters in all.
struct TFormatoIVA {
    const char* Prefijo;
    TClaseIVA Clase;
    QList<int> Longitudes;
};

const QList<TFormatoIVA>& FormatosIVA()
{
    using enum TClaseIVA;
    // Built on the first call and shared afterwards. Keep each prefix in one row only, because the
    // validation decides on the first row that matches. A prefix with no row, such as ES or GR
    // (Greece is listed as EL), is rejected.
    static const QList<TFormatoIVA> formatos = {
        {"AT", DigitosYMayusculas, {9}},
        {"BE", Digitos, {9, 10}},
        {"BG", Digitos, {9, 10}},
        {"CY", DigitosYMayusculas, {9}},
        {"CZ", Digitos, {8, 9, 10}},
        {"DE", Digitos, {9}},
        {"DK", Digitos, {8}},
        {"EE", Digitos, {9}},
        {"EL", Digitos, {9}},
        {"FI", Digitos, {8}},
        {"FR", DigitosYMayusculas, {11}},
        {"GB", DigitosYMayusculas, {5, 9, 12}},
        {"XI", DigitosYMayusculas, {5, 9, 12}},
        {"HR", Digitos, {11}},
        {"HU", Digitos, {8}},
        {"IE", DigitosYMayusculas, {8, 9}},
        {"IT", Digitos, {11}},
        {"LT", Digitos, {9, 12}},
        {"LU", Digitos, {8}},
        {"LV", Digitos, {11}},
        {"MT", Digitos, {8}},
        {"NL", DigitosYMayusculas, {12}},
        {"PL", Digitos, {10}},
        {"PT", Digitos, {9}},
        {"RO", Digitos, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"SE", Digitos, {12}},
        {"SI", Digitos, {8}},
        {"SK", Digitos, {10}},
    };
    return formatos;
}

// DirectorioEjecutable takes precedence; the folder of the running program is used only when it is
// empty.
QString ArchivoCodigosBIC()
{
    QString carpeta = DirectorioEjecutable;
    if (carpeta.isEmpty())
        carpeta = QCoreApplication::applicationDirPath();
    return QDir(carpeta).filePath(QStringLiteral("CodigosBIC.TXT"));
}

} // namespace

// Accepts any non-empty text without a hyphen; neither the length nor the control character is
// looked at.
bool TModuloDatos::EsCIFCorrecto(const QString& CIF) { return !CIF.isEmpty() && !CIF.contains(u'-'); }

// Dots and spaces go, hyphens and letter case stay: "12.345.678 z" becomes "12345678z".
QString TModuloDatos::NormalizarDNI(const QString& DNI)
{
    QString resultado = DNI;
    resultado.remove(u'.').remove(u' ');
    return resultado;
}

// Three shapes pass: letter, seven digits, letter (X1234567L); eight digits and a letter
// (12345678Z); a letter and eight digits. Only the shape is tested: the letter is not compared
// with the one CalcularLetraNIF gives.
bool TModuloDatos::EsDocumentoNacionalValido(const QString& Id)
{
    // Anchored on the whole text: a trailing line break does not pass.
    static const QRegularExpression forma(
        QRegularExpression::anchoredPattern(
            QStringLiteral("(([a-zA-Z]{1}\\d{7}[a-zA-Z]{1})|(\\d{8}[a-zA-Z]{1})|([a-zA-Z]{1}\\d{8}))")),
        QRegularExpression::CaseInsensitiveOption);
    return forma.match(Id).hasMatch();
}

// The remainder by 23 is the position in LetrasDNI: 12345678 % 23 is 14, which gives Z.
QChar TModuloDatos::CalcularLetraNIF(int NumeroDNI)
{
    // In C++ the remainder of a negative number is zero or negative, so without this test the
    // index could fall before the start of the string.
    if (NumeroDNI < 0)
        throw EConvertError(QStringLiteral("El número de DNI %1 no es válido: no puede ser negativo.").arg(NumeroDNI));
    return LetrasDNI.at(NumeroDNI % 23);
}

// Brings typed variants to one form before prefix and length are compared: " de 123-456.789"
// becomes "DE123456789".
QString TModuloDatos::NormalizarNIFComunitario(const QString& AVat)
{
    QString resultado = AVat.trimmed().toUpper();
    resultado.removeIf([](QChar c) { return c.isSpace() || c == u'-' || c == u'.'; });
    return resultado;
}

// True for an empty text, so callers check the length first. Only ASCII 0 to 9 count; digits of
// other scripts fail.
bool TModuloDatos::SoloDigitos(const QString& Texto)
{
    return std::all_of(Texto.cbegin(), Texto.cend(), EsDigitoASCII);
}

bool TModuloDatos::SoloDigitosYMayusculas(const QString& Texto)
{
    return std::all_of(Texto.cbegin(), Texto.cend(), [](QChar c) { return EsDigitoASCII(c) || EsMayusculaASCII(c); });
}

bool TModuloDatos::EnteroEnLista(int Valor, const QList<int>& Lista) { return Lista.contains(Valor); }

bool TModuloDatos::ValidaNIFComunitarioPorLongitud(const QString& AVat)
{
    const QString numero = NormalizarNIFComunitario(AVat);
    // At least one character must follow the two-letter prefix.
    if (numero.size() < 3)
        return false;
    const QString prefijo = numero.left(2);
    const QString cuerpo = numero.mid(2);
    for (const TFormatoIVA& formato : FormatosIVA()) {
        if (prefijo != QLatin1String(formato.Prefijo))
            continue;
        // Once the prefix matches, its row settles the answer: a wrong length ends the search at
        // once.
        if (!EnteroEnLista(int(cuerpo.size()), formato.Longitudes))
            return false;
        return formato.Clase == TClaseIVA::Digitos ? SoloDigitos(cuerpo) : SoloDigitosYMayusculas(cuerpo);
    }
    return false;
}

// Letters become two digits, A giving 10 and Z giving 35. Any other character comes back
// unchanged, so a lower-case letter or a hyphen reaches the digit test in DigitosControlSEPA and
// makes it throw.
QString TModuloDatos::ValorCaracterMod97(QChar Caracter)
{
    if (EsMayusculaASCII(Caracter))
        return QString::number(Caracter.unicode() - u'A' + 10);
    return QString(Caracter);
}

// Puts the country and "00" after the data, turns letters into numbers and subtracts the remainder
// by 97 from 98. With Dato "1" and Pais "ES" the number is 1142800, the remainder 43 and the
// result "55"; 1142855 then leaves remainder 1, which is what a checker expects.
QString TModuloDatos::DigitosControlSEPA(const QString& Dato, const QString& Pais)
{
    const QString texto = Dato + Pais + QStringLiteral("00");
    // The digit string can be far longer than any integer: remainder digit by digit.
    int resto = 0;
    for (const QChar c : texto) {
        const QString valor = ValorCaracterMod97(c);
        for (const QChar d : valor) {
            if (!EsDigitoASCII(d))
                throw EConvertError(QStringLiteral("No es posible calcular los dígitos de control de «%1%2»: solo "
                                                   "se admiten dígitos y letras mayúsculas de la A a la Z.")
                                        .arg(Dato, Pais));
            // The remainder stays below 97, so the value before the modulo never exceeds 969,
            // however long the text is.
            resto = (resto * 10 + (d.unicode() - u'0')) % 97;
        }
    }
    // The result runs from 2 to 98 and is padded to two places: remainder 90 gives "08".
    return QStringLiteral("%1").arg(98 - resto, 2, 10, QLatin1Char('0'));
}

// Anything but exactly 20 ASCII digits gives an empty string instead of an exception. Pais is not
// checked here, so a lower-case country code still throws from DigitosControlSEPA.
QString TModuloDatos::CalculaIBAN(const QString& CCC, const QString& Pais)
{
    if (CCC.size() != 20 || !SoloDigitos(CCC))
        return QString();
    return Pais + DigitosControlSEPA(CCC, Pais) + CCC;
}

// Sufijo is placed between the check digits and the CIF but takes no part in the calculation, so
// changing it leaves the check digits as they are. A CIF with hyphens, spaces or lower-case
// letters throws.
QString TModuloDatos::CalculaIdentificadorAcreedorSEPA(const QString& PaisISO, const QString& Sufijo,
                                                        const QString& CIF)
{
    return PaisISO + DigitosControlSEPA(CIF, PaisISO) + Sufijo + CIF;
}

// Returns the IBAN alone, or the IBAN and the BIC joined by "|". An unreadable code file costs
// only the BIC: the user is warned and the IBAN is still returned.
QString TModuloDatos::GetInternationalBankId(const QString& CodigoEntidad, const QString& CodigoSucursal,
                                             const QString& DigitosControl, const QString& NumeroCuenta)
{
    const QString iban =
        CalculaIBAN(CodigoEntidad + CodigoSucursal + DigitosControl + NumeroCuenta, QStringLiteral("ES"));
    TStringList codigos;
    try {
        codigos.LoadFromFile(ArchivoCodigosBIC());
    } catch (const std::exception&) {
        MensajeAviso(QStringLiteral("¡No se puede abrir el fichero de Códigos BIC!"));
        return iban;
    }
    for (const QString& linea : codigos.Lines()) {
        const QStringList campos = linea.split(u';');
        // split gives at least one field even for an empty line, so at(0) is valid. Codes are
        // compared as text, so leading zeros count: "49" does not match "0049".
        if (campos.at(0).trimmed() != CodigoEntidad)
            continue;
        // The BIC is the third field. The first line with the bank's code decides, even if its BIC
        // is missing or blank.
        const QString bic = campos.size() > 2 ? campos.at(2).trimmed() : QString();
        return bic.isEmpty() ? iban : iban + u'|' + bic;
    }
    return iban;
}

QString TModuloDatos::GetCodigoPaisISO(const QString& Codigo)
{
    const QString respuesta =
        EjecutarSentenciaSQL(QStringLiteral("SELECT CodigoPaisISO FROM PAIS   WHERE Codigo = ") + EntrecomillarSQL(Codigo),
                             QStringLiteral("Database"), QString());
    // A failure has been shown already; its text is no country code.
    const QString iso = respuesta.startsWith(QLatin1String("Error.")) ? QString() : respuesta.trimmed();
    // Without an ISO code the caller gets Codigo back unchanged and cannot tell from the result
    // that the lookup found nothing.
    return iso.isEmpty() ? Codigo : iso;
}
