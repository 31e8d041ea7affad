// The exact decimal type and the engine's decimal functions: results as the
// server gives them, never through a binary double.
#include "SqliteTestSupport.h"
#include "platform/db/sqlite/SqlDecimal.h"
#include "platform/db/sqlite/SqlFunctions.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A decimal's text, or "none" / "overflow" / "zero" when there is none.
template <typename F>
std::string Outcome(F&& f)
{
    // Turns a thrown decimal error into a word, so that one table can hold both results and
    // failures. Overflow gives "overflow" and the other kind gives "zero"; an exception of another
    // type passes through and fails the test.
    try {
        return f();
    } catch (const SqlDecimalError& e) {
        return e.kind == SqlDecimalError::Overflow ? "overflow" : "zero";
    }
}

SqlDecimal Dec(const char* text)
{
    // The text must be a number that Parse accepts, because the result is dereferenced at once.
    // Use it for operands known to be good; texts that may fail go through Parse itself.
    return *SqlDecimal::Parse(text);
}

} // namespace

// Parse has three outcomes: a value, an empty result for a text that is no number, and a thrown
// overflow when the integral part needs more than 38 digits. Outer blanks, a plus sign and leading
// zeros are dropped, while zeros at the end of the fraction stay, because they carry the scale:
// "007.50" gives "7.50". Zero has no sign, so "-0.00" gives "0.00".
TEST(Decimal, ParsesPlainNumbersExactly)
{
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"12.5", "12.5"},
        {" -0.125 ", "-0.125"},
        {"+7", "7"},
        {"007.50", "7.50"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-0.00", "0.00"},
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        {"123456789012345678901234567890123456789", "overflow"},
        // digits past 38 are rounded off the fraction
        {"1.23456789012345678901234567890123456789", "1.2345678901234567890123456789012345679"},
        {"0.000000000000000000000000000000000000005", "0.00000000000000000000000000000000000001"},
        {"", "none"},
        {"  ", "none"},
        {".", "none"},
        {"-", "none"},
        {"1e5", "none"},
        {"1.2.3", "none"},
        {"12abc", "none"},
        {"1 2", "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Outcome([&] {
                      // The lambda returns text in both branches, "none" for an empty result,
                      // while an overflow leaves it as an exception that Outcome names.
                      const auto d = SqlDecimal::Parse(c.text);
                      return d ? d->ToString() : std::string("none");
                  }),
                  c.result);
    }
}

// FromDouble takes the shortest decimal text that gives the same double back and rounds that at
// the asked scale. So 1.005 is rounded as the digits 1.005 and gives 1.01, where its exact binary
// value lies below the half and would give 1.00. Infinity, NaN and values that need more than 38
// digits are overflows; values too small for the scale become zero with all its decimals.
TEST(Decimal, DoublesAreReadByTheirShortestDigits)
{
    const struct {
        double value;
        int scale;
        const char* result;
    } cases[] = {
        {1.005, 2, "1.01"}, // 1.00499999999999989... in binary
        {-1.005, 2, "-1.01"},
        {2.675, 2, "2.68"},
        {0.125, 2, "0.13"},
        {-2.5, 0, "-3"},
        {0.1, 8, "0.10000000"},
        {12.5, 8, "12.50000000"},
        {1.0000000000000002, 15, "1.000000000000000"},
        {1.0000000000000002, 16, "1.0000000000000002"},
        {123456789012345.67, 2, "123456789012345.67"},
        {1e-20, 8, "0.00000000"},
        {1e20, 0, "100000000000000000000"},
        {5e-324, 38, "0.00000000000000000000000000000000000000"},
        {1e38, 0, "overflow"},
        {1e300, 2, "overflow"},
        {INFINITY, 2, "overflow"},
        {NAN, 2, "overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.scale);
        EXPECT_EQ(Outcome([&] { return SqlDecimal::FromDouble(c.value, c.scale).ToString(); }), c.result);
    }
    // Shortest takes no scale: it keeps just the digits the double needs, and a whole value such
    // as -1234.5e3 comes out without decimals.
    EXPECT_EQ(SqlDecimal::Shortest(0.1)->ToString(), "0.1");
    EXPECT_EQ(SqlDecimal::Shortest(-1234.5e3)->ToString(), "-1234500");
    // 1e-40 would need 40 decimals and 1e40 has 41 digits. Neither fits in 38, and here the answer
    // is an empty result, not an exception.
    EXPECT_FALSE(SqlDecimal::Shortest(1e-40));
    EXPECT_FALSE(SqlDecimal::Shortest(1e40));
}

TEST(Decimal, ConvertsBackToTheNearestDouble)
{
    EXPECT_EQ(Dec("0.1").ToDouble(), 0.1);
    // More digits than a double can hold must still land on the nearest double, so exact equality
    // is asked for, with no tolerance.
    EXPECT_EQ(Dec("-3.14159265358979323846264338327950288").ToDouble(), -3.141592653589793);
    EXPECT_EQ(Dec("12345678901234567890.12345678").ToDouble(), 12345678901234567890.12345678);
    EXPECT_EQ(Dec("9223372036854775807").ToInt64(), INT64_MAX);
    // One past the largest 64-bit integer gives an empty result, not a wrapped value.
    EXPECT_FALSE(Dec("9223372036854775808").ToInt64());
    // The scale decides, not the value: 7.0 is whole but has one decimal, so it does not convert
    // to an integer.
    EXPECT_FALSE(Dec("7.0").ToInt64());
}

// Precision and scale follow from the operand types alone. For a sum, the scale is the larger one
// and the precision is the larger integral part plus that scale plus one carry digit: {28,8} +
// {10,0} gives 20 + 8 + 1 = 29, scale 8. For a division, the scale is at least 6, or s1 + p2 + 1
// if larger: {10,0} / {2,1} gives scale 6 and precision 10 + 1 + 6 = 17.
TEST(Decimal, ResultTypesFollowTheServer)
{
    // The flag tells that the scale was cut, not that the precision was capped. {38,2} * {38,2}
    // would need 77 digits and is capped at 38, but its four decimals stay, so it is false. {28,8}
    // / {10,0} would be {39,19} and loses one decimal, so it is true.
    const struct {
        char op;
        SqlDecimalType a, b, result;
        bool reduced;
    } cases[] = {
        {'+', {28, 8}, {10, 0}, {29, 8}, false},
        {'-', {5, 2}, {7, 4}, {8, 4}, false},
        {'*', {18, 2}, {18, 2}, {37, 4}, false},
        {'/', {10, 0}, {2, 1}, {17, 6}, false},   // 2 / 3.0
        {'%', {28, 8}, {10, 0}, {18, 8}, false},
        // over 38 digits: the integral part is kept, at least six decimals where there were as many
        {'+', {38, 10}, {38, 10}, {38, 9}, true},
        {'*', {28, 8}, {28, 8}, {38, 6}, true},
        {'*', {38, 2}, {38, 2}, {38, 4}, false},
        {'/', {28, 8}, {10, 0}, {38, 18}, true}, // Importe / int
        {'/', {38, 0}, {38, 0}, {38, 6}, true},
        {'/', {38, 10}, {38, 10}, {38, 6}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.precision << "," << c.a.scale << " " << c.op << " " << c.b.precision
                                        << "," << c.b.scale);
        // Starts as the opposite of the expected value, so a function that leaves the flag
        // unwritten fails the check.
        bool reduced = !c.reduced;
        EXPECT_EQ(SqlDecimalResultType(c.op, c.a, c.b, &reduced), c.result);
        EXPECT_EQ(reduced, c.reduced);
    }
}

// Each operand comes with its declared type, because the types, not the digits given, fix the
// result's scale and whether it is rounded. 2 / 3 is 0.666666 when the scale of 6 is the natural
// one, and 0.666667 when 6 is what remains after the cut.
TEST(Decimal, OperatorsComputeExactly)
{
    // The remainder takes the sign of the dividend: 7 % -0.75 is 7 - 9 * 0.75 = 0.25. The last row
    // needs a wider intermediate value: to align 10^37 with 0.3 it becomes 10^38 tenths, a
    // 39-digit number, although the result is just 0.1.
    const struct {
        char op;
        const char* a;
        SqlDecimalType ta;
        const char* b;
        SqlDecimalType tb;
        const char* result;
    } cases[] = {
        {'/', "7", {28, 8}, "2", {10, 0}, "3.500000000000000000"},
        {'/', "2", {10, 0}, "3.0", {2, 1}, "0.666666"},             // truncated at the result scale
        {'/', "-2", {10, 0}, "3.0", {2, 1}, "-0.666666"},
        {'/', "2", {38, 10}, "3", {38, 10}, "0.666667"},             // rounded where the scale was cut
        {'/', "1", {38, 0}, "0.0000001", {38, 7}, "10000000.000000"},
        {'/', "1", {10, 0}, "0", {10, 0}, "zero"},
        {'+', "0.1", {2, 1}, "0.2", {2, 1}, "0.3"},
        {'-', "0.1", {10, 1}, "0.35", {10, 2}, "-0.25"},
        {'-', "-5", {10, 0}, "-5", {10, 0}, "0"},
        {'+', "99999999999999999999999999999.999999999", {38, 9}, "0.0000000005", {38, 10},
         "100000000000000000000000000000.00000000"},
        {'*', "1.05", {5, 2}, "-3", {10, 0}, "-3.15"},
        {'*', "1.23456789", {28, 8}, "1.00000001", {28, 8}, "1.234568"}, // 1.2345679023456789 at six decimals
        {'*', "10000000000000000000000000000000000000", {38, 0}, "10", {38, 0}, "overflow"},
        {'*', "-0.5", {2, 1}, "0.5", {2, 1}, "-0.25"},
        {'%', "-7.5", {5, 1}, "2", {10, 0}, "-1.5"},
        {'%', "7", {10, 0}, "-0.75", {5, 2}, "0.25"},
        {'%', "7", {10, 0}, "0.00", {5, 2}, "zero"},
        {'%', "10000000000000000000000000000000000000", {38, 0}, "0.3", {38, 1}, "0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.op << " " << c.b);
        EXPECT_EQ(Outcome([&] { return SqlDecimalCompute(c.op, Dec(c.a), c.ta, Dec(c.b), c.tb).ToString(); }),
                  c.result);
    }
}

// Rounded keeps the number of decimals and puts zeros in the places it clears, so 1.005 at 2 gives
// "1.010". Rescaled changes the number of decimals itself. Both round a half away from zero unless
// told to truncate.
TEST(Decimal, RoundsAndRescalesHalfAwayFromZero)
{
    // Negative places round to the left of the point: 748.58 at -2 is 7.4858 hundreds, so 700.00,
    // and at -4 nothing is left. More places than the value has leave it as it is. Rounding 38
    // nines up to the next ten needs a 39th digit and overflows.
    const struct {
        const char* value;
        int places;
        bool truncate;
        const char* result;
    } cases[] = {
        {"1.005", 2, false, "1.010"},
        {"-1.005", 2, false, "-1.010"},
        {"1.004", 2, false, "1.000"},
        {"1.999", 2, true, "1.990"},
        {"-1.999", 2, true, "-1.990"},
        {"14.5", -1, false, "10.0"}, // one rounding, not 14.5 -> 15 -> 20
        {"15", -1, false, "20"},
        {"748.58", -2, false, "700.00"},
        {"748.58", -4, false, "0.00"},
        {"0.5", 0, false, "1.0"},
        {"2.5", 5, false, "2.5"},
        {"99999999999999999999999999999999999999", -1, false, "overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.places);
        EXPECT_EQ(Outcome([&] { return Dec(c.value).Rounded(c.places, c.truncate).ToString(); }), c.result);
    }
    EXPECT_EQ(Dec("2.345").Rescaled(2).ToString(), "2.35");
    EXPECT_EQ(Dec("2.345").Rescaled(2, true).ToString(), "2.34");
    // A negative value that rounds to nothing must lose its sign, or the text would read "-0.00".
    EXPECT_EQ(Dec("-0.004").Rescaled(2).ToString(), "0.00");
    EXPECT_EQ(Dec("7").Rescaled(4).ToString(), "7.0000");
    // Adding decimals can overflow as well: 31 digits and 8 decimals make 39.
    EXPECT_EQ(Outcome([&] { return Dec("1000000000000000000000000000000").Rescaled(8).ToString(); }), "overflow");
}

namespace {

// The functions on a bare SQLite handle, as the dialect layer calls them.
class DecimalFunctions : public ::testing::Test {
protected:
    // Builds a new in-memory database before each test. A fatal failure in here makes the test
    // framework skip the test body, so no test runs without its functions and table.
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        // SQLite keeps functions per connection, so they must be registered on this handle before
        // a statement names them.
        RegisterSqlFunctions(m_db, nullptr);
        // SQLite gives a DECIMAL column numeric affinity: 7 is stored as an integer and 12.5 as a
        // double, and the declared precision and scale are not applied. This is why the functions
        // take the precision and scale of each operand as arguments.
        Exec("CREATE TABLE M (Importe DECIMAL(28,8), Cantidad INT)");
    }
    // SQLite refuses to close a handle that still has open statements, so Eval has to finalize
    // what it prepares.
    void TearDown() override { sqlite3_close(m_db); }

    // For statements without a result. A failed assertion leaves just this helper: the failure is
    // recorded, and the calling test goes on.
    void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

    // The first row, fields joined by "|" as SQLite writes them (3 is an
    // integer, 3.0 a double), NULL as "NULL"; the error text when it fails.
    QString Eval(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        // The text is compiled here, so an unknown function or a wrong argument count shows up at
        // this point. No statement exists then, and there is nothing to finalize.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_db));
        QStringList fields;
        // One step is enough for the first row. It is also where errors raised inside the
        // functions arrive, such as a division by zero.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The pointer belongs to the statement and ends with it, so the text is copied
                // into a QString at once. A null pointer stands for SQL NULL, which keeps it apart
                // from an empty text.
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                fields << (t ? QString::fromUtf8(t) : QStringLiteral("NULL"));
            }
        }
        // The message has to be read before the statement is finalized, since it belongs to the
        // last call on the handle. A statement that ends without a row gives an empty text.
        const QString result = rc == SQLITE_ROW || rc == SQLITE_DONE ? fields.join(u'|')
                                                                     : QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return result;
    }

    struct Case {
        const char* sql;
        const char* result;
    };
    // Runs each statement and compares its text, so an expected error is written in the table just
    // like an expected value. The statement goes into the trace to tell which row failed.
    void Check(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(Eval(QString::fromUtf8(c.sql)), QString::fromUtf8(c.result));
        }
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// tsql_dec takes the operator, then value, precision and scale of each operand, then a flag. With
// 1 the result is a final SQLite number, so 7 / 2 reads 3.5; with 0 it is text with its full
// scale, 3.500000000000000000, which the next tsql_dec can read without loss. NULL in either
// operand gives NULL.
TEST_F(DecimalFunctions, ArithmeticOnDecimals)
{
    // The rows are later picked by Importe or by Cantidad. The third has Cantidad 0 and serves the
    // division by zero.
    Exec("INSERT INTO M VALUES (7, 2), (12.5, 3), (0.1, 0)");
    Check({
        // Importe / 2 of a DECIMAL(28,8) column, final and as text for the next operation
        {"SELECT tsql_dec('/', Importe, 28, 8, 2, 10, 0, 1) FROM M WHERE Importe = 7", "3.5"},
        {"SELECT tsql_dec('/', Importe, 28, 8, 2, 10, 0, 0) FROM M WHERE Importe = 7", "3.500000000000000000"},
        {"SELECT tsql_dec('/', Importe, 28, 8, Cantidad, 10, 0, 0) FROM M WHERE Importe = 12.5",
         "4.166666666666666667"},
        {"SELECT tsql_dec('+', 0.1, 2, 1, 0.2, 2, 1, 1) = 0.3, 0.1 + 0.2 = 0.3", "1|0"},
        {"SELECT tsql_dec('*', tsql_dec('+', 0.1, 2, 1, 0.2, 2, 1, 0), 3, 1, 3, 10, 0, 1)", "0.9"},
        // a scale of 0 that fits comes back an integer
        {"SELECT tsql_dec('*', 6, 10, 0, 7, 10, 0, 1), tsql_dec('%', 7, 10, 0, 4, 10, 0, 1)", "42|3"},
        {"SELECT tsql_dec('-', '12.5', 10, 2, Importe, 28, 8, 0) FROM M WHERE Importe = 7", "5.50000000"},
        {"SELECT tsql_dec('+', NULL, 10, 2, 1, 10, 0, 1), tsql_dec('/', 1, 10, 0, NULL, 10, 0, 1)", "NULL|NULL"},
        {"SELECT tsql_dec('/', Importe, 28, 8, Cantidad, 10, 0, 1) FROM M WHERE Cantidad = 0",
         "Divide by zero error encountered."},
        {"SELECT tsql_dec('%', 1.5, 2, 1, 0.0, 2, 1, 1)", "Divide by zero error encountered."},
        {"SELECT tsql_dec('+', 'abc', 10, 0, 1, 10, 0, 1)",
         "Error de conversión al convertir el tipo de datos varchar a numeric."},
        {"SELECT tsql_dec('*', 10000000000000000000, 38, 0, 10000000000000000000, 38, 0, 1)",
         "Arithmetic overflow error converting expression to data type numeric."},
        {"SELECT tsql_dec('^', 1, 10, 0, 1, 10, 0, 1)", "Operador no válido en una operación con decimales: ^."},
    });
}

// Two integers divide as integers and truncate toward zero, so -7 / 2 is -3, and the remainder
// keeps the dividend's sign. A text beside an integer is read as an integer: '9' / 2 gives 4. NULL
// comes before the zero check, so NULL / 0 is NULL and no error. The smallest 64-bit integer
// divided by -1 has no 64-bit result and must be an overflow.
TEST_F(DecimalFunctions, DivisionAndModuloOfOtherTypes)
{
    Check({
        {"SELECT tsql_div(7, 2), tsql_div(-7, 2), tsql_mod(-7, 2), tsql_mod(7, -2)", "3|-3|-1|1"},
        {"SELECT tsql_div(7.0, 2), tsql_div(1, 4.0), tsql_mod(5.5, 2)", "3.5|0.25|1.5"},
        {"SELECT tsql_div('9', 2), tsql_div(NULL, 0), tsql_mod(3, NULL)", "4|NULL|NULL"},
        {"SELECT tsql_div(1, 0)", "Divide by zero error encountered."},
        {"SELECT tsql_mod(1, 0)", "Divide by zero error encountered."},
        {"SELECT tsql_div(1.5, 0.0)", "Divide by zero error encountered."},
        {"SELECT tsql_div(-9223372036854775808, -1)",
         "Arithmetic overflow error converting expression to data type bigint."},
        {"SELECT tsql_div('x', 2)", "Error de conversión al convertir el valor varchar 'x' al tipo de datos int."},
    });
}

// The second argument is the scale at which each value is read before it is added, and the third
// chooses a number or a text, as in tsql_dec. At scale 0 each 0.1 is read as 0, so the sum is 0,
// not 1 rounded at the end.
TEST_F(DecimalFunctions, SumsAndAveragesAreExact)
{
    for (int i = 0; i < 10; ++i)
        Exec("INSERT INTO M VALUES (0.1, 1)");
    // NULL must count neither in the sum nor in the number of rows: the average stays 1 / 10 =
    // 0.1, not 1 / 11. Its Cantidad does count: (10 + 2) / 11 truncates to 1.
    Exec("INSERT INTO M VALUES (NULL, 2)");
    Check({
        // ten times 0.1 is 1, where a sum of doubles is not
        {"SELECT tsql_dec_sum(Importe, 8, 1) = 1, sum(Importe) = 1 FROM M", "1|0"},
        {"SELECT tsql_dec_sum(Importe, 8, 0) FROM M", "1.00000000"},
        {"SELECT tsql_dec_sum(Importe, 0, 1) FROM M", "0"}, // each 0.1 read at scale 0
        {"SELECT tsql_dec_avg(Importe, 8, 0) FROM M", "0.10000000"},
        {"SELECT tsql_dec_sum(Importe, 8, 1), tsql_dec_avg(Importe, 8, 1), tsql_avg_int(Cantidad) FROM M WHERE 0",
         "NULL|NULL|NULL"},
        {"SELECT tsql_avg_int(Cantidad) FROM M", "1"},
        {"SELECT tsql_dec_sum(x, 2, 1) FROM (SELECT 'x' AS x)",
         "Error de conversión al convertir el tipo de datos varchar a numeric."},
        {"SELECT tsql_dec_sum(x, 0, 1) FROM (SELECT 99999999999999999999999999999999999999 AS x UNION ALL SELECT 1)",
         "Arithmetic overflow error converting expression to data type numeric."},
    });
    Exec("DELETE FROM M");
    // The sum of Importe is 5 over 3 rows, 1.666666 when cut at six decimals. The positive
    // Cantidad values give 3 / 2 = 1, and all three give -6 / 3 = -2.
    Exec("INSERT INTO M VALUES (1, 1), (2, 2), (2, -9)");
    Check({
        // AVG of decimal(p, 2) has six decimals, truncated; AVG of ints truncates toward zero
        {"SELECT tsql_dec_avg(Importe, 2, 0), tsql_dec_avg(Importe, 2, 1) FROM M", "1.666666|1.666666"},
        {"SELECT tsql_avg_int(Cantidad) FROM M WHERE Cantidad > 0", "1"},
        {"SELECT tsql_avg_int(Cantidad) FROM M", "-2"},
        {"SELECT tsql_avg_int(x) FROM (SELECT 9223372036854775807 AS x UNION ALL SELECT 1)",
         "Arithmetic overflow error converting expression to data type bigint."},
    });
}

// The arguments of tsql_dec_cast are the value, its source scale or -1 when unknown, the target
// precision and scale, and the same number-or-text flag. With source scale 3, 1.0049999999 is
// first read as 1.005 and then rounds to 1.01; rounded directly it would be 1.00. The range is
// checked after rounding: 99.999 becomes 100.00, one digit too many for (4,2).
TEST_F(DecimalFunctions, CastToDecimalAndRound)
{
    // Both messages occur in several rows below. A blank text is an error for a decimal, unlike
    // for an integer, where tsql_convert gives 0.
    const char* const kOverflow = "Arithmetic overflow error converting numeric to data type numeric.";
    const char* const kNotANumber = "Error de conversión al convertir el tipo de datos varchar a numeric.";
    Check({
        {"SELECT tsql_dec_cast(2.567, -1, 10, 2, 1), tsql_dec_cast(1.005, -1, 10, 2, 1)", "2.57|1.01"},
        {"SELECT tsql_dec_cast('12.345', -1, 5, 2, 0), tsql_dec_cast(' -7 ', -1, 10, 2, 0)", "12.35|-7.00"},
        {"SELECT tsql_dec_cast(7, 0, 10, 2, 0), tsql_dec_cast(2.5, 1, 10, 0, 1)", "7.00|3"},
        // a double of a decimal(10,3) column is read at its scale first
        {"SELECT tsql_dec_cast(1.0049999999, 3, 10, 2, 1)", "1.01"},
        {"SELECT tsql_dec_cast(NULL, -1, 10, 2, 1)", "NULL"},
        {"SELECT tsql_dec_cast(1234.5, -1, 5, 2, 1)", kOverflow},
        {"SELECT tsql_dec_cast(99.999, -1, 4, 2, 1)", kOverflow},
        {"SELECT tsql_dec_cast('abc', -1, 10, 2, 1)", kNotANumber},
        {"SELECT tsql_dec_cast('', -1, 10, 2, 1)", kNotANumber},
        {"SELECT tsql_dec_cast('1e3', -1, 10, 2, 1)", kNotANumber},
        {"SELECT tsql_dec_cast(1, -1, 10, 12, 1)",
         "La precisión (10) o la escala (12) del tipo numeric no son válidas."},
        // ROUND on the digits as written
        {"SELECT tsql_round(1.005, 2), tsql_round('1.005', 2), tsql_round(2.675, 2)", "1.01|1.01|2.68"},
        {"SELECT tsql_round(2.5, 0), tsql_round(-2.5, 0), tsql_round(1.999, 2, 1)", "3.0|-3.0|1.99"},
        {"SELECT tsql_round(15, -1), tsql_round(14, -1), tsql_round(7, 2)", "20|10|7"},
        {"SELECT tsql_round(1234.5678, -2), tsql_round(NULL, 2), tsql_round(1e300, 2)", "1200.0|NULL|1.0e+300"},
        {"SELECT tsql_round('abc', 2)", "Error de conversión al convertir el tipo de datos varchar a float."},
    });
}

// The last argument of tsql_convert names the source type and may be left out. It changes the
// result where the bare SQLite value says too little: 123 into VARCHAR(2) gives "*" when known to
// be an int, but is cut to "12" without the type. It also goes into the error text, where an empty
// or missing type reads as varchar.
TEST_F(DecimalFunctions, ConvertKnowsTheSourceType)
{
    Check({
        // decimals are written with their scale and never cut
        {"SELECT tsql_convert('VARCHAR(30)', 12.5, NULL, 0, 'decimal(28,8)')", "12.50000000"},
        {"SELECT tsql_convert('VARCHAR(30)', 7, NULL, 0, 'decimal(28,8)')", "7.00000000"},
        {"SELECT tsql_convert('VARCHAR(10)', -0.5, NULL, 0, 'decimal(5,2)'), tsql_convert('CHAR(6)', 1.005, NULL, 0, "
         "'numeric(5,2)') || '|'",
         "-0.50|1.01  |"},
        {"SELECT tsql_convert('VARCHAR(5)', 123456.5, NULL, 0, 'decimal(10,2)')",
         "Arithmetic overflow error converting numeric to data type varchar."},
        // integers too long show "*"; other texts are cut
        {"SELECT tsql_convert('VARCHAR(2)', 123, NULL, 0, 'int'), tsql_convert('VARCHAR(2)', 12, NULL, 0, 'int')",
         "*|12"},
        {"SELECT tsql_convert('VARCHAR(2)', 'abc', NULL, 0, 'varchar'), tsql_convert('VARCHAR(2)', 123)", "ab|12"},
        {"SELECT tsql_convert('VARCHAR(1)', 1, NULL, 0, 'bit'), tsql_convert('VARCHAR(5)', 0, NULL, 0, 'bit')", "1|0"},
        {"SELECT tsql_convert('VARCHAR(10)', 12.5, NULL, 0, 'float'), tsql_convert('VARCHAR(10)', 12.5)", "12.5|12.5"},
        // blanks are 0 for integers and day zero for dates; TRUE and FALSE are bits
        {"SELECT tsql_convert('INT', '', NULL, 0), tsql_convert('SMALLINT', '  ', NULL, 0), tsql_convert('BIT', '', "
         "NULL, 0), tsql_convert('INT', ' 12 ', NULL, 0, 'varchar')",
         "0|0|0|12"},
        {"SELECT tsql_convert('BIT', 'true', NULL, 0), tsql_convert('BIT', 'FALSE', NULL, 0, 'nvarchar'), "
         "tsql_convert('BIT', 'True ', NULL, 0)",
         "1|0|1"},
        {"SELECT tsql_convert('DATETIME', '', NULL, 0)", "1900-01-01 00:00:00.000"},
        {"SELECT tsql_convert('INT', 'TRUE', NULL, 0)",
         "Error de conversión al convertir el valor varchar 'TRUE' al tipo de datos int."},
        {"SELECT tsql_convert('INT', 'abc', NULL, 0, 'nvarchar')",
         "Error de conversión al convertir el valor nvarchar 'abc' al tipo de datos int."},
        {"SELECT tsql_convert('BIGINT', '12.5', NULL, 0, '')",
         "Error de conversión al convertir el valor varchar '12.5' al tipo de datos bigint."},
        // to decimals and money, exactly
        {"SELECT tsql_convert('DECIMAL(10,2)', 1.005, NULL, 0), tsql_convert('MONEY', '2.00005', NULL, 0)",
         "1.01|2.0001"},
        {"SELECT tsql_convert('NUMERIC(4,2)', 100, NULL, 0, 'int')",
         "Arithmetic overflow error converting numeric to data type numeric."},
        {"SELECT tsql_convert('DECIMAL(10,2)', 'x', NULL, 0, 'nvarchar')",
         "Error de conversión al convertir el tipo de datos nvarchar a numeric."},
        {"SELECT tsql_convert('FLOAT', 'x', NULL, 0)",
         "Error de conversión al convertir el tipo de datos varchar a float."},
    });
}

namespace {

// Runs whole statements through a session on a catalog, so that the translation into the functions
// tested above and the typing of the results are covered too.
class DecimalStatements : public SqliteFolder {
protected:
    void SetUp() override
    {
        // The base class sets up first, since CreateDatabase and Connect are its helpers.
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        db = Connect("EMPRESA1");
    }
    std::unique_ptr<SqliteSession> db;
};

} // namespace

// The same conversions as in the function tests, now reached through CAST and ROUND. The values
// also pass through the result types: a BIT reads "False" where the bare function gives 0, and a
// DATETIME shows no milliseconds.
TEST_F(DecimalStatements, CastsOfBlanksAndTruthValues)
{
    const struct {
        const char* sql;
        const char* rows;
    } cases[] = {
        // a BIT result column reads as a truth value
        {"SELECT CAST('' AS INT), CAST(' 12 ' AS INT), CAST('' AS BIGINT), CAST('' AS BIT)", "0|12|0|False"},
        {"SELECT CAST('TRUE' AS BIT), CAST('false' AS BIT)", "True|False"},
        {"SELECT CAST('' AS DATETIME)", "1900-01-01 00:00:00"},
        {"SELECT CAST(1.005 AS DECIMAL(10,2)), ROUND(1.005, 2)", "1.01|1.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(RowsText(db->Execute(QString::fromUtf8(c.sql))), QString::fromUtf8(c.rows));
    }
    // The message of the conversion function must reach the caller unchanged.
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT CAST('abc' AS INT)"); }),
              "Error de conversión al convertir el valor varchar 'abc' al tipo de datos int.");
}
