/*
 * Moves dates between three forms: SqlStamp fields, the fixed-width ISO text kept in the database,
 * and TDateTime. Parsers try the strictest form first and fall back to looser ones:
 * ParseDateLiteral goes through ParseIsoStamp, which starts with ParseStoredStamp. They write to
 * the caller's stamp only on success, so a failed parse leaves it untouched. On the way back,
 * DateTimeToIso decodes, rounds to the DATETIME tick and formats. The process's default format is
 * the one piece of shared mutable state, guarded by a mutex, with its derived order also kept in
 * an atomic.
 */
#include "platform/db/sqlite/SqlDates.h"

#include <QDate>
#include <QMutex>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Guards g_format. g_order is atomic, so SqlDateOrder can read it without taking the lock.
QMutex g_formatMutex;
QString g_format = QStringLiteral("mm/dd/yyyy");
std::atomic<int> g_order{int(DateOrder::MDY)};

// Only the first position of each letter counts: "dd/mm/yyyy" has d before m and gives DMY,
// "yyyy-mm-dd" starts with y and gives YMD. A text lacking d or m, and not led by y, falls through
// to MDY.
DateOrder OrderOf(const QString& format)
{
    const QString f = format.toLower();
    const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'm'), y = f.indexOf(u'y');
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m))
        return DateOrder::YMD;
    if (d >= 0 && m >= 0 && d < m)
        return DateOrder::DMY;
    return DateOrder::MDY;
}

// The number of digits typed decides, not the value: "49" becomes 2049, "50" becomes 1950, while
// "0049" stays year 49.
int ExpandYear(int year, int digits)
{
    if (digits <= 2)
        return year <= 49 ? 2000 + year : 1900 + year;
    return year;
}

// Reads "hh:nn[:ss[.zzz|:zzz]] [AM|PM]" from position i.
bool ParseTime(const QString& s, qsizetype i, SqlStamp& out)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:[.:](\d{1,9}))?)?\s*([AaPp][Mm])?\s*$)"));
    const auto m = re.match(QStringView(s).mid(i));
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int sec = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    int ms = 0;
    if (!m.captured(4).isEmpty()) {
        // The fraction is cut or zero-padded on the right to three digits: ".5" gives 500 ms and
        // ".1239" gives 123, without rounding.
        QString frac = m.captured(4).left(3);
        while (frac.size() < 3)
            frac += u'0';
        ms = frac.toInt();
    }
    const QString ampm = m.captured(5).toUpper();
    if (!ampm.isEmpty()) {
        // With AM or PM the hour must be on the 12-hour clock, so "13:00 PM" fails. 12 AM becomes
        // 0 and 12 PM stays 12.
        if (h < 1 || h > 12)
            return false;
        if (ampm == QLatin1String("PM") && h < 12)
            h += 12;
        if (ampm == QLatin1String("AM") && h == 12)
            h = 0;
    }
    if (h > 23 || mi > 59 || sec > 59)
        return false;
    // Only the time fields are written, and only once all are in range; the date already in out
    // survives.
    out.hour = h;
    out.minute = mi;
    out.second = sec;
    out.msec = ms;
    return true;
}

} // namespace

bool SqlStamp::IsValid() const
{
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day) && hour >= 0 && hour < 24 &&
           minute >= 0 && minute < 60 && second >= 0 && second < 60 && msec >= 0 && msec < 1000;
}

qint64 SqlStamp::DayNumber() const
{
    return QDate(year, month, day).toJulianDay();
}

// Accepts milliseconds outside one day and carries them into the date.
SqlStamp SqlStamp::FromDayNumber(qint64 julianDay, qint64 msecOfDay)
{
    // Rounds towards minus infinity, since plain division would leave a negative time: -1 ms gives
    // -1 day and 86399999 ms, the last millisecond of the day before.
    const qint64 extraDays = msecOfDay >= 0 ? msecOfDay / 86400000 : -((-msecOfDay + 86399999) / 86400000);
    msecOfDay -= extraDays * 86400000;
    const QDate d = QDate::fromJulianDay(julianDay + extraDays);
    SqlStamp s;
    s.year = d.year();
    s.month = d.month();
    s.day = d.day();
    s.msec = int(msecOfDay % 1000);
    s.second = int(msecOfDay / 1000 % 60);
    s.minute = int(msecOfDay / 60000 % 60);
    s.hour = int(msecOfDay / 3600000);
    return s;
}

void SetSqlDateFormat(const QString& format)
{
    QMutexLocker lock(&g_formatMutex);
    g_format = format.trimmed().isEmpty() ? QStringLiteral("mm/dd/yyyy") : format.trimmed();
    // Set under the same lock as the text, so two concurrent setters can't leave the order of one
    // beside the format of the other.
    g_order = int(OrderOf(g_format));
}

QString SqlDateFormat()
{
    QMutexLocker lock(&g_formatMutex);
    return g_format;
}

DateOrder SqlDateOrder()
{
    return DateOrder(g_order.load());
}

QString StampToIso(const SqlStamp& s)
{
    // A valid stamp takes 23 characters; the zero padding is what makes the text sort by date.
    char buf[32];
    snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", s.year, s.month, s.day, s.hour, s.minute,
             s.second, s.msec);
    return QString::fromLatin1(buf);
}

// The stored form "yyyy-mm-dd hh:nn:ss.zzz", read without a pattern.
bool ParseStoredStamp(const QString& s, SqlStamp& out)
{
    // The length is checked first because the separators and digits below are read at fixed
    // positions.
    if (s.size() != 23)
        return false;
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    auto num = [&](int at, int len, int& v) {
        v = 0;
        for (int k = 0; k < len; ++k) {
            const char16_t c = p[at + k];
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c - u'0');
        }
        return true;
    };
    if (p[4] != u'-' || p[7] != u'-' || p[10] != u' ' || p[13] != u':' || p[16] != u':' || p[19] != u'.')
        return false;
    SqlStamp r;
    if (!num(0, 4, r.year) || !num(5, 2, r.month) || !num(8, 2, r.day) || !num(11, 2, r.hour) ||
        !num(14, 2, r.minute) || !num(17, 2, r.second) || !num(20, 3, r.msec) || !r.IsValid())
        return false;
    out = r;
    return true;
}

bool ParseIsoStamp(const QString& text, SqlStamp& out)
{
    if (ParseStoredStamp(text, out))
        return true;
    const QString s = text.trimmed();
    // Ten characters are the shortest date accepted, which also keeps the index reads in bounds.
    // Month and day need two digits here; "2024-1-5" is left to the looser pattern in
    // ParseDateLiteral.
    if (s.size() < 10 || !s[0].isDigit() || s[4] != u'-' || s[7] != u'-')
        return false;
    SqlStamp r;
    bool ok1, ok2, ok3;
    r.year = QStringView(s).mid(0, 4).toInt(&ok1);
    r.month = QStringView(s).mid(5, 2).toInt(&ok2);
    r.day = QStringView(s).mid(8, 2).toInt(&ok3);
    if (!ok1 || !ok2 || !ok3)
        return false;
    if (s.size() > 10) {
        if (s[10] != u' ' && s[10] != u'T')
            return false;
        if (!ParseTime(s, 11, r))
            return false;
    }
    if (!r.IsValid())
        return false;
    out = r;
    return true;
}

// The ISO and compact forms come first because they ignore order; only the separated form below
// depends on it.
bool ParseDateLiteral(const QString& text, DateOrder order, SqlStamp& out)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    if (ParseIsoStamp(s, out))
        return true;
    SqlStamp r;
    // yyyymmdd, unambiguous whatever the format
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(?:\s+(.*))?$)"));
    auto m = compact.match(s);
    if (m.hasMatch()) {
        r.year = m.captured(1).toInt();
        r.month = m.captured(2).toInt();
        r.day = m.captured(3).toInt();
        if (!m.captured(4).isEmpty() && !ParseTime(m.captured(4), 0, r))
            return false;
        if (!r.IsValid())
            return false;
        out = r;
        return true;
    }
    // The back-reference \2 demands the same separator twice, so "1/2-2024" doesn't match.
    static const QRegularExpression dated(
        QStringLiteral(R"(^(\d{1,4})\s*([/.\-])\s*(\d{1,2})\s*\2\s*(\d{1,4})(?:(?:\s+|T)(.*))?$)"));
    m = dated.match(s);
    if (m.hasMatch()) {
        const QString a = m.captured(1), b = m.captured(3), c = m.captured(4);
        // A first part of three or four digits can only be a year and overrides the order.
        // Otherwise "3/4/2024" is 4 March under MDY and 3 April under DMY.
        DateOrder o = a.size() >= 3 ? DateOrder::YMD : order;
        if (o == DateOrder::YMD) {
            r.year = ExpandYear(a.toInt(), int(a.size()));
            r.month = b.toInt();
            r.day = c.toInt();
        } else {
            const int first = a.toInt(), second = b.toInt();
            r.month = o == DateOrder::MDY ? first : second;
            r.day = o == DateOrder::MDY ? second : first;
            r.year = ExpandYear(c.toInt(), int(c.size()));
        }
        if (!m.captured(5).isEmpty() && !ParseTime(m.captured(5), 0, r))
            return false;
        if (!r.IsValid())
            return false;
        out = r;
        return true;
    }
    // a time alone
    SqlStamp t;
    if (ParseTime(s, 0, t)) {
        out = t;
        return true;
    }
    return false;
}

// Before day zero the time of day is subtracted, since TDateTime keeps it as a magnitude beside a
// signed day: 29 December 1899 06:00 is day -1 and 0.25, giving -1.25.
TDateTime StampToDateTime(const SqlStamp& s)
{
    static const qint64 zero = QDate(1899, 12, 30).toJulianDay();
    const qint64 days = s.DayNumber() - zero;
    const double t = double(s.MSecOfDay()) / MSecsPerDay;
    return days >= 0 ? double(days) + t : double(days) - t;
}

// Works on the bytes directly, without building a QString or a QDate. Its range checks must stay
// in step with SqlStamp::IsValid, or the two routes would accept different texts.
bool StoredTextToDateTime(const char* text, qsizetype size, TDateTime& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (size != 23 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':' || p[19] != '.')
        return false;
    // A byte below '0' wraps to a huge unsigned value, so the single maximum test below rejects
    // characters on either side of the digits.
    auto digit = [p](int at) { return unsigned(p[at]) - unsigned('0'); };
    const unsigned y1 = digit(0), y2 = digit(1), y3 = digit(2), y4 = digit(3), mo1 = digit(5), mo2 = digit(6),
                   d1 = digit(8), d2 = digit(9), h1 = digit(11), h2 = digit(12), mi1 = digit(14), mi2 = digit(15),
                   s1 = digit(17), s2 = digit(18), z1 = digit(20), z2 = digit(21), z3 = digit(22);
    if (std::max({y1, y2, y3, y4, mo1, mo2, d1, d2, h1, h2, mi1, mi2, s1, s2, z1, z2, z3}) > 9)
        return false;
    const unsigned year = ((y1 * 10 + y2) * 10 + y3) * 10 + y4, month = mo1 * 10 + mo2, day = d1 * 10 + d2;
    const unsigned hour = h1 * 10 + h2, minute = mi1 * 10 + mi2, second = s1 * 10 + s2;
    const unsigned msec = (z1 * 10 + z2) * 10 + z3;
    // Month 0 wraps in the unsigned subtraction and fails the same test as month 13. This must
    // precede the table lookups by month - 1.
    if (year == 0 || month - 1 > 11 || day == 0 || hour > 23 || minute > 59 || second > 59)
        return false;
    static constexpr unsigned kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static constexpr unsigned kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kLength[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // days from 1 January of year 1 (day 1); 30 December 1899, day 0 of TDateTime, is day 693594
    const unsigned y = year - 1;
    const qint64 number =
        qint64(y) * 365 + y / 4 - y / 100 + y / 400 + kBefore[month - 1] + (month > 2 && leap ? 1 : 0) + day;
    const qint64 days = number - 693594;
    const double t = double(((hour * 60LL + minute) * 60 + second) * 1000 + msec) / MSecsPerDay;
    out = days >= 0 ? double(days) + t : double(days) - t;
    return true;
}

SqlStamp DateTimeToStamp(TDateTime dt)
{
    int y, mo, d, h, mi, se, ms;
    DecodeDateTime(dt, y, mo, d, h, mi, se, ms);
    SqlStamp s;
    s.year = y;
    s.month = mo;
    s.day = d;
    s.hour = h;
    s.minute = mi;
    s.second = se;
    s.msec = ms;
    return s;
}

SqlStamp RoundToDatetime(const SqlStamp& s)
{
    // Nearest tick in integers, then back to milliseconds: 5 ms gives 20 / 10 = 2 ticks and 21 / 3
    // = 7 ms; 999 ms gives 300 ticks and 1000 ms.
    const qint64 ticks = (s.MSecOfDay() * 3 + 5) / 10;
    const qint64 msec = (ticks * 10 + 1) / 3;
    if (msec == s.MSecOfDay())
        return s;
    // Goes through FromDayNumber because rounding can reach 86400000 ms: 23:59:59.999 becomes
    // midnight of the next day.
    return SqlStamp::FromDayNumber(s.DayNumber(), msec);
}

QString DateTimeToIso(TDateTime dt)
{
    return StampToIso(RoundToDatetime(DateTimeToStamp(dt)));
}

QString DateConversionError()
{
    return QStringLiteral("Error de conversión al convertir una cadena de caracteres en fecha y/u hora.");
}
