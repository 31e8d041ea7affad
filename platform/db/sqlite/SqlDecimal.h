#pragma once
// The server's exact DECIMAL/NUMERIC type for the embedded engine: up to 38
// digits with a scale, the result types of its operators and their rounding,
// so that amounts never pass through a binary double.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Precision and scale of a decimal expression; integer types are decimals of
// scale 0 (int (10,0), bigint (19,0) ...).
struct SqlDecimalType {
    int precision = 18;
    int scale = 0;
    bool operator==(const SqlDecimalType&) const = default;
};

class SqlDecimalError : public std::runtime_error {
public:
    enum Kind { Overflow, DivideByZero };
    explicit SqlDecimalError(Kind kind);
    Kind kind;
};

class SqlDecimal {
public:
    static constexpr int kMaxPrecision = 38;
    using Coefficient = __int128;

    SqlDecimal() = default;
    // Throws Overflow when the coefficient has more than 38 digits or the scale is out of range.
    SqlDecimal(Coefficient coefficient, int scale);

    static SqlDecimal FromInt64(int64_t value) { return SqlDecimal(value, 0); }
    // A plain number as the server reads text: blanks around, a sign, digits
    // with one point, no exponent. Digits past 38 are rounded off the fraction;
    // nullopt when the text is no such number, Overflow when the integer part
    // alone needs more than 38 digits.
    static std::optional<SqlDecimal> Parse(std::string_view text);
    // The double's shortest round-trip digits, rounded half away from zero to
    // the scale. Throws Overflow for infinities, NaN and values too large.
    static SqlDecimal FromDouble(double value, int scale);
    // The shortest round-trip digits as they are; nullopt when they do not fit 38 digits.
    static std::optional<SqlDecimal> Shortest(double value);

    Coefficient coefficient() const { return m_coefficient; }
    int scale() const { return m_scale; }
    bool IsZero() const { return m_coefficient == 0; }
    bool IsNegative() const { return m_coefficient < 0; }
    // Number of digits of the coefficient (1 for zero).
    int Digits() const;
    bool FitsPrecision(int precision) const;

    // The same value at another scale, rounded half away from zero or truncated.
    SqlDecimal Rescaled(int scale, bool truncate = false) const;
    // ROUND(value, places [, truncate]): digits past the place become zero,
    // the scale stays; places may be negative.
    SqlDecimal Rounded(int places, bool truncate = false) const;

    // Exactly scale() decimals: "-12.50", "0.125", "7".
    std::string ToString() const;
    // The nearest double.
    double ToDouble() const;
    // The integral value when the scale is 0 and it fits.
    std::optional<int64_t> ToInt64() const;

private:
    Coefficient m_coefficient = 0;
    int m_scale = 0;
};

// The server's result type of a op b for '+', '-', '*', '/', '%', with the
// reduction to 38 digits; reduced tells whether the scale had to give way.
SqlDecimalType SqlDecimalResultType(char op, SqlDecimalType a, SqlDecimalType b, bool* reduced = nullptr);
// a op b at the result type of the static types: sums, differences and
// products exact (rounded when the scale was reduced), quotients truncated at
// the result scale (rounded when reduced), remainders with the dividend's sign.
// Throws DivideByZero and Overflow (more than 38 digits).
SqlDecimal SqlDecimalCompute(char op, const SqlDecimal& a, SqlDecimalType ta, const SqlDecimal& b, SqlDecimalType tb);
// Quotient of a by b truncated toward zero (or rounded half away) at the given scale.
SqlDecimal SqlDecimalDivide(const SqlDecimal& a, const SqlDecimal& b, int scale, bool round);
