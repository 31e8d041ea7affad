/*
 * Converts integers and doubles to text and back, and applies format patterns to doubles. Integer
 * parsing runs through one routine that takes the width in bits; the Try functions report failure
 * as false, and the throwing and defaulting variants are built on them. Output of doubles goes
 * through a decimal form of at most 15 significant digits, which is rounded as text and then laid
 * out by FloatToStr or by a pattern section. Separators come from the settings passed in, so the
 * process locale plays no part.
 */
#include "platform/rtl/NumConv.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Integers

QString IntToStr(int value)
{
    return QString::number(value);
}

// long is a type of its own beside int and qint64, so without this overload a call with a long
// would be ambiguous.
QString IntToStr(long value)
{
    return QString::number(value);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

namespace {

// Integer text of the given width in bits. Hexadecimal may use the full
// unsigned range and wraps to negative ("$FFFFFFFF" is -1), decimal may not.
bool parseInteger(const QString& s, int bits, qint64& result)
{
    // The result is written on success alone, so a caller's variable keeps its value when the text
    // is rejected.
    qsizetype i = 0;
    const qsizetype len = s.size();
    while (i < len && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < len && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < len && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < len && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Shifting a 64-bit value by 64 is undefined in C++, so the full width takes its limit from
    // numeric_limits.
    const quint64 hexLimit = bits == 64 ? std::numeric_limits<quint64>::max()
                                        : (quint64(1) << bits) - 1;
    // The negative side reaches one further: with 32 bits the limit is 2147483647, or 2147483648
    // after a minus sign.
    const quint64 decLimit = (quint64(1) << (bits - 1)) - (negative ? 0 : 1);
    const quint64 limit = hex ? hexLimit : decLimit;
    const unsigned base = hex ? 16 : 10;
    quint64 value = 0;
    const qsizetype start = i;
    for (; i < len; ++i) {
        const char16_t c = s[i].unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        // Trailing blanks end here too: leading ones are skipped, but "12 " is rejected.
        if (digit < 0)
            return false;
        // Tests before multiplying, so value itself cannot overflow. With the limit 2147483647 and
        // 214748364 read so far, a digit 7 gives (2147483647 - 7) / 10 = 214748364 and passes,
        // while an 8 gives 214748363 and fails.
        if (value > (limit - unsigned(digit)) / base)
            return false;
        value = value * base + unsigned(digit);
    }
    // No digit was read, as in an empty text, "-" or "$".
    if (i == start)
        return false;
    qint64 signedValue = 0;
    // For 32 bits "$FFFFFFFF" is 4294967295 - 4294967296 = -1, and "$7FFFFFFF" stays positive.
    if (hex && bits < 64 && value > (quint64(1) << (bits - 1)) - 1)
        signedValue = qint64(value) - (qint64(1) << bits); // wraps, as the platform's hex does
    else
        signedValue = qint64(value); // two's complement for 64-bit hex
    // Negates in unsigned arithmetic, because the lowest 64-bit value has no positive counterpart
    // and negating it as signed would be undefined.
    result = negative ? qint64(0 - quint64(signedValue)) : signedValue;
    return true;
}

// The text carries a %1 that receives the rejected input. Since this never returns, the callers go
// on to their return statement only with a converted value.
[[noreturn]] void raiseConvert(const char* text, const QString& s)
{
    throw EConvertError(QString::fromLatin1(text).arg(s));
}

} // namespace

bool TryStrToInt(const QString& s, int& value)
{
    qint64 v = 0;
    if (!parseInteger(s, 32, v))
        return false;
    value = int(v);
    return true;
}

bool TryStrToInt64(const QString& s, qint64& value)
{
    return parseInteger(s, 64, value);
}

int StrToInt(const QString& s)
{
    int value = 0;
    if (!TryStrToInt(s, value))
        raiseConvert("'%1' is not a valid integer value", s);
    return value;
}

qint64 StrToInt64(const QString& s)
{
    qint64 value = 0;
    if (!TryStrToInt64(s, value))
        raiseConvert("'%1' is not a valid integer value", s);
    return value;
}

int StrToIntDef(const QString& s, int defaultValue)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : defaultValue;
}

qint64 StrToInt64Def(const QString& s, qint64 defaultValue)
{
    qint64 value = 0;
    return TryStrToInt64(s, value) ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// Decimal digits of a double

namespace {

// value = 0.digits x 10^point; no leading or trailing zeros; empty is zero.
struct Decimal {
    QString digits;
    int point = 0;
};

// Resetting the point gives zero a single form, so the callers can test for zero by looking at
// empty digits.
void trimZeros(Decimal& d)
{
    qsizetype n = d.digits.size();
    while (n > 0 && d.digits[n - 1] == u'0')
        --n;
    d.digits.truncate(n);
    if (d.digits.isEmpty())
        d.point = 0;
}

// The 15 significant digits the platform works with.
Decimal toDecimal(double absValue)
{
    Decimal d;
    if (absValue == 0)
        return d;
    // One digit before the point and 14 after it make 15. 1234.5 becomes "1.23450000000000e+03",
    // which leaves the digits "12345" and the point 4 after trimming.
    const QString e = QString::number(absValue, 'e', 14); // d.ddddddddddddddde+XX, C locale
    const qsizetype ePos = e.indexOf(u'e');
    d.digits = e.left(ePos).remove(u'.');
    // The exponent belongs to the form d.ddd, while Decimal reads its digits as 0.dddd, hence one
    // more.
    d.point = e.mid(ePos + 1).toInt() + 1;
    trimZeros(d);
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero.
void roundDigits(Decimal& d, qsizetype keep)
{
    // Rounding works on the decimal digits, not on the binary value. 1.005 is held in binary as
    // slightly less, but its 15 digits trim to "1005", so keeping 3 of them gives 1.01.
    if (keep >= d.digits.size())
        return;
    // The first digit lies more than one place below the last kept one, so the value cannot round
    // up: 0.004 at one decimal has keep = -2 + 1 = -1 and becomes zero.
    if (keep < 0) {
        d = Decimal();
        return;
    }
    const bool up = d.digits[keep] >= u'5';
    d.digits.truncate(keep);
    if (up) {
        // Carries through the nines. 9.99 at one decimal keeps "99", which turns into "00", gets a
        // 1 in front and moves the point from 1 to 2, giving 10. With keep at 0 the loop is
        // skipped and the same branch turns 0.7 into 1.
        qsizetype i = keep - 1;
        while (i >= 0 && d.digits[i] == u'9') {
            d.digits[i] = u'0';
            --i;
        }
        if (i < 0) {
            d.digits.prepend(u'1');
            ++d.point;
        } else {
            d.digits[i] = QChar(d.digits[i].unicode() + 1);
        }
    }
    trimZeros(d);
}

} // namespace

// ---------------------------------------------------------------------------
// Floating point

QString FloatToStr(double value, const TFormatSettings& fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The sign is taken from value later on, after zero has returned, so negative zero gives "0".
    const Decimal d = toDecimal(std::fabs(value));
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out = value < 0 ? QStringLiteral("-") : QString();
    const qsizetype n = d.digits.size();
    // Plain notation covers points from -4 to 15: 0.00001 is written out, while 0.000001 becomes
    // "1E-6" and 1E15 keeps its exponent.
    if (d.point > 15 || d.point < -4) {
        out += d.digits[0];
        if (n > 1)
            out += fs.DecimalSeparator + d.digits.mid(1);
        const int exponent = d.point - 1;
        out += u'E';
        out += QString::number(exponent);
    } else if (d.point <= 0) {
        out += u'0';
        out += fs.DecimalSeparator;
        out += QString(-d.point, u'0') + d.digits;
    } else {
        // Trimmed zeros before the point have to come back: 1200 is stored as "12" with point 4
        // and is padded to "1200".
        out += d.digits.left(d.point).leftJustified(d.point, u'0');
        if (n > d.point)
            out += fs.DecimalSeparator + d.digits.mid(d.point);
    }
    return out;
}

// Copies the accepted characters into a second text with "." as the separator and converts that
// one. The value is assigned on success alone.
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& fs)
{
    const qsizetype len = s.size();
    qsizetype i = 0;
    auto isDigit = [&](qsizetype p) { return p < len && s[p] >= u'0' && s[p] <= u'9'; };
    while (i < len && s[i] == u' ')
        ++i;
    QString text;
    if (i < len && (s[i] == u'-' || s[i] == u'+'))
        text += s[i++];
    int digits = 0;
    for (; isDigit(i); ++i, ++digits)
        text += s[i];
    if (i < len && s[i] == fs.DecimalSeparator) {
        text += u'.';
        for (++i; isDigit(i); ++i, ++digits)
            text += s[i];
    }
    // Digits on either side of the separator count, so ",5" has enough of them, but a lone
    // separator or sign does not.
    if (digits == 0)
        return false;
    if (i < len && (s[i] == u'e' || s[i] == u'E')) {
        text += u'e';
        ++i;
        if (i < len && (s[i] == u'-' || s[i] == u'+'))
            text += s[i++];
        // Once an E is read, at least one exponent digit must follow, so "1E" and "1E+" fail.
        if (!isDigit(i))
            return false;
        for (; isDigit(i); ++i)
            text += s[i];
    }
    while (i < len && s[i] == u' ')
        ++i;
    // Whatever stopped the scan makes the text invalid. Under the Spanish settings "1.234" stops
    // at the thousands separator and is rejected rather than read as 1.
    if (i != len)
        return false;
    bool ok = false;
    const double v = text.toDouble(&ok); // C locale, whatever the process locale is
    // Rejects numbers beyond the range of a double, such as "1E999".
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

double StrToFloat(const QString& s, const TFormatSettings& fs)
{
    double value = 0;
    if (!TryStrToFloat(s, value, fs))
        raiseConvert("'%1' is not a valid floating point value", s);
    return value;
}

double StrToFloatDef(const QString& s, double defaultValue, const TFormatSettings& fs)
{
    double value = 0;
    return TryStrToFloat(s, value, fs) ? value : defaultValue;
}

// ---------------------------------------------------------------------------
// FormatFloat

namespace {

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// Index just past the quoted text that starts at `open`.
qsizetype skipQuoted(const QString& f, qsizetype open)
{
    // The closing quote must be the same character as the opening one, so "it's" in double quotes
    // is one piece. An unclosed quote runs to the end of the pattern.
    const qsizetype close = f.indexOf(f[open], open + 1);
    return close < 0 ? f.size() : close + 1;
}

// An E starts an exponent only with a sign right after it; otherwise it is printed like other
// literal text.
bool exponentAt(const QString& f, qsizetype i)
{
    return (f[i] == u'E' || f[i] == u'e') && i + 1 < f.size()
        && (f[i + 1] == u'+' || f[i + 1] == u'-');
}

// Semicolons within quotes do not split. The result has at least one entry, even for an empty
// pattern, so the first section can be read without a check.
QStringList splitSections(const QString& f)
{
    QStringList sections;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < f.size()) {
        if (isQuote(f[i])) {
            i = skipQuoted(f, i);
        } else if (f[i] == u';') {
            sections << f.mid(start, i - start);
            start = ++i;
        } else {
            ++i;
        }
    }
    sections << f.mid(start);
    return sections;
}

struct SectionLayout {
    int intPlaces = 0;  // placeholders before the decimal point
    int fracPlaces = 0; // placeholders after it
    int minInt = 0;     // integer digits always shown (from the first "0")
    int minFrac = 0;    // decimals always shown (up to the last "0")
    bool grouping = false;
    bool scientific = false;
};

// Placeholders are numbered from left to right across the point. In "#,##0.00" the integer places
// are 0 to 3, the first "0" is number 3 and the last is number 5, so minInt is 4 - 3 = 1 and
// minFrac is 5 + 1 - 4 = 2.
SectionLayout layoutOf(const QString& f)
{
    SectionLayout l;
    bool point = false;
    int firstZero = -1;
    int lastZero = -1;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (isQuote(c)) {
            i = skipQuoted(f, i);
            continue;
        }
        if (c == u'0' || c == u'#') {
            const int index = l.intPlaces + l.fracPlaces;
            if (c == u'0') {
                if (firstZero < 0)
                    firstZero = index;
                lastZero = index;
            }
            ++(point ? l.fracPlaces : l.intPlaces);
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            if (!point)
                l.grouping = true;
        } else if (!l.scientific && exponentAt(f, i)) {
            l.scientific = true;
            // Skips the zeros of the exponent, which would otherwise be counted as decimal places.
            i += 2;
            while (i < f.size() && f[i] == u'0')
                ++i;
            continue;
        }
        ++i;
    }
    // When the first "0" stands after the point the difference is zero or less and no integer
    // digit is forced: "#.00" shows 0.5 without a leading zero.
    if (firstZero >= 0)
        l.minInt = std::max(0, l.intPlaces - firstZero);
    if (lastZero >= 0)
        l.minFrac = std::max(0, lastZero + 1 - l.intPlaces);
    return l;
}

// One section applied to a non-negative value; roundedToZero tells whether
// the value rounded to zero under this section's decimals.
QString renderSection(const QString& f, double absValue, bool minus, const TFormatSettings& fs,
                      bool& roundedToZero)
{
    const SectionLayout l = layoutOf(f);
    Decimal d = toDecimal(absValue);
    QString intDigits;
    QString fracDigits;
    int exponent = 0;
    if (l.scientific) {
        // The significant digits equal the number of placeholders, and at least one is kept. For
        // 12345 and "0.00E+00" three remain, "123", and the exponent is 5 - 1 = 4, giving
        // 1.23E+04.
        const int total = std::max(1, l.intPlaces + l.fracPlaces);
        roundDigits(d, total);
        if (!d.digits.isEmpty()) {
            exponent = d.point - l.intPlaces;
            const QString all = d.digits.leftJustified(total, u'0');
            intDigits = all.left(l.intPlaces);
            fracDigits = all.mid(l.intPlaces);
        }
    } else {
        // The point counts the digits before the separator, so 1234.567 with two decimals keeps 4
        // + 2 = 6 digits, "123457". Rounding may move the point, so it is read again below.
        roundDigits(d, qsizetype(d.point) + l.fracPlaces);
        if (!d.digits.isEmpty()) {
            if (d.point > 0) {
                intDigits = d.digits.left(d.point).leftJustified(d.point, u'0');
                fracDigits = d.digits.mid(d.point);
            } else {
                fracDigits = QString(-d.point, u'0') + d.digits;
            }
        }
    }
    // A value that vanishes in rounding loses its minus sign, so -0.001 under "0.00" does not
    // print as "-0.00".
    roundedToZero = d.digits.isEmpty();
    if (roundedToZero)
        minus = false;
    // In scientific layout the digits were padded up to the number of placeholders. Dropping the
    // zeros first and padding to minFrac afterwards lets "#" places stay empty while "0" places
    // are filled.
    while (fracDigits.endsWith(u'0'))
        fracDigits.chop(1);
    if (intDigits.size() < l.minInt)
        intDigits = intDigits.rightJustified(l.minInt, u'0');
    if (fracDigits.size() < l.minFrac)
        fracDigits = fracDigits.leftJustified(l.minFrac, u'0');

    QString out = minus ? QStringLiteral("-") : QString();
    const int n = int(intDigits.size());
    // Integer digits by place value (0 = units), with the group separator
    // after every third place.
    auto putIntDigits = [&](int from, int to) {
        // Places beyond the available digits are skipped, not filled with blanks. The separator
        // follows places 3, 6 and so on, and never the units.
        for (int place = from; place >= to; --place) {
            if (place >= n)
                continue;
            out += intDigits[n - 1 - place];
            if (l.grouping && place > 0 && place % 3 == 0)
                out += fs.ThousandSeparator;
        }
    };
    int intPos = 0;
    int fracPos = 0;
    bool point = false;
    bool exponentDone = false;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (isQuote(c)) {
            const qsizetype close = f.indexOf(c, i + 1);
            const qsizetype textEnd = close < 0 ? f.size() : close;
            out += QStringView(f).mid(i + 1, textEnd - i - 1);
            i = close < 0 ? f.size() : close + 1;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (!point) {
                // For 1234567 under "#,##0" the first placeholder stands for place 3 but prints
                // places 6 down to 3, "1.234." with Spanish separators, and the other three print
                // "567". As digits go out one placeholder at a time, literals may stand between
                // them: "00-00" shows 1234 as "12-34".
                const int place = l.intPlaces - 1 - intPos;
                // The first placeholder also takes the digits no placeholder has room for.
                putIntDigits(intPos == 0 ? std::max(n - 1, place) : place, place);
                ++intPos;
            } else if (fracPos < fracDigits.size()) {
                out += fracDigits[fracPos++];
            }
        } else if (c == u'.') {
            if (!point) {
                point = true;
                // Without an integer placeholder the integer digits would be lost, so ".00" prints
                // them all when it reaches the point.
                if (l.intPlaces == 0)
                    putIntDigits(n - 1, 0);
                // With no decimals left the separator is dropped too: "0.###" shows 2 as "2".
                if (!fracDigits.isEmpty())
                    out += fs.DecimalSeparator;
            }
        } else if (c == u',') {
            // grouping flag only
        } else if (l.scientific && !exponentDone && exponentAt(f, i)) {
            exponentDone = true;
            out += c;
            // A negative exponent shows its sign under both "E+" and "E-", a positive one only
            // under "E+". The zeros that follow set the minimum width.
            if (exponent < 0)
                out += u'-';
            else if (f[i + 1] == u'+')
                out += u'+';
            i += 2;
            int width = 0;
            while (i < f.size() && f[i] == u'0') {
                ++width;
                ++i;
            }
            out += QString::number(std::abs(exponent)).rightJustified(width, u'0');
            continue;
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs)
{
    // These values go out in general format and the pattern is ignored, its literal text included.
    if (format.isEmpty() || !std::isfinite(value) || std::fabs(value) >= 1e18)
        return FloatToStr(value, fs);
    const QStringList sections = splitSections(format);
    // A missing or empty section falls back to the first; a negative value
    // shown through the first section keeps its minus sign.
    auto pick = [&](int index, bool& minus) -> const QString& {
        // Under "0.00" alone -5 gives "-5.00". Under "0.00;(0.00)" it gives "(5.00)", since a
        // section of its own has to show the sign itself.
        minus = false;
        if (index < sections.size() && !sections[index].isEmpty())
            return sections[index];
        minus = index == 1;
        return sections[0];
    };
    const int index = value > 0 ? 0 : (value < 0 ? 1 : 2);
    bool minus = false;
    bool zero = false;
    const QString& section = pick(index, minus);
    QString out = renderSection(section, std::fabs(value), minus, fs, zero);
    // The first pass is needed to learn that the value rounds to zero, as this depends on the
    // decimals of its section. Then -0.001 under "0.00;(0.00)" is redone with the zero section,
    // here the first one, and prints "0.00" instead of "(0.00)".
    if (zero && index != 2)
        out = renderSection(pick(2, minus), 0.0, false, fs, zero);
    return out;
}
