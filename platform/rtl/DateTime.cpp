/*
 * Implements day-count dates: composing and splitting them, a replaceable clock and sleep, Qt
 * conversions, and formatting and parsing driven by a TFormatSettings. Splitting goes through
 * splitDateTime, which rounds the whole value to milliseconds first, so date and time parts agree.
 * Formatting walks a pattern letter by letter and calls itself for patterns named in the settings.
 * Parsing moves a Scanner cursor over the text; the Try functions report failure by their result,
 * and the throwing and default-value variants are built on them. The clock and sleep replacements
 * are process-wide, and parsing a short year or a date without a year also reads the clock.
 */
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <QTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace {

const qint64 kJulianDayOfZero = QDate(1899, 12, 30).toJulianDay();

// The whole value rounded to the millisecond, so that 23:59:59.9999 shows
// as the next day rather than as 23:59:59.
qint64 roundedMSecs(TDateTime dt)
{
    const double ms = dt * MSecsPerDay;
    // NaN, infinities and huge values count as day 0, midnight. The limit lies below the largest
    // qint64 (about 9.22e18), so llround cannot overflow.
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e18)
        return 0;
    return std::llround(ms);
}

// Day number (towards zero) and time of day, as the value's two parts.
void splitDateTime(TDateTime dt, qint64& days, int& timeMs)
{
    // -1.25 is -108000000 ms: the division truncates to day -1, and the remainder, taken without
    // its sign, is 21600000 ms, or 06:00.
    const qint64 ms = roundedMSecs(dt);
    days = ms / MSecsPerDay;
    timeMs = static_cast<int>((ms < 0 ? -ms : ms) % MSecsPerDay);
}

// Inverse of splitDateTime. On negative days the time moves away from zero, so day -1 with 06:00
// is -1 - 0.25 = -1.25. Day 0 counts as positive.
TDateTime composeDateTime(qint64 days, int timeMs)
{
    const double t = double(timeMs) / MSecsPerDay;
    return days >= 0 ? double(days) + t : double(days) - t;
}

// A local static is built on first use, so a caller may set the clock during static
// initialisation. Access has no lock: set the clock before other threads read it.
TClock& clockSlot()
{
    static TClock clock;
    return clock;
}

} // namespace

// ---------------------------------------------------------------------------
// Encoding and decoding

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// A month outside 1 to 12 gives 0 instead of indexing past the table; IncMonth relies on this for
// results before year 1.
int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// On failure value keeps what it held. The month is checked before its length is looked up. 1
// January 1900 gives 2, two days after day 0.
bool TryEncodeDate(int year, int month, int day, TDateTime& value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1
        || day > DaysInAMonth(year, month))
        return false;
    value = double(QDate(year, month, day).toJulianDay() - kJulianDayOfZero);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return value;
}

// Hour 24 and second 60 are refused, so the result stays below 1. 06:00 is 21600000 / 86400000 =
// 0.25. On failure value is left alone.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0
        || msec >= 1000)
        return false;
    value = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime value = 0;
    if (!TryEncodeTime(hour, min, sec, msec, value))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return value;
}

// The date comes from the rounded value, so a time within half a millisecond of midnight already
// belongs to the next day.
void DecodeDate(TDateTime dt, int& year, int& month, int& day)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    QDate::fromJulianDay(kJulianDayOfZero + days).getDate(&year, &month, &day);
}

// timeMs is never negative, so the fields are valid for dates before day 0 too.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    msec = timeMs % 1000;
    sec = timeMs / 1000 % 60;
    min = timeMs / 60000 % 60;
    hour = timeMs / 3600000;
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec)
{
    DecodeDate(dt, year, month, day);
    DecodeTime(dt, hour, min, sec, msec);
}

// Drops the time towards zero: -1.25 gives -1, not -2.
TDateTime DateOf(TDateTime dt)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    return double(days);
}

TDateTime TimeOf(TDateTime dt)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    return double(timeMs) / MSecsPerDay;
}

// The inner + 7 brings negative remainders into 0 to 6. Day 0 gives 6 + 1 = 7, day 1 gives 7 % 7 +
// 1 = 1 (Sunday), and day -1 gives 12 % 7 + 1 = 6 (Friday).
int DayOfWeek(TDateTime dt)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    // Day 0 (30/12/1899) was a Saturday.
    return int(((days % 7 + 7) % 7 + 6) % 7) + 1;
}

TDateTime IncMonth(TDateTime dt, int months)
{
    int year = 0, month = 0, day = 0;
    DecodeDate(dt, year, month, day);
    // Months are counted from January of year 0, so carries need no loop. 31 January 2023 plus 1
    // is 24277: year 2023, remainder 1, so February, and the day is clipped to 28. A negative
    // count works the same way.
    const qint64 total = qint64(year) * 12 + (month - 1) + months;
    year = int(total / 12);
    month = int(total % 12) + 1;
    day = std::min(day, DaysInAMonth(year, month));
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    // The time of day is put back with the sign rule of the new date. A year outside 1 to 9999
    // raises EConvertError in EncodeDate.
    return composeDateTime(qint64(EncodeDate(year, month, day)), timeMs);
}

// ---------------------------------------------------------------------------
// Clock

void SetClock(TClock clock)
{
    clockSlot() = std::move(clock);
}

namespace {
TSleep& sleepSlot()
{
    static TSleep sleep;
    return sleep;
}
} // namespace

void SetSleep(TSleep sleep)
{
    sleepSlot() = std::move(sleep);
}

// A replacement receives the number as given, even zero or negative; only the real sleep ignores
// those.
void SleepMs(int milliseconds)
{
    const TSleep& sleep = sleepSlot();
    if (sleep)
        sleep(milliseconds);
    else if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The value of a replaced clock is returned untouched, without rounding.
TDateTime Now()
{
    const TClock& clock = clockSlot();
    if (clock)
        return clock();
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Date and Time each read the clock. Code that needs both from the same instant must call Now once
// and split it, or midnight may fall between the two calls.
TDateTime Date()
{
    return DateOf(Now());
}

TDateTime Time()
{
    return TimeOf(Now());
}

// ---------------------------------------------------------------------------
// Qt conversions

QDateTime DateTimeToQDateTime(TDateTime dt)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    return QDateTime(QDate::fromJulianDay(kJulianDayOfZero + days),
                     QTime::fromMSecsSinceStartOfDay(timeMs));
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    if (!value.isValid())
        return 0;
    // Uses the date and time fields as they stand in the value, whatever its time zone.
    return composeDateTime(value.date().toJulianDay() - kJulianDayOfZero,
                           value.time().msecsSinceStartOfDay());
}

QDate DateTimeToQDate(TDateTime dt)
{
    qint64 days = 0;
    int timeMs = 0;
    splitDateTime(dt, days, timeMs);
    return QDate::fromJulianDay(kJulianDayOfZero + days);
}

TDateTime QDateToDateTime(const QDate& value)
{
    return value.isValid() ? double(value.toJulianDay() - kJulianDayOfZero) : 0.0;
}

// ---------------------------------------------------------------------------
// Formatting

namespace {

// Meant for one run: m_out only grows, and the decoded fields are kept for the object's life. The
// settings are held by reference and must outlive it.
class DateTimeFormatter {
public:
    DateTimeFormatter(TDateTime dt, const TFormatSettings& fs) : m_dt(dt), m_fs(fs) {}

    QString run(const QString& format)
    {
        append(format.isEmpty() ? QStringLiteral("c") : format, 0);
        return m_out;
    }

private:
    static bool startsWithNoCase(const QString& s, qsizetype pos, QLatin1StringView word)
    {
        // mid stops at the end of the text, so a remainder shorter than the word simply compares
        // unequal.
        return QStringView(s).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0;
    }

    // Decodes on the first letter that needs it. Nested patterns use the same fields, so each
    // value is split at most once for the date and once for the time.
    void decodeDate()
    {
        if (!m_dateDecoded) {
            DecodeDate(m_dt, m_year, m_month, m_day);
            m_dateDecoded = true;
        }
    }

    void decodeTime()
    {
        if (!m_timeDecoded) {
            DecodeTime(m_dt, m_hour, m_min, m_sec, m_msec);
            m_timeDecoded = true;
        }
    }

    // Pads with zeros but never cuts: 7 with two digits is "07", 12 with one digit is "12".
    void number(int value, int digits)
    {
        m_out += QString::number(value).rightJustified(digits, u'0');
    }

    // True when an am/pm marker follows the hour (before the next hour
    // letter), which switches that hour to the 12-hour clock.
    static bool ampmFollows(const QString& f, qsizetype pos)
    {
        // While quote is set, everything up to the matching quote is skipped, so an h or an a
        // inside a literal does not count. The first unquoted a decides, marker or not.
        QChar quote;
        for (; pos < f.size(); ++pos) {
            const QChar c = f[pos];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'\'' || c == u'"')
                quote = c;
            else if (c == u'h' || c == u'H')
                return false;
            else if (c == u'a' || c == u'A')
                return startsWithNoCase(f, pos, QLatin1StringView("am/pm"))
                    || startsWithNoCase(f, pos, QLatin1StringView("a/p"))
                    || startsWithNoCase(f, pos, QLatin1StringView("ampm"));
        }
        return false;
    }

    void append(const QString& f, int level)
    {
        // Nested formats (c, ddddd, t...) go two levels deep at most, so a
        // settings format that names itself cannot loop.
        if (level >= 2)
            return;
        // Local to this level: once set it holds for later hours of the same pattern, but does not
        // carry into or out of a nested one.
        bool use12Hour = false;
        QChar lastToken = u' ';
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar starter = f[i++];
            QChar token = starter.toUpper();
            const bool letter = token >= u'A' && token <= u'Z';
            int count = 1;
            // The run compares with the letter as written, so "Mm" is two tokens while "MM" is
            // one.
            while (letter && i < f.size() && f[i] == starter) {
                ++i;
                ++count;
            }
            if (letter) {
                // "m" right after an hour is minutes; "mmm" stays a month name.
                if (token == u'M' && lastToken == u'H' && count <= 2)
                    token = u'N';
                // Only letters are remembered, so the colon in "hh:mm" does not hide the hour. The
                // changed letter is stored, so in "hh:mm:mm" the second "mm" is a month again.
                lastToken = token;
            }
            switch (token.unicode()) {
            case u'Y':
                decodeDate();
                // One or two letters give 2024 as "24"; three or more give "2024".
                if (count <= 2)
                    number(m_year % 100, 2);
                else
                    number(m_year, 4);
                break;
            case u'M':
                decodeDate();
                if (count <= 2)
                    number(m_month, count);
                else if (count == 3)
                    m_out += m_fs.ShortMonthNames.value(m_month - 1);
                else
                    m_out += m_fs.LongMonthNames.value(m_month - 1);
                break;
            case u'D':
                if (count <= 2) {
                    decodeDate();
                    number(m_day, count);
                } else if (count == 3) {
                    // DayOfWeek counts from 1 and the name lists from 0. Day names need no decoded
                    // date.
                    m_out += m_fs.ShortDayNames.value(DayOfWeek(m_dt) - 1);
                } else if (count == 4) {
                    m_out += m_fs.LongDayNames.value(DayOfWeek(m_dt) - 1);
                } else if (count == 5) {
                    append(m_fs.ShortDateFormat, level + 1);
                } else {
                    append(m_fs.LongDateFormat, level + 1);
                }
                break;
            case u'H': {
                decodeTime();
                // The marker usually comes after the hour, so the pattern must be searched ahead
                // before the hour is written.
                if (ampmFollows(f, i))
                    use12Hour = true;
                int h = m_hour;
                // On the 12-hour clock 0 becomes 12, 12 stays, and 15 becomes 3.
                if (use12Hour)
                    h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
                number(h, std::min(count, 2));
                break;
            }
            case u'N':
                decodeTime();
                number(m_min, std::min(count, 2));
                break;
            case u'S':
                decodeTime();
                number(m_sec, std::min(count, 2));
                break;
            case u'Z':
                decodeTime();
                // The count sets only the padding: 7 ms is "7" with z and "007" with zzz.
                number(m_msec, std::min(count, 3));
                break;
            case u'T':
                append(count == 1 ? m_fs.ShortTimeFormat : m_fs.LongTimeFormat, level + 1);
                break;
            case u'A': {
                decodeTime();
                // The run of a's was taken as one token; look at the text again.
                const qsizetype start = i - count;
                // The longer spellings take their text from the pattern and so keep its upper or
                // lower case; "ampm" uses the strings of the settings.
                if (startsWithNoCase(f, start, QLatin1StringView("am/pm"))) {
                    m_out += f.mid(start + (m_hour >= 12 ? 3 : 0), 2);
                    i = start + 5;
                    use12Hour = true;
                } else if (startsWithNoCase(f, start, QLatin1StringView("a/p"))) {
                    m_out += f.mid(start + (m_hour >= 12 ? 2 : 0), 1);
                    i = start + 3;
                    use12Hour = true;
                } else if (startsWithNoCase(f, start, QLatin1StringView("ampm"))) {
                    m_out += m_hour < 12 ? m_fs.TimeAMString : m_fs.TimePMString;
                    i = start + 4;
                    use12Hour = true;
                } else {
                    m_out += starter;
                    // Only one letter is consumed, so in "aam/pm" the first a is copied and the
                    // marker is found on the next pass.
                    i = start + 1;
                }
                break;
            }
            case u'C':
                append(m_fs.ShortDateFormat, level + 1);
                // The fields must be decoded before the test, as the date pattern may not have
                // touched them. At exact midnight only the date is written.
                decodeTime();
                if (m_hour != 0 || m_min != 0 || m_sec != 0 || m_msec != 0) {
                    m_out += u' ';
                    append(m_fs.LongTimeFormat, level + 1);
                }
                break;
            case u'/':
                if (!m_fs.DateSeparator.isNull())
                    m_out += m_fs.DateSeparator;
                break;
            case u':':
                if (!m_fs.TimeSeparator.isNull())
                    m_out += m_fs.TimeSeparator;
                break;
            case u'\'':
            case u'"': {
                // Only the same kind of quote closes the literal, so the other kind can stand
                // inside it. Without a closing quote the literal runs to the end of the pattern.
                const qsizetype close = f.indexOf(starter, i);
                const qsizetype end = close < 0 ? f.size() : close;
                m_out += QStringView(f).mid(i, end - i);
                i = close < 0 ? f.size() : close + 1;
                break;
            }
            default:
                // Letters without meaning are copied one run at a time.
                m_out += QString(count, starter);
                break;
            }
        }
    }

    TDateTime m_dt;
    const TFormatSettings& m_fs;
    QString m_out;
    bool m_dateDecoded = false;
    bool m_timeDecoded = false;
    int m_year = 0, m_month = 0, m_day = 0;
    int m_hour = 0, m_min = 0, m_sec = 0, m_msec = 0;
};

} // namespace

QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs)
{
    return DateTimeFormatter(dt, fs).run(format);
}

QString DateToStr(TDateTime dt, const TFormatSettings& fs)
{
    return FormatDateTime(fs.ShortDateFormat, dt, fs);
}

QString TimeToStr(TDateTime dt, const TFormatSettings& fs)
{
    return FormatDateTime(fs.LongTimeFormat, dt, fs);
}

QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs)
{
    // The empty pattern stands for "c", which leaves the time out at midnight.
    return FormatDateTime(QString(), dt, fs);
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

enum class DateOrder { MDY, DMY, YMD };

// The first y, m or d in the pattern decides, in either case: "dd/mm/yyyy" is DMY. A pattern with
// none of them is MDY.
DateOrder dateOrderOf(const QString& shortDateFormat)
{
    for (const QChar c : shortDateFormat) {
        switch (c.toUpper().unicode()) {
        case u'Y': return DateOrder::YMD;
        case u'M': return DateOrder::MDY;
        case u'D': return DateOrder::DMY;
        default: break;
        }
    }
    return DateOrder::MDY;
}

// A cursor over the text, held by reference, which must outlive the scanner. A failed number, ch
// or word moves past blanks at most, so another token can be tried at the same place. A failed
// date or time may stop midway, so a fresh attempt needs a new Scanner.
class Scanner {
public:
    explicit Scanner(const QString& s) : m_s(s) {}

    bool atEnd() const { return m_pos >= m_s.size(); }

    void blanks()
    {
        while (m_pos < m_s.size() && m_s[m_pos] == u' ')
            ++m_pos;
    }

    // Up to four digits; the digit count tells a two-digit year.
    bool number(int& value, int& digits)
    {
        blanks();
        qsizetype p = m_pos;
        int n = 0;
        // Stops once n reaches 1000, which keeps it below 10000: "12345" is read as 1234 and the 5
        // is left for the next step to refuse. Leading zeros do not count towards that limit.
        while (p < m_s.size() && m_s[p] >= u'0' && m_s[p] <= u'9' && n < 1000) {
            n = n * 10 + (m_s[p].unicode() - u'0');
            ++p;
        }
        if (p == m_pos)
            return false;
        digits = int(p - m_pos);
        value = n;
        m_pos = p;
        return true;
    }

    bool number(int& value)
    {
        int digits = 0;
        return number(value, digits);
    }

    bool ch(QChar c)
    {
        blanks();
        if (m_pos < m_s.size() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    bool word(const QString& w)
    {
        // An empty word would match everywhere, so an unset am or pm string must never count as
        // found.
        if (w.isEmpty())
            return false;
        blanks();
        if (QStringView(m_s).mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            m_pos += w.size();
            return true;
        }
        return false;
    }

    // Reads two or three numbers divided by the date separator and leaves the cursor after
    // trailing blanks. Text after the date is left to the caller to judge.
    bool date(TDateTime& value, const TFormatSettings& fs)
    {
        const DateOrder order = dateOrderOf(fs.ShortDateFormat);
        int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
        if (!(number(n1, l1) && ch(fs.DateSeparator) && number(n2, l2)))
            return false;
        int y = 0, m = 0, d = 0;
        if (ch(fs.DateSeparator)) {
            if (!number(n3, l3))
                return false;
            // The digits typed, not the value, tell a short year: "24" is expanded, "0024" stays
            // year 24.
            int yearDigits = l3;
            switch (order) {
            case DateOrder::MDY: y = n3; m = n1; d = n2; break;
            case DateOrder::DMY: y = n3; m = n2; d = n1; break;
            case DateOrder::YMD: y = n1; m = n2; d = n3; yearDigits = l1; break;
            }
            if (yearDigits <= 2) {
                int currentYear = 0, cm = 0, cd = 0;
                DecodeDate(Date(), currentYear, cm, cd);
                // In 2024 with a window of 50 the base is 1974, so 80 becomes 1980, while 30
                // becomes 1930, is below the base and moves to 2030. A window of 0 takes the
                // century of the current year.
                const int window = fs.TwoDigitYearCenturyWindow;
                const int centuryBase = currentYear - window;
                y += centuryBase / 100 * 100;
                if (window > 0 && y < centuryBase)
                    y += 100;
            }
        } else {
            // Day and month of the current year; only MDY puts the month first.
            int cm = 0, cd = 0;
            DecodeDate(Date(), y, cm, cd);
            if (order == DateOrder::MDY) {
                m = n1;
                d = n2;
            } else {
                d = n1;
                m = n2;
            }
        }
        // The result is ignored: a full date may end in one more separator, as in "5/3/2024/".
        // Blanks are skipped so that atEnd holds after trailing spaces.
        ch(fs.DateSeparator);
        blanks();
        return TryEncodeDate(y, m, d, value);
    }

    // Tries the strings of the settings before the plain AM and PM. Without a match baseHour keeps
    // its value, which lets time call this twice.
    bool ampm(int& baseHour, const TFormatSettings& fs)
    {
        if (word(fs.TimeAMString) || word(QStringLiteral("AM")))
            baseHour = 0;
        else if (word(fs.TimePMString) || word(QStringLiteral("PM")))
            baseHour = 12;
        else
            return false;
        return true;
    }

    bool time(TDateTime& value, const TFormatSettings& fs)
    {
        // -1 means no marker yet. It may stand before the hour or after the time, and the second
        // place is tried only when the first had none.
        int baseHour = -1;
        if (ampm(baseHour, fs))
            blanks();
        int hour = 0, min = 0, sec = 0, msec = 0;
        if (!number(hour))
            return false;
        if (ch(fs.TimeSeparator)) {
            if (!number(min))
                return false;
            if (ch(fs.TimeSeparator)) {
                if (!number(sec))
                    return false;
                // The digits are taken as a plain count of milliseconds, so ".5" is 5 ms.
                if (ch(fs.DecimalSeparator) || ch(u'.')) {
                    if (!number(msec))
                        return false;
                }
            }
        }
        if (baseHour < 0)
            ampm(baseHour, fs);
        // With a marker the hour must be 1 to 12. 12 counts as 0 before the base is added, so 12
        // AM is 0, 12 PM is 12 and 3 PM is 15.
        if (baseHour >= 0) {
            if (hour == 0 || hour > 12)
                return false;
            if (hour == 12)
                hour = 0;
            hour += baseHour;
        }
        blanks();
        return TryEncodeTime(hour, min, sec, msec, value);
    }

private:
    const QString& m_s;
    qsizetype m_pos = 0;
};

// The text must hold %1, where the rejected input goes.
[[noreturn]] void raiseConvert(const char* text, const QString& s)
{
    throw EConvertError(QString::fromLatin1(text).arg(s));
}

} // namespace

bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& fs)
{
    Scanner sc(s);
    // A separate result keeps value unchanged when a valid date is followed by text that makes the
    // whole input fail.
    TDateTime d = 0;
    if (!sc.date(d, fs) || !sc.atEnd())
        return false;
    value = d;
    return true;
}

TDateTime StrToDate(const QString& s, const TFormatSettings& fs)
{
    TDateTime value = 0;
    if (!TryStrToDate(s, value, fs))
        raiseConvert("'%1' is not a valid date", s);
    return value;
}

TDateTime StrToDateDef(const QString& s, TDateTime defaultValue, const TFormatSettings& fs)
{
    TDateTime value = 0;
    return TryStrToDate(s, value, fs) ? value : defaultValue;
}

bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& fs)
{
    Scanner sc(s);
    TDateTime t = 0;
    if (!sc.time(t, fs) || !sc.atEnd())
        return false;
    value = t;
    return true;
}

TDateTime StrToTime(const QString& s, const TFormatSettings& fs)
{
    TDateTime value = 0;
    if (!TryStrToTime(s, value, fs))
        raiseConvert("'%1' is not a valid time", s);
    return value;
}

TDateTime StrToTimeDef(const QString& s, TDateTime defaultValue, const TFormatSettings& fs)
{
    TDateTime value = 0;
    return TryStrToTime(s, value, fs) ? value : defaultValue;
}

bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& fs)
{
    Scanner sc(s);
    TDateTime d = 0;
    TDateTime t = 0;
    // The time is optional, but nothing may follow either part. If this fails, the whole text is
    // read again from its start as a time.
    if (sc.date(d, fs) && (sc.atEnd() || sc.time(t, fs)) && sc.atEnd()) {
        // Before day 0 the time is subtracted, as in composeDateTime: day -1 with 06:00 is -1.25.
        value = d >= 0 ? d + t : d - t;
        return true;
    }
    // A time alone is a time of day 0.
    return TryStrToTime(s, value, fs);
}

TDateTime StrToDateTime(const QString& s, const TFormatSettings& fs)
{
    TDateTime value = 0;
    if (!TryStrToDateTime(s, value, fs))
        raiseConvert("'%1' is not a valid date and time", s);
    return value;
}

TDateTime StrToDateTimeDef(const QString& s, TDateTime defaultValue, const TFormatSettings& fs)
{
    TDateTime value = 0;
    return TryStrToDateTime(s, value, fs) ? value : defaultValue;
}
