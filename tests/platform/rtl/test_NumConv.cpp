#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumConv.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class NumConvTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = FormatSettings();
        FormatSettings() = TFormatSettings::Spanish();
    }
    void TearDown() override { FormatSettings() = m_saved; }

private:
    TFormatSettings m_saved;
};

template <typename F>
QString convertErrorOf(F&& f)
{
    try {
        f();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return QStringLiteral("<no EConvertError>");
}

} // namespace

TEST_F(NumConvTest, IntToStr)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(IntToStr(std::numeric_limits<qint64>::max()), "9223372036854775807");
    EXPECT_EQ(IntToStr(qsizetype(12)), "12");
}

TEST_F(NumConvTest, StrToIntAcceptedForms)
{
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"123", 123},         {"   -45", -45},     {"+7", 7},
        {"007", 7},           {"$FF", 255},        {"$ff", 255},
        {"0x1A", 26},         {"0X1a", 26},        {"-$10", -16},
        {"$FFFFFFFF", -1},    {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST_F(NumConvTest, StrToIntRejectedForms)
{
    for (const char* bad : {"", " ", "12a", "12 ", "1.5", "1,000", "2147483648", "-2147483649",
                            "$", "0x", "$1FFFFFFFF", "--1", "- 1", "x10", "١٢"}) {
        const QString s = QString::fromUtf8(bad);
        int v = 99;
        EXPECT_FALSE(TryStrToInt(s, v)) << bad;
        EXPECT_EQ(v, 99);
        EXPECT_EQ(StrToIntDef(s, -1), -1);
        EXPECT_EQ(convertErrorOf([&] { StrToInt(s); }),
                  QStringLiteral("'%1' is not a valid integer value").arg(s));
    }
}

TEST_F(NumConvTest, StrToInt64Range)
{
    EXPECT_EQ(StrToInt64(QStringLiteral("9223372036854775807")), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToInt64(QStringLiteral("-9223372036854775808")), std::numeric_limits<qint64>::min());
    EXPECT_EQ(StrToInt64(QStringLiteral("4294967296")), Q_INT64_C(4294967296));
    EXPECT_EQ(StrToInt64(QStringLiteral("$FFFFFFFFFFFFFFFF")), -1);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9223372036854775808"), 5), 5);
    EXPECT_EQ(convertErrorOf([] { StrToInt64(QStringLiteral("1e3")); }),
              "'1e3' is not a valid integer value");
}

TEST_F(NumConvTest, FloatToStrGeneralFormat)
{
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1,5"},
        {-1.5, "-1,5"},
        {100, "100"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {1234567.891, "1234567,891"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"}, // rounds up to 16 integer digits
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e20, "-1,5E20"},
        {0.00001, "0,00001"},
        {0.0001234, "0,0001234"},
        {1.5e-7, "1,5E-7"},
        {-1e-6, "-1E-6"},
        {9.99999e-6, "9,99999E-6"},
        {2.675, "2,675"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), c.expected) << c.value;
    EXPECT_EQ(FloatToStr(1234.5, TFormatSettings::Invariant()), "1234.5");
}

TEST_F(NumConvTest, StrToFloatUsesOnlyTheDecimalSeparator)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1,5", 1.5},   {" -1,5e3 ", -1500}, {",5", 0.5}, {"1,", 1},        {"+2", 2},
        {"1E-2", 0.01}, {"0012,50", 12.5},   {"1e+2", 100}, {"-0", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToFloat(QString::fromUtf8(c.text)), c.expected) << c.text;

    for (const char* bad : {"1.5", "1.234,5", "1.234", "", " ", ",", "e5", "1e", "1e+", "1,5x",
                            "1 5", "--1", "1,5,0", "1e400"}) {
        const QString s = QString::fromUtf8(bad);
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(s, v)) << bad;
        EXPECT_EQ(v, 42);
        EXPECT_EQ(StrToFloatDef(s, -1), -1);
        EXPECT_EQ(convertErrorOf([&] { StrToFloat(s); }),
                  QStringLiteral("'%1' is not a valid floating point value").arg(s));
    }

    const TFormatSettings inv = TFormatSettings::Invariant();
    EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1.5"), inv), 1.5);
    double v = 0;
    EXPECT_FALSE(TryStrToFloat(QStringLiteral("1,234.5"), v, inv));
}

TEST_F(NumConvTest, FormatFloatPatterns)
{
    const struct {
        const char* format;
        double value;
        const char* expected;
    } cases[] = {
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 0.005, "0,01"},
        {"#,##0.00", -0.004, "0,00"}, // rounds to zero: no minus sign
        {"#,##0.00", 999999.995, "1.000.000,00"},
        {"0.00", 2.675, "2,68"},
        {"0.00", 1.005, "1,01"},
        {"0.0", 0.05, "0,1"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 2, "2"},
        {"0.###", 0.12345, "0,123"},
        {"0.###", 0.0005, "0,001"},
        {"#,##0", 12, "12"},
        {"#,##0", -12, "-12"},
        {"#,##0", 999.5, "1.000"},
        {"#,##0", 1234567, "1.234.567"},
        {"#,##0", 123456789012.0, "123.456.789.012"},
        {"000000", 42, "000042"},
        {"000000", 1234567, "1234567"},
        {"00.00", 1.5, "01,50"},
        {"0.#0", 1.5, "1,50"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"#,##0.00;-#,##0.00;''", 0, ""},
        {"#,##0.00;-#,##0.00;''", -5, "-5,00"},
        {"#,##0.00;-#,##0.00;''", 5, "5,00"},
        {"#,##0.00;-#,##0.00;''", 0.001, ""}, // rounded to zero takes the zero section
        {"0.00;(0.00)", -3.5, "(3,50)"},
        {"0.00;(0.00)", 0, "0,00"},
        {"0.00;;'cero'", -3.5, "-3,50"}, // empty negative section: first one, with minus
        {"0.00;;'cero'", 0, "cero"},
        {"'Total: '#,##0.00 \"€\"", 1234.5, "Total: 1.234,50 €"},
        {"\"$\"0", -5, "-$5"},
        {"'a;b'0", 5, "a;b5"},
        {"(###) ###-####", 5551234567.0, "(555) 123-4567"},
        {"0.00E+00", 12345, "1,23E+04"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00E+00", -12345, "-1,23E+04"},
        {"0.00E+00", 0, "0,00E+00"},
        {"0.00E-00", 12345, "1,23E04"},
        {"0.00e-0", 0.015, "1,50e-2"},
        {"0.0##E+000", 99999, "1,0E+005"},
        {"", 1.5, "1,5"},
        {"#,##0", 1e18, "1E18"},
        {"#,##0.00", -2e18, "-2E18"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;

    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, TFormatSettings::Invariant()), "1,234.50");
}
