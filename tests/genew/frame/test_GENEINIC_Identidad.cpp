// Control characters of Spanish identity numbers against published valid
// numbers and near misses, and the ISO 8601 week calendar against Qt's.
#include "genew/frame/GENEINIC.h"
#include "platform/rtl/DateTime.h"

#include "support/TestSupport.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* Numero;
    bool Valido;
};

TEST(IdentidadDNI, ControlLetter)
{
    const Caso casos[] = {
        {"12345678Z", true},
        {"12345678z", true},   // a small letter counts as its capital
        {"54362315K", true},
        {"00000000T", true},
        {"00000023T", true},
        {"99999999R", true},
        {"12345678A", false},  // near miss: wrong letter
        {"12345679Z", false},  // near miss: one digit changed
        {"1234567Z", false},   // 8 characters
        {"12345678ZZ", false}, // 10 characters
        {"X1234567L", false},
        {"1234567AZ", false},
        {"12345678-", false},
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TfGENEINIC::EsDNIValido(caso.Numero), caso.Valido) << caso.Numero;
}

TEST(IdentidadNIF, CalculatedFromTheDigits)
{
    EXPECT_EQ(TfGENEINIC::CalcularNIF("12345678"), "12345678Z");
    EXPECT_EQ(TfGENEINIC::CalcularNIF("12.345.678-"), "12345678Z");
    EXPECT_EQ(TfGENEINIC::CalcularNIF("X1234567"), "1234567L");
    EXPECT_EQ(TfGENEINIC::CalcularNIF("0"), "0T");
    EXPECT_EQ(TfGENEINIC::CalcularNIF(""), "");
    EXPECT_EQ(TfGENEINIC::CalcularNIF("sin dígitos"), "");
    EXPECT_EQ(TfGENEINIC::CalcularNIF(QString::fromUtf16(u"\u0661\u0662")), ""); // only 0 to 9 are digits
    // more digits than a 32-bit integer holds: still the number modulo 23
    EXPECT_EQ(TfGENEINIC::CalcularNIF("123456789012"), "123456789012H");
}

TEST(IdentidadNIF, ValidWhenTheArgumentIsItsOwnCalculation)
{
    const Caso casos[] = {
        {"12345678Z", true},
        {"54362315K", true},
        {"1234567L", true},    // seven digits are enough
        {"123456T", false},    // six are not
        {"12345678z", false},  // the comparison is case-sensitive
        {"12345678A", false},
        {"X1234567L", false},
        {"-1234567L", false},
        {"1234 567L", false},
        {"12345678901H", false}, // does not read as an integer
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TfGENEINIC::EsNIFValido(caso.Numero), caso.Valido) << caso.Numero;
}

TEST(IdentidadCIF, PublishedNumbersAndNearMisses)
{
    const Caso casos[] = {
        // companies whose control is a digit
        {"A58818501", true},
        {"a58818501", true},
        {"A58818502", false},
        {"A5881850A", false},
        {"B64717838", true},
        {"B64717839", false},
        {"B58378431", true},
        {"A13585625", true},
        // entities whose control is a letter ("J" for 0)
        {"Q2826000H", true},
        {"Q2826000G", false},
        {"Q28260008", false},
        {"S2800000H", true},
        {"P0000019J", true},
        {"W0000019J", true},
        {"W00000190", false},
        // other entities may carry either form
        {"J99216582", true},
        {"J9921658B", true},
        {"J99216583", false},
        {"G0000019J", true},
        {"G00000190", true},
        // non-residents (province 00) carry the letter
        {"B0012345E", true},
        {"B00123455", true},
        {"B0012345D", false},
        // NIE: X, Y, Z stand for 0, 1, 2
        {"X1234567L", true},
        {"X5253868R", true},
        {"Y1234567X", true},
        {"Z1234567R", true},
        {"Z1234567L", false},
        // K, L and M: the DNI letter of the seven digits
        {"M1234567L", true},
        {"K1234567L", true},
        {"L1234567L", true},
        {"K1234567D", false},
        {"M12345674", false},
        // form
        {"I1234567A", false},
        {"O1234567A", false},
        {"T1234567A", false},
        {"11234567A", false},
        {"A588185O1", false},
        {"A5881850", false},
        {"A58818501XYZ", true}, // characters after the ninth are not looked at
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TfGENEINIC::EsCIFValido(caso.Numero), caso.Valido) << caso.Numero;
}

struct CasoSemana {
    int Anyo, Mes, Dia;
    int Ejercicio, Semana, DiaSemana;
};

TEST(SemanasISO, WeekAndYearOfADate)
{
    const CasoSemana casos[] = {
        {2018, 12, 31, 2019, 1, 1},  {2021, 1, 1, 2020, 53, 5},  {2019, 1, 7, 2019, 2, 1},
        {2020, 12, 31, 2020, 53, 4}, {2015, 12, 31, 2015, 53, 4}, {2016, 1, 3, 2015, 53, 7},
        {2016, 1, 4, 2016, 1, 1},    {2008, 12, 29, 2009, 1, 1}, {2010, 1, 3, 2009, 53, 7},
        {2027, 1, 1, 2026, 53, 5},   {2024, 6, 15, 2024, 24, 6}, {1800, 1, 1, 1800, 1, 3},
        {1899, 12, 29, 1899, 52, 5}, {1899, 12, 30, 1899, 52, 6},
    };
    for (const auto& c : casos) {
        // the time of day takes no part, also before 1899 (negative values)
        for (const double hora : {0.0, 0.75}) {
            const TDateTime fecha = EncodeDate(c.Anyo, c.Mes, c.Dia);
            const TDateTime conHora = fecha < 0 ? fecha - hora : fecha + hora;
            int ejercicio = 0, semana = 0;
            TfGENEINIC::EjercicioYSemana(conHora, ejercicio, semana);
            EXPECT_EQ(ejercicio, c.Ejercicio) << c.Anyo << "-" << c.Mes << "-" << c.Dia;
            EXPECT_EQ(semana, c.Semana) << c.Anyo << "-" << c.Mes << "-" << c.Dia;
            EXPECT_EQ(TfGENEINIC::Semana(conHora), c.Semana);
            EXPECT_EQ(TfGENEINIC::DiaSemana(conHora), c.DiaSemana);
        }
    }
}

TEST(SemanasISO, AgreesWithQtOverThirtyYears)
{
    for (QDate dia(2000, 1, 1); dia <= QDate(2030, 12, 31); dia = dia.addDays(1)) {
        int anyoQt = 0;
        const int semanaQt = dia.weekNumber(&anyoQt);
        int ejercicio = 0, semana = 0;
        const TDateTime fecha = QDateToDateTime(dia);
        TfGENEINIC::EjercicioYSemana(fecha, ejercicio, semana);
        ASSERT_EQ(semana, semanaQt) << dia.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(ejercicio, anyoQt) << dia.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(TfGENEINIC::DiaSemana(fecha), dia.dayOfWeek());
    }
}

TEST(SemanasISO, LastWeekOfAYear)
{
    EXPECT_EQ(TfGENEINIC::UltimaSemanaEjercicio(2020), 53); // Wednesday of a leap year
    EXPECT_EQ(TfGENEINIC::UltimaSemanaEjercicio(2015), 53); // Thursday
    EXPECT_EQ(TfGENEINIC::UltimaSemanaEjercicio(2019), 52);
    EXPECT_EQ(TfGENEINIC::UltimaSemanaEjercicio(2014), 52); // Wednesday, not leap
    EXPECT_EQ(TfGENEINIC::UltimaSemanaEjercicio(2026), 53);
    // 28 December is always in the last week
    for (int anyo = 1950; anyo <= 2100; ++anyo)
        EXPECT_EQ(TfGENEINIC::UltimaSemanaEjercicio(anyo), QDate(anyo, 12, 28).weekNumber()) << anyo;
}

TEST(SemanasISO, DateOfAWeekday)
{
    EXPECT_EQ(TfGENEINIC::FechaSemana(2021, 1, 1), EncodeDate(2021, 1, 4));
    EXPECT_EQ(TfGENEINIC::FechaSemana(2020, 53, 7), EncodeDate(2021, 1, 3));
    EXPECT_EQ(TfGENEINIC::FechaSemana(2020, 1, 1), EncodeDate(2019, 12, 30));
    EXPECT_EQ(TfGENEINIC::FechaSemana(2026, 1, 4), EncodeDate(2026, 1, 1));
    // out of range: the count goes on from week 1
    EXPECT_EQ(TfGENEINIC::FechaSemana(2021, 0, 1), EncodeDate(2020, 12, 28));
    EXPECT_EQ(TfGENEINIC::FechaSemana(2021, 1, 8), EncodeDate(2021, 1, 11));

    // every weekday of every week of fifty years comes back to its week
    for (int anyo = 1990; anyo <= 2040; ++anyo)
        for (int semana = 1; semana <= TfGENEINIC::UltimaSemanaEjercicio(anyo); ++semana)
            for (int dia = 1; dia <= 7; ++dia) {
                const TDateTime fecha = TfGENEINIC::FechaSemana(anyo, semana, dia);
                int ejercicio = 0, s = 0;
                TfGENEINIC::EjercicioYSemana(fecha, ejercicio, s);
                ASSERT_EQ(ejercicio, anyo) << semana << " " << dia;
                ASSERT_EQ(s, semana) << anyo << " " << dia;
                ASSERT_EQ(TfGENEINIC::DiaSemana(fecha), dia);
                ASSERT_EQ(fecha, DateOf(fecha));
            }
}

} // namespace
