/*
 * Does exact decimal arithmetic on a signed 128-bit coefficient and a scale, the value being
 * coefficient / 10^scale. Operations split off the sign, work on the magnitude in 256 bits so that
 * products and aligned operands stay exact, then bring the result to its scale and pass it to
 * Finish, which restores the sign and checks the range. SqlDecimalResultType derives the precision
 * and scale of a result from the operand types, and SqlDecimalCompute applies them. Text and
 * doubles enter through FromDigits, which rounds by decimal digits. Results that don't fit throw
 * SqlDecimalError.
 */
#include "platform/db/sqlite/SqlDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr int kMax = SqlDecimal::kMaxPrecision;

constexpr u128 Pow10(int n)
{
    u128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Built at compile time; index n holds 10^n, up to and including kMax, whose entry is the
// exclusive limit for a coefficient.
struct Pow10Table {
    u128 v[kMax + 1];
    constexpr Pow10Table() : v()
    {
        for (int i = 0; i <= kMax; ++i)
            v[i] = Pow10(i);
    }
};
constexpr Pow10Table kPow10;

const double kPow10d[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

[[noreturn]] void Overflow()
{
    throw SqlDecimalError(SqlDecimalError::Overflow);
}

// Zero counts as one digit. 999 passes the tests against 10 and 100, stops at 1000 and gives 3.
int DigitsOf(u128 v)
{
    int n = 1;
    while (n <= kMax && v >= kPow10.v[n])
        ++n;
    return n;
}

// Negates in unsigned arithmetic, because the most negative 128-bit value has no positive signed
// counterpart.
u128 Magnitude(i128 c)
{
    return c < 0 ? u128(0) - u128(c) : u128(c);
}

// Unsigned 256-bit integers: exact products of two coefficients and values
// aligned to a common scale.
struct U256 {
    u128 hi = 0, lo = 0;
    bool IsZero() const { return hi == 0 && lo == 0; }
};

bool operator<(const U256& a, const U256& b)
{
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

// Schoolbook product of 64-bit halves. mid adds three values below 2^64, so it can't overflow 128
// bits, and its upper half is the carry into the high word.
U256 Mul(u128 a, u128 b)
{
    const u128 a0 = uint64_t(a), a1 = a >> 64, b0 = uint64_t(b), b1 = b >> 64;
    const u128 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const u128 mid = (p00 >> 64) + uint64_t(p01) + uint64_t(p10);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (mid << 64) | uint64_t(p00)};
}

// x * m; false when the product needs more than 256 bits.
bool MulSmall(U256& x, u128 m)
{
    const U256 low = Mul(x.lo, m), high = Mul(x.hi, m);
    if (high.hi != 0)
        return false;
    const u128 hi = low.hi + high.lo;
    if (hi < low.hi)
        return false;
    x = {hi, low.lo};
    return true;
}

bool MulPow10(U256& x, int k)
{
    while (k > 0) {
        // The table ends at kMax, so larger powers are applied in several steps. When a later step
        // fails, x already holds the earlier ones; callers must drop it.
        const int step = std::min(k, kMax);
        if (!MulSmall(x, kPow10.v[step]))
            return false;
        k -= step;
    }
    return true;
}

U256 Add(const U256& a, const U256& b, bool& carry)
{
    U256 r{a.hi + b.hi, a.lo + b.lo};
    if (r.lo < a.lo)
        ++r.hi;
    // The second test covers a high word that wraps all the way round to a.hi, which happens when
    // b.hi is all ones and the low words carry.
    carry = r.hi < a.hi || (r.hi == a.hi && r.lo < a.lo);
    return r;
}

U256 Sub(const U256& a, const U256& b) // a >= b
{
    U256 r{a.hi - b.hi, a.lo - b.lo};
    if (a.lo < b.lo)
        --r.hi;
    return r;
}

U256 ShiftLeft1(const U256& a)
{
    return {(a.hi << 1) | (a.lo >> 127), a.lo << 1};
}

bool Bit(const U256& a, int i)
{
    return i >= 128 ? ((a.hi >> (i - 128)) & 1) != 0 : ((a.lo >> i) & 1) != 0;
}

void SetBit(U256& a, int i)
{
    if (i >= 128)
        a.hi |= u128(1) << (i - 128);
    else
        a.lo |= u128(1) << i;
}

// n / d and n % d.
U256 DivMod(const U256& n, const U256& d, U256& rem)
{
    if (n < d) {
        rem = n;
        return {};
    }
    if (n.hi == 0 && d.hi == 0) {
        rem = {0, n.lo % d.lo};
        return {0, n.lo / d.lo};
    }
    if (d.hi == 0 && d.lo <= UINT64_MAX) {
        // by 64-bit limbs: each step divides a 128-bit value
        const uint64_t limbs[4] = {uint64_t(n.hi >> 64), uint64_t(n.hi), uint64_t(n.lo >> 64), uint64_t(n.lo)};
        uint64_t q[4];
        // r stays below d.lo, which fits 64 bits, so cur fits 128 bits and each quotient limb fits
        // 64.
        u128 r = 0;
        for (int i = 0; i < 4; ++i) {
            const u128 cur = (r << 64) | limbs[i];
            q[i] = uint64_t(cur / d.lo);
            r = cur % d.lo;
        }
        rem = {0, r};
        return {(u128(q[0]) << 64) | q[1], (u128(q[2]) << 64) | q[3]};
    }
    // bit by bit, for the rare wide divisors
    U256 q, r;
    for (int i = 255; i >= 0; --i) {
        // The shift drops bit 255. If it was set, the real remainder exceeds d whatever the
        // comparison says, and the subtraction modulo 2^256 still gives the right result.
        const bool top = (r.hi >> 127) != 0;
        r = ShiftLeft1(r);
        if (Bit(n, i))
            r.lo |= 1;
        if (top || !(r < d)) {
            r = Sub(r, d);
            SetBit(q, i);
        }
    }
    rem = r;
    return q;
}

U256 Div(const U256& n, const U256& d)
{
    U256 rem;
    return DivMod(n, d, rem);
}

U256 DivPow10(U256 x, int k)
{
    while (k > 0 && !x.IsZero()) {
        // 10^19 is the largest power of ten below 2^64, which keeps DivMod on its limb path.
        // Truncating in steps gives the same quotient as one division by the whole power.
        const int step = std::min(k, 19);
        x = Div(x, {0, kPow10.v[step]});
        k -= step;
    }
    return x;
}

// A magnitude at one scale taken to another, rounding half away from zero
// (the first dropped digit decides) or truncating.
U256 Rescale(U256 mag, int from, int to, bool truncate)
{
    if (to >= from) {
        if (!MulPow10(mag, to - from))
            Overflow();
        return mag;
    }
    const int drop = from - to;
    if (truncate)
        return DivPow10(mag, drop);
    // Drops one digit fewer than needed, so the last division by 10 yields the deciding digit:
    // 1250 from scale 3 to 1 becomes 125, then 12 remainder 5, so 13, or 1.3.
    mag = DivPow10(mag, drop - 1);
    U256 rem;
    U256 q = DivMod(mag, {0, 10}, rem);
    if (rem.lo >= 5) {
        bool carry;
        // The carry can be ignored: a quotient by 10 is far from the 256-bit limit.
        q = Add(q, {0, 1}, carry);
    }
    return q;
}

SqlDecimal Finish(bool negative, const U256& mag, int scale)
{
    // The range is checked before the cast to a signed coefficient, which would otherwise lose
    // high bits or change the sign.
    if (mag.hi != 0 || mag.lo >= kPow10.v[kMax])
        Overflow();
    const i128 c = i128(mag.lo);
    return SqlDecimal(negative ? -c : c, scale);
}

// ±digits × 10^exp10 at the scale, rounded half away from zero.
SqlDecimal FromDigits(bool negative, std::string_view digits, int exp10, int scale)
{
    // Leading zeros would inflate n and make the size tests below report overflow for small
    // values.
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    const int n = int(digits.size());
    const int e = exp10 + scale;
    u128 c = 0;
    if (e >= 0) {
        // Zero fits at every scale, but n + e could exceed kMax for it.
        if (digits == "0")
            return SqlDecimal(0, scale);
        if (n + e > kMax)
            Overflow();
        for (char ch : digits)
            c = c * 10 + u128(ch - '0');
        c *= kPow10.v[e];
    } else {
        const int kept = n + e;
        // Here the value is below a tenth of the last place and rounds to zero. With kept equal to
        // 0 the first digit still decides, so 0.7 at scale 0 becomes 1.
        if (kept < 0)
            return SqlDecimal(0, scale);
        if (kept > kMax)
            Overflow();
        for (int i = 0; i < kept; ++i)
            c = c * 10 + u128(digits[size_t(i)] - '0');
        if (digits[size_t(kept)] >= '5')
            ++c;
    }
    return Finish(negative, {0, c}, scale);
}

} // namespace

SqlDecimalError::SqlDecimalError(Kind k)
    : std::runtime_error(k == Overflow ? "Arithmetic overflow error converting expression to data type numeric."
                                       : "Divide by zero error encountered."),
      kind(k)
{
}

// Holds the class invariant: scale from 0 to kMax and a coefficient of at most kMax digits. Other
// methods index tables and size buffers on the strength of it.
SqlDecimal::SqlDecimal(Coefficient coefficient, int scale) : m_coefficient(coefficient), m_scale(scale)
{
    if (scale < 0 || scale > kMax || Magnitude(coefficient) >= kPow10.v[kMax])
        Overflow();
}

// Malformed text gives nullopt, while a well-formed number too large throws. " -001.50 " becomes
// digits "150" with fraction 2, so -1.50; trailing zeros count towards the scale. "5." and ".5"
// are accepted, "." and exponents are not.
std::optional<SqlDecimal> SqlDecimal::Parse(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string digits;
    digits.reserve(text.size());
    int fraction = 0, intDigits = 0;
    bool point = false, any = false;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            any = true;
            if (point)
                ++fraction;
            else if (ch == '0' && digits.empty())
                continue;
            else
                ++intDigits;
            digits += ch;
        } else if (ch == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!any)
        return std::nullopt;
    if (intDigits > kMax)
        Overflow();
    const std::string_view all = digits.empty() ? std::string_view("0") : std::string_view(digits);
    // The integral digits take their room first; decimals beyond what is left are rounded away.
    return FromDigits(negative, all, -fraction, std::min(fraction, kMax - intDigits));
}

// Rounds the shortest decimal that reads back as the double, not its binary value: 2.675 at scale
// 2 gives 2.68, though the double lies slightly below 2.675.
SqlDecimal SqlDecimal::FromDouble(double value, int scale)
{
    if (!std::isfinite(value) || scale < 0 || scale > kMax)
        Overflow();
    if (scale <= 15) {
        // Exact when one decimal of this scale rounds to the double and no
        // other can (the doubles there are closer together than the scale).
        const double t = value * kPow10d[scale];
        if (std::fabs(t) < 4503599627370496.0) { // 2^52
            // Dividing back proves the candidate: 0.1 at scale 2 gives 10, and 10 / 100 is the
            // same double. For 2.675 the check fails and the text route below does the rounding.
            const double c = std::rint(t);
            if (c / kPow10d[scale] == value)
                return SqlDecimal(i128(int64_t(c)), scale);
        }
    }
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view s(buf, size_t(r.ptr - buf));
    const size_t e = s.find('e');
    std::string_view mantissa = s.substr(0, e);
    const bool negative = !mantissa.empty() && mantissa.front() == '-';
    if (negative)
        mantissa.remove_prefix(1);
    std::string digits;
    for (char ch : mantissa)
        if (ch != '.')
            digits += ch;
    int exponent = 0;
    // from_chars doesn't accept a leading '+', which to_chars writes for non-negative exponents,
    // so it is skipped.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    // The digits are read as an integer, hence the shifted exponent: 1.25e+00 gives "125" and 0 -
    // 3 + 1 = -2.
    return FromDigits(negative, digits, exponent - int(digits.size()) + 1, scale);
}

// Picks the smallest scale that keeps the digits of the shortest text: 1.25 has three digits and
// exponent 0, so scale 2; 1e+20 gets scale 0. Returns nullopt, without throwing, for infinities,
// NaN and values needing more than kMax digits.
std::optional<SqlDecimal> SqlDecimal::Shortest(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view s(buf, size_t(r.ptr - buf));
    const size_t e = s.find('e');
    int exponent = 0;
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const int significant = int(std::count_if(s.begin(), s.begin() + std::ptrdiff_t(e), digit));
    const int scale = std::max(0, significant - 1 - exponent);
    if (scale > kMax || std::max(significant, exponent + 1) > kMax)
        return std::nullopt;
    return FromDouble(value, scale);
}

int SqlDecimal::Digits() const
{
    return DigitsOf(Magnitude(m_coefficient));
}

bool SqlDecimal::FitsPrecision(int precision) const
{
    // The constructor already guarantees kMax digits. A precision of zero or less looks up 10^0,
    // so only zero fits.
    return precision >= kMax || Magnitude(m_coefficient) < kPow10.v[std::max(precision, 0)];
}

// Raising the scale can throw, since the added zeros count against kMax.
SqlDecimal SqlDecimal::Rescaled(int scale, bool truncate) const
{
    if (scale == m_scale)
        return *this;
    if (scale < 0 || scale > kMax)
        Overflow();
    return Finish(m_coefficient < 0, Rescale({0, Magnitude(m_coefficient)}, m_scale, scale, truncate), scale);
}

// Unlike Rescaled, keeps the scale and puts zeros in the dropped places. places may be negative:
// 1250 at scale 0 rounded to -2 drops two digits, giving 13, then multiplies back to 1300.
SqlDecimal SqlDecimal::Rounded(int places, bool truncate) const
{
    if (places >= m_scale)
        return *this;
    const int drop = m_scale - places;
    // The coefficient has at most kMax digits, so dropping more leaves less than a tenth of a
    // unit: zero, rounded or truncated.
    if (drop > kMax)
        return SqlDecimal(0, m_scale);
    U256 mag = Rescale({0, Magnitude(m_coefficient)}, drop, 0, truncate);
    if (!MulPow10(mag, drop))
        Overflow();
    return Finish(m_coefficient < 0, mag, m_scale);
}

namespace {

// Writes the digits of v ending at end, with the point before the last
// scale digits and a sign; returns where they begin.
char* FormatDecimal(u128 m, int scale, bool negative, char* end)
{
    char* p = end;
    int written = 0;
    auto put64 = [&](uint64_t v, int atLeast) {
        for (int i = 0; v != 0 || i < atLeast; ++i) {
            if (written == scale && scale > 0)
                *--p = '.';
            *--p = char('0' + int(v % 10));
            v /= 10;
            ++written;
        }
    };
    // 19 digits at a time in 64 bits
    constexpr uint64_t kChunk = 10000000000000000000ULL;
    while (m > UINT64_MAX) {
        // A lower chunk needs its full 19 digits, or zeros inside the number would vanish.
        put64(uint64_t(m % kChunk), 19);
        m /= kChunk;
    }
    // The minimum count forces zeros up to one digit before the point: 5 at scale 2 is written as
    // "0.05".
    put64(uint64_t(m), std::max(1, scale + 1 - written));
    if (negative)
        *--p = '-';
    return p;
}

} // namespace

std::string SqlDecimal::ToString() const
{
    char buf[48];
    char* end = buf + sizeof buf;
    return std::string(FormatDecimal(Magnitude(m_coefficient), m_scale, m_coefficient < 0, end), end);
}

double SqlDecimal::ToDouble() const
{
    u128 m = Magnitude(m_coefficient);
    int scale = m_scale;
    if (m <= UINT64_MAX) {
        uint64_t v = uint64_t(m);
        // Trailing zeros of the fraction are removed so that more values reach the fast path: 1.50
        // becomes 15 / 10.
        while (scale > 0 && v % 10 == 0) {
            v /= 10;
            --scale;
        }
        if (v < (uint64_t(1) << 53) && scale <= 22) {
            // both exact, one correctly rounded division
            const double d = double(v) / kPow10d[scale];
            return m_coefficient < 0 ? -d : d;
        }
    }
    // Larger values go through text, where from_chars picks the nearest double; converting and
    // dividing separately could round twice.
    char buf[48];
    char* end = buf + sizeof buf;
    const char* begin = FormatDecimal(m, m_scale, m_coefficient < 0, end);
    double d = 0;
    std::from_chars(begin, end, d);
    return d;
}

std::optional<int64_t> SqlDecimal::ToInt64() const
{
    // Any scale other than 0 gives nullopt, even for a whole value such as 5.0.
    if (m_scale != 0 || m_coefficient > INT64_MAX || m_coefficient < INT64_MIN)
        return std::nullopt;
    return int64_t(m_coefficient);
}

// Works from the types alone. Adding (10,2) and (5,4) gives scale 4 and precision 8 + 4 + 1 = 13;
// dividing (10,2) by (5,1) gives scale 8 and precision 10 - 2 + 1 + 8 = 17.
SqlDecimalType SqlDecimalResultType(char op, SqlDecimalType a, SqlDecimalType b, bool* reduced)
{
    int p = 0, s = 0;
    switch (op) {
    case '+':
    case '-':
        s = std::max(a.scale, b.scale);
        p = std::max(a.precision - a.scale, b.precision - b.scale) + s + 1;
        break;
    case '*':
        p = a.precision + b.precision + 1;
        s = a.scale + b.scale;
        break;
    case '/':
        s = std::max(6, a.scale + b.precision + 1);
        p = a.precision - a.scale + b.scale + s;
        break;
    default: // '%'
        s = std::max(a.scale, b.scale);
        p = std::min(a.precision - a.scale, b.precision - b.scale) + s;
        break;
    }
    bool cut = false;
    if (p > kMax) {
        // keep the integral digits, and at least six decimals where there were as many
        const int integral = p - s;
        // With a scale of six or less nothing is cut, and the integral part gives way instead; a
        // value too large for that is caught later by Finish.
        const int kept = std::max(kMax - integral, std::min(s, 6));
        cut = kept < s;
        s = kept;
        p = kMax;
    }
    if (reduced)
        *reduced = cut;
    return {std::max(p, 1), s};
}

SqlDecimal SqlDecimalDivide(const SqlDecimal& a, const SqlDecimal& b, int scale, bool round)
{
    if (b.IsZero())
        throw SqlDecimalError(SqlDecimalError::DivideByZero);
    // Rounding needs one extra quotient digit. 2 / 3 at scale 6 is computed as 6666666 and rounded
    // to 0.666667; without rounding it stays 0.666666.
    const int wanted = scale + (round ? 1 : 0);
    // The power of ten that puts the integer quotient at the wanted scale: 1.00 / 3 at scale 6
    // needs 6 + 0 - 2 = 4, so 1000000 / 3 = 333333.
    const int k = wanted + b.scale() - a.scale();
    U256 num{0, Magnitude(a.coefficient())};
    const U256 den{0, Magnitude(b.coefficient())};
    U256 q;
    if (k >= 0) {
        if (!MulPow10(num, k))
            Overflow();
        q = Div(num, den);
    } else {
        q = Div(DivPow10(num, -k), den);
    }
    if (round)
        q = Rescale(q, 1, 0, false);
    return Finish(a.IsNegative() != b.IsNegative(), q, scale);
}

// The types fix the result's scale, while alignment uses the scales the values actually carry.
SqlDecimal SqlDecimalCompute(char op, const SqlDecimal& a, SqlDecimalType ta, const SqlDecimal& b, SqlDecimalType tb)
{
    bool reduced = false;
    const SqlDecimalType t = SqlDecimalResultType(op, ta, tb, &reduced);
    switch (op) {
    case '+':
    case '-': {
        const int common = std::max(a.scale(), b.scale());
        U256 x{0, Magnitude(a.coefficient())}, y{0, Magnitude(b.coefficient())};
        x = Rescale(x, a.scale(), common, false);
        y = Rescale(y, b.scale(), common, false);
        const bool xn = a.IsNegative();
        // Subtraction is addition with b's sign flipped. 1.5 - 2.25 aligns to 150 and 225 with
        // opposite signs; the larger magnitude lends its sign, giving -0.75.
        const bool yn = (op == '-') != b.IsNegative();
        U256 sum;
        bool negative;
        if (xn == yn) {
            bool carry;
            sum = Add(x, y, carry);
            if (carry)
                Overflow();
            negative = xn;
        } else if (y < x) {
            sum = Sub(x, y);
            negative = xn;
        } else {
            sum = Sub(y, x);
            negative = yn;
        }
        return Finish(negative, Rescale(sum, common, t.scale, false), t.scale);
    }
    case '*': {
        // The product is exact in 256 bits, so rounding happens once, when it is brought to the
        // result scale.
        const U256 product = Mul(Magnitude(a.coefficient()), Magnitude(b.coefficient()));
        return Finish(a.IsNegative() != b.IsNegative(), Rescale(product, a.scale() + b.scale(), t.scale, false),
                      t.scale);
    }
    // The quotient is rounded only when the type's scale had to be reduced; otherwise it is
    // truncated.
    case '/': return SqlDecimalDivide(a, b, t.scale, reduced);
    default: {
        if (b.IsZero())
            throw SqlDecimalError(SqlDecimalError::DivideByZero);
        const int common = std::max(a.scale(), b.scale());
        const U256 x = Rescale({0, Magnitude(a.coefficient())}, a.scale(), common, false);
        const U256 y = Rescale({0, Magnitude(b.coefficient())}, b.scale(), common, false);
        U256 rem;
        DivMod(x, y, rem);
        // The remainder takes the dividend's sign: -7 % 3 is -1. With decimals, 5.5 % 2 becomes 55
        // % 20 = 15 at scale 1, or 1.5.
        return Finish(a.IsNegative(), Rescale(rem, common, t.scale, false), t.scale);
    }
    }
}
