// Control characters of Spanish identity numbers (DNI, NIF, NIE, CIF) and
// the ISO 8601 week calendar.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasFechas.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/rtl/NumConv.h"

#include <algorithm>
#include <cmath>

namespace {

const QString PrimerasLetrasCIF = QStringLiteral("ABCDEFGHJKLMNPQRSUVWXYZ");

bool EsDigitoASCII(QChar c) { return c >= u'0' && c <= u'9'; }

// The DNI letter of a decimal digit string of any length.
QChar LetraDigitos(const QString& Digitos)
{
    int resto = 0;
    for (const QChar d : Digitos)
        resto = (resto * 10 + (d.unicode() - u'0')) % 23;
    return TModuloDatos::CalcularLetraNIF(resto);
}

} // namespace

QString TfGENEINIC::CalcularNIF(const QString& NIF)
{
    QString digitos = NIF;
    digitos.removeIf([](QChar c) { return !EsDigitoASCII(c); });
    if (digitos.isEmpty())
        return QString();
    return digitos + LetraDigitos(digitos);
}

bool TfGENEINIC::EsDNIValido(const QString& DNI)
{
    if (DNI.size() != 9)
        return false;
    const QString numero = DNI.left(8);
    if (!std::all_of(numero.cbegin(), numero.cend(), EsDigitoASCII))
        return false;
    QChar control = DNI.at(8);
    if (control >= u'a' && control <= u'z')
        control = QChar(control.unicode() - u'a' + u'A');
    return control == LetraDigitos(numero);
}

bool TfGENEINIC::EsNIFValido(const QString& NIF)
{
    const QString cuerpo = NIF.toUpper().chopped(NIF.isEmpty() ? 0 : 1);
    int valor = 0;
    if (cuerpo.size() < 7 || !TryStrToInt(cuerpo, valor))
        return false;
    // Case-sensitive: a small control letter is not a valid NIF.
    return NIF == CalcularNIF(cuerpo);
}

bool TfGENEINIC::EsCIFValido(const QString& CIF)
{
    const QString texto = CIF.toUpper();
    if (texto.size() < 9)
        return false;
    const QString digitos = texto.mid(1, 7);
    if (!std::all_of(digitos.cbegin(), digitos.cend(), EsDigitoASCII))
        return false;
    const QChar letra = texto.at(0);
    if (!PrimerasLetrasCIF.contains(letra))
        return false;
    const QChar control = texto.at(8);

    // NIE: the DNI letter of 0, 1 or 2 followed by the digits.
    if (letra == u'X' || letra == u'Y' || letra == u'Z') {
        const QString prefijo = letra == u'X' ? QString() : letra == u'Y' ? QStringLiteral("1") : QStringLiteral("2");
        return control == CalcularNIF(prefijo + digitos).back();
    }
    // K, L and M are NIFs of persons: the DNI letter of the seven digits.
    if (letra == u'K' || letra == u'L' || letra == u'M')
        return control == LetraDigitos(digitos);

    int suma = 0;
    for (int i = 0; i < 7; ++i) {
        const int d = digitos.at(i).unicode() - u'0';
        // positions 1, 3, 5, 7 (i even) add the digits of twice the digit
        suma += i % 2 == 0 ? (2 * d) / 10 + (2 * d) % 10 : d;
    }
    const int c = (10 - suma % 10) % 10;
    const QChar digitoControl = QChar(u'0' + c);
    const QChar letraControl = QChar(64 + (c == 0 ? 10 : c));
    // Non-residents (province "00") carry the letter, whatever the entity.
    if (digitos.startsWith(QLatin1String("00")) && control == letraControl)
        return true;
    if (QStringLiteral("NPQRSW").contains(letra))
        return control == letraControl;
    if (QStringLiteral("ABEH").contains(letra))
        return control == digitoControl;
    // The other entities may carry either form.
    return control == digitoControl || control == letraControl;
}

int TfGENEINIC::DiaSemana(TDateTime Fecha)
{
    // DayOfWeek counts from Sunday.
    return (DayOfWeek(Fecha) + 5) % 7 + 1;
}

void TfGENEINIC::EjercicioYSemana(TDateTime Fecha, int& ElEjercicio, int& Semana)
{
    // The week belongs to the year of its Thursday.
    const TDateTime jueves = DateOf(Fecha) - DiaSemana(Fecha) + 4;
    ElEjercicio = AnyoFecha(jueves);
    const TDateTime primero = EncodeDate(ElEjercicio, 1, 1);
    Semana = int(std::lround(jueves - primero)) / 7 + 1;
}

int TfGENEINIC::Semana(TDateTime Fecha)
{
    int ejercicio = 0;
    int semana = 0;
    EjercicioYSemana(Fecha, ejercicio, semana);
    return semana;
}

TDateTime TfGENEINIC::FechaSemana(int Ejercicio, int Semana, int DiaDeSemana)
{
    const TDateTime primero = EncodeDate(Ejercicio, 1, 1);
    const int dia = DiaSemana(primero);
    TDateTime fecha = primero + 7.0 * Semana + DiaDeSemana - dia - 7;
    // Week 1 is the one holding the first Thursday.
    if (dia >= 5)
        fecha += 7;
    return fecha;
}

int TfGENEINIC::UltimaSemanaEjercicio(int ElEjercicio)
{
    const int dia = DiaSemana(EncodeDate(ElEjercicio, 1, 1));
    return dia == 4 || (dia == 3 && IsLeapYear(ElEjercicio)) ? 53 : 52;
}
