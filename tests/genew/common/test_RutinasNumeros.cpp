/*
 * Checks rounding, the replacement of non-finite values, and conversions between text, numbers and
 * variants through tables of inputs and expected results. The conversions depend on the shared
 * FormatSettings, so the fixture installs Spanish settings, with decimal comma and thousands
 * point, and puts the earlier ones back afterwards. One test switches to the invariant settings to
 * show which readings follow the locale and which do not.
 */
#include "genew/common/RutinasNumeros.h"

#include "platform/rtl/DateTime.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

class RutinasNumeros : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FormatSettings() gives access to the shared object itself, so a copy is needed to
        // restore it later.
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings::Spanish();
    }
    void TearDown() override { FormatSettings() = m_saved; }

private:
    TFormatSettings m_saved;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

} // namespace

TEST_F(RutinasNumeros, Redondear)
{
    // Halves go away from zero. The bias lies between 0.00000005 and 0.0000002: 2.49999995 reaches
    // 2.5 and gives 3, while 2.4999998 stays below it and gives 2. The type is long double because
    // a double cannot hold 9223372036854775807 exactly.
    const long double cases[][2] = {
        {2.5L, 3},        {2.4999998L, 2}, {2.49999995L, 3}, // the bias rounds up from just below one half
        {-0.5L, -1},      {-2.5L, -3},     {0, 0},         {0.4L, 0},
        {-0.4L, 0},       {7, 7},          {-7.5L, -8},    {1234.5678L, 1235},
        {1e20L, 1e20L},   {-1e20L, -1e20L}, // past the 64-bit integers
        {9223372036854775807.0L, 9223372036854775807.0L},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Redondear(c[0]), c[1]) << double(c[0]);
    EXPECT_EQ(Redondear(kInf), kInf);
    EXPECT_EQ(Redondear(-kInf), -kInf);
    // NaN differs even from itself, so an equality check could not pass.
    EXPECT_TRUE(std::isnan(Redondear(kNaN)));
}

TEST_F(RutinasNumeros, RedondearDecimales)
{
    // As a double, 1.005 is slightly less than 1.005, so exact rounding to two places would give
    // 1.00; the expected 1.01 needs the bias. A negative count of decimals acts as zero: 2.5 with
    // -3 gives 3.
    struct Case {
        double valor;
        int decimales;
        double esperado;
    } cases[] = {
        {1.005, 2, 1.01},      {2.675, 2, 2.68},      {1234.5678, 0, 1235},  {-1.005, 2, -1.01},
        {1234.5678, 2, 1234.57}, {0.125, 2, 0.13},    {-0.125, 2, -0.13},    {2.5, -3, 3},
        {1.23456789, 6, 1.234568}, {0, 2, 0},         {1e300, 2, 1e300},
        {1.5, 5000, 1.5},      // a factor past every range: the value itself
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RedondearDecimales(c.valor, c.decimales), c.esperado) << c.valor << " " << c.decimales;
    EXPECT_EQ(RedondearDecimales(kInf, 2), kInf);
    EXPECT_TRUE(std::isnan(RedondearDecimales(kNaN, 2)));
}

TEST_F(RutinasNumeros, ValorFinito)
{
    EXPECT_EQ(ValorFinito(kNaN, 7), 7);
    EXPECT_EQ(ValorFinito(kInf, 7), 7);
    EXPECT_EQ(ValorFinito(-kInf, 7), 7);
    EXPECT_EQ(ValorFinito(3, 7), 3);
    EXPECT_EQ(ValorFinito(-0.5, 7), -0.5);
    // The largest finite double is kept, so only NaN and the infinities are replaced.
    EXPECT_EQ(ValorFinito(std::numeric_limits<double>::max(), 7), std::numeric_limits<double>::max());
}

TEST_F(RutinasNumeros, TextoARealConAjustesEspanoles)
{
    // Thousands marks are removed without checking their groups, which turns "1.5.3" into 153. A
    // text that is no number, or overflows like "1e999", gives 0, so the result alone does not
    // tell it from a written zero.
    struct Case {
        const char* texto;
        const char* opciones;
        double esperado;
    } cases[] = {
        {"1.234,56", "", 1234.56},
        {"1,234.56", "PuntoDecimal", 1234.56},
        {"1,234.56", "Silenciosa,PuntoDecimal,Otra", 1234.56}, // found anywhere
        {"12.5", "puntodecimal", 125},                         // case matters: "." is a thousands mark
        {"12.5", "PuntoDecimal", 12.5},
        {"1.5.3", "", 153},
        {"  -12,5 ", "", -12.5},
        {"1e3", "", 1000},
        {"1.000.000", "", 1000000},
        // Not numbers: 0.
        {"abc", "", 0}, {"", "", 0}, {"12,5x", "", 0}, {"1,2,3", "", 0}, {"1e999", "", 0}, {".", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TextoAReal(c.texto, c.opciones), c.esperado) << c.texto << " / " << c.opciones;
}

TEST_F(RutinasNumeros, TextoARealConOtrosAjustes)
{
    // A text with decimal point reads the same whatever the user's locale.
    FormatSettings() = TFormatSettings::Invariant();
    EXPECT_DOUBLE_EQ(TextoAReal("1,234.56", "PuntoDecimal"), 1234.56);
    EXPECT_DOUBLE_EQ(TextoAReal("1,234.56", ""), 1234.56);
    EXPECT_DOUBLE_EQ(TextoAReal("1.234,56", ""), 1.23456); // "," is this locale's thousands mark
}

TEST_F(RutinasNumeros, VariantATexto)
{
    // An array is written as its element 0 alone. Numbers take the decimal comma but no thousands
    // mark, and a date shows its time only if it has one: midnight gives just "15/06/2024".
    struct Case {
        Variant valor;
        const char* esperado;
    } cases[] = {
        {VarArrayOf({12, "b"}), "12"},
        {VarArrayOf({"a", 2}), "a"},
        {Variant(std::vector<Variant>{}), ""},          // no element 0
        {VarArrayOf({VarArrayOf({1})}), ""},           // an element that cannot be written
        {VarArrayOf({Null()}), ""},
        {Null(), ""},
        {Variant(), ""},
        {"texto", "texto"},
        {QByteArray("ocho bits"), "ocho bits"},
        {42, "42"},
        {int64_t(-9000000000), "-9000000000"},
        {1234.5, "1234,5"},
        {true, "True"},
        {Variant::FromDateTime(EncodeDate(2024, 6, 15)), "15/06/2024"},
        {Variant::FromDateTime(EncodeDate(2024, 6, 15) + EncodeTime(13, 5, 0, 0)), "15/06/2024 13:05:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VariantATexto(c.valor), c.esperado) << c.esperado;
}
