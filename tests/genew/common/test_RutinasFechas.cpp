/*
 * Checks date parsing, the parts of a date, month arithmetic, the completion of short years and
 * the Spanish names. Parsing depends on the global format settings and on the current year, so the
 * fixture fixes both before each test and restores them afterwards. The function F builds the
 * expected dates without going through the parser.
 */
#include "genew/common/RutinasFechas.h"

#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Spanish settings and a fixed "today" (15/06/2024 10:00), restored afterwards.
class RutinasFechas : public ::testing::Test {
protected:
    // The settings must be saved before they are overwritten, since TearDown restores from that
    // copy.
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings::Spanish();
        Hoy(2024);
    }
    // Runs even when a test stops at a failed assertion, so neither the settings nor the fixed
    // clock leak into the next one.
    void TearDown() override
    {
        FormatSettings() = m_saved;
        SetClock(nullptr);
    }
    // The lambda captures the date by value because the local variable is gone by the time the
    // clock is read. Tests may call this again to move to another year.
    static void Hoy(int anyo)
    {
        const TDateTime hoy = EncodeDate(anyo, 6, 15) + EncodeTime(10, 0, 0, 0);
        SetClock([hoy] { return hoy; });
    }

private:
    TFormatSettings m_saved;
};

TDateTime F(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    // Before day zero the time of day is subtracted.
    const TDateTime fecha = EncodeDate(y, m, d);
    // For example, 29/12/1899 at 06:00 is -1 - 0.25 = -1.25. Adding would give -0.75, which reads
    // as 18:00 on day zero.
    const TDateTime hora = EncodeTime(h, n, s, 0);
    return fecha >= 0 ? fecha + hora : fecha - hora;
}

} // namespace

TEST_F(RutinasFechas, TextoAFechaHora)
{
    // The whole text has to be a date: a trailing "x" or another separator gives 0. That is also
    // the value of 30/12/1899 at midnight, so a caller cannot tell the two apart.
    struct Case {
        const char16_t* texto;
        TDateTime esperado;
    } cases[] = {
        {u"31/01/2024", F(2024, 1, 31)},
        {u"29/02/2024", F(2024, 2, 29)},
        {u"1/2/2024", F(2024, 2, 1)},                      // day first, as the settings say
        {u"15/06/2024 13:45", F(2024, 6, 15, 13, 45)},
        {u"15/06/2024 13:45:30", F(2024, 6, 15, 13, 45, 30)},
        {u"13:45", EncodeTime(13, 45, 0, 0)},              // a time alone is on day zero
        {u"03/07", F(2024, 7, 3)},                          // no year: the current one
        // Bad input is 0, never an error.
        {u"31/02/2024", 0}, {u"29/02/2023", 0}, {u"13/13/2024", 0}, {u"25:00", 0},
        {u"15/06/2024 25:00", 0}, {u"abc", 0}, {u"", 0}, {u"15-06-2024", 0}, {u"15/06/2024x", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextoAFechaHora(QString::fromUtf16(c.texto)), c.esperado)
            << QString::fromUtf16(c.texto).toStdString();
}

TEST_F(RutinasFechas, TextoAFechaHoraAnyosDeDosCifras)
{
    // The century window (50 years) is counted back from today's year.
    struct Case {
        int hoy;
        const char* texto;
        int anyo;
    } cases[] = {
        {2024, "15/06/24", 2024}, {2024, "15/06/00", 2000}, {2024, "15/06/74", 1974},
        {2024, "15/06/73", 2073}, {2024, "15/06/99", 1999}, {2080, "15/06/24", 2124},
        {2080, "15/06/30", 2030}, {2024, "15/06/0024", 24}, // four digits are taken as written
    };
    // In 2024 the window starts at 2024 - 50 = 1974, so 74 stays 1974 and 73 becomes 2073. In 2080
    // it starts at 2030, so 30 is 2030 and 24 moves on to 2124.
    for (const Case& c : cases) {
        Hoy(c.hoy);
        EXPECT_EQ(AnyoFecha(TextoAFechaHora(c.texto)), c.anyo) << c.hoy << " " << c.texto;
    }
}

TEST_F(RutinasFechas, PartesDeLaFecha)
{
    struct Case {
        TDateTime fecha;
        int anyo, mes, dia;
    } cases[] = {
        {F(2024, 2, 29, 23, 59, 59), 2024, 2, 29},
        {0, 1899, 12, 30},
        {-1.25, 1899, 12, 29}, // before day zero the time is the absolute fraction
        {F(1850, 3, 4, 12), 1850, 3, 4},
        {F(9999, 12, 31), 9999, 12, 31},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnyoFecha(c.fecha), c.anyo) << c.fecha;
        EXPECT_EQ(MesFecha(c.fecha), c.mes) << c.fecha;
        EXPECT_EQ(DiaFecha(c.fecha), c.dia) << c.fecha;
    }
}

// When the target month is shorter, the day drops to its last one: 31 January plus one month is 29
// February in 2024 and 28 February in 2023. Going back 30 months from June 2024 is two years and
// six months, hence December 2021.
TEST_F(RutinasFechas, SumarMeses)
{
    struct Case {
        TDateTime fecha;
        int meses;
        TDateTime esperado;
    } cases[] = {
        {F(2024, 1, 31), 1, F(2024, 2, 29)},
        {F(2023, 1, 31), 1, F(2023, 2, 28)},
        {F(2024, 3, 31), -1, F(2024, 2, 29)},
        {F(2024, 5, 31), 1, F(2024, 6, 30)},
        {F(2024, 6, 15, 10, 30), 12, F(2025, 6, 15, 10, 30)}, // the time of day is kept
        {F(2024, 6, 15), -30, F(2021, 12, 15)},
        {F(2024, 12, 15), 1, F(2025, 1, 15)},
        {F(2024, 1, 15), -1, F(2023, 12, 15)},
        {F(2024, 6, 15, 8), 0, F(2024, 6, 15, 8)},
        {F(1850, 1, 31, 6), 1, F(1850, 2, 28, 6)},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SumarMeses(c.fecha, c.meses), c.esperado) << c.fecha << " " << c.meses;
}

TEST_F(RutinasFechas, SumarMesesFueraDelIntervalo)
{
    // The try block is used to compare the message, which EXPECT_THROW cannot do; FAIL covers the
    // case where nothing is thrown. Years 1 and 9999 are the two ends of the range.
    try {
        SumarMeses(F(9999, 12, 1), 1);
        FAIL() << "sin error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "La fecha resultante de sumar 1 meses está fuera del intervalo admitido.");
    }
    EXPECT_THROW(SumarMeses(F(1, 1, 1), -1), EConvertError);
}

// The split is fixed at 50 and does not follow the clock: 50 gives 1950 here, while
// TextoAFechaHora in 2024 would take it as 2050. Negative years count back from 2000, and from 100
// on the year is left as it is.
TEST_F(RutinasFechas, AnyoCompleto)
{
    const int cases[][2] = {{49, 2049}, {50, 1950}, {99, 1999}, {100, 100},  {2024, 2024},
                            {0, 2000},  {1, 2001},  {-1, 1999}, {-50, 1950}, {150, 150}};
    for (const auto& c : cases)
        EXPECT_EQ(AnyoCompleto(c[0]), c[1]) << c[0];
}

// Both numberings start at 1, and the week starts on Monday. Numbers outside 1 to 12 or 1 to 7
// give an empty text instead of an error.
TEST_F(RutinasFechas, NombresDeMesesYDias)
{
    const char16_t* meses[] = {u"Enero", u"Febrero", u"Marzo",      u"Abril",   u"Mayo",      u"Junio",
                               u"Julio", u"Agosto",  u"Septiembre", u"Octubre", u"Noviembre", u"Diciembre"};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(NombreMes(m), QString::fromUtf16(meses[m - 1]));
    const char16_t* dias[] = {u"Lunes", u"Martes", u"Miércoles", u"Jueves", u"Viernes", u"Sábado", u"Domingo"};
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(NombreDiaSemana(d), QString::fromUtf16(dias[d - 1]));
    for (int fuera : {0, 13, -1, 1000})
        EXPECT_EQ(NombreMes(fuera), "") << fuera;
    for (int fuera : {0, 8, -7})
        EXPECT_EQ(NombreDiaSemana(fuera), "") << fuera;
}
