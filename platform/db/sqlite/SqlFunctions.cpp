/*
 * Gives SQL statements on an SQLite connection the server's T-SQL behaviour for dates,
 * conversions, exact decimals, texts and session values, and maps declared column types to names,
 * sizes and classes. SQLite calls a function with a context and its arguments; the function
 * computes in SqlStamp, SqlDecimal or QString and leaves one result or an error in the context.
 * The host pointer given at registration comes back through the context, so it has to stay alive
 * while the connection can run statements. Decimals pass between nested calls as exact text and
 * turn into a number when the final flag is set. Aggregates keep their state in memory that SQLite
 * zeroes and frees.
 */
#include "platform/db/sqlite/SqlFunctions.h"

#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqlDecimal.h"

#include <QDate>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace {

// Returns the pointer handed to sqlite3_create_function at registration. SessionOrder accepts a
// null host, while the connection values near the end dereference it directly, so statements that
// use those need a real host.
SqlFunctionHost* HostOf(sqlite3_context* ctx)
{
    return static_cast<SqlFunctionHost*>(sqlite3_user_data(ctx));
}

// Takes SQLite's own text form of the value, so a number read here is not formatted as NumberText
// would format it. NULL gives an empty string, so a caller that must tell the two apart tests
// IsNull first.
QString TextOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

bool IsNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// SQLite copies the message, so the local buffer may go when this returns. Setting an error does
// not leave the calling function: the caller still has to return, or a later result call would
// replace the error.
void ResultError(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// The longest text a statement may build, in bytes: checked before a text is
// built, so that no allocation can fail inside the engine.
qint64 MaxTextBytes(sqlite3_context* ctx)
{
    // A new limit of -1 leaves the setting alone and just reads the current one.
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

void ResultTooBig(sqlite3_context* ctx)
{
    ResultError(ctx, TextTooBigMessage(MaxTextBytes(ctx)));
}

void ResultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    // The limit counts UTF-8 bytes, not QString units: "ñ" is one unit but two bytes, so the test
    // has to follow the conversion. The limit is itself an int, so a size that passes also
    // survives the int cast below.
    if (u.size() > MaxTextBytes(ctx)) {
        ResultTooBig(ctx);
        return;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy; the buffer dies at the end of this
    // function. An empty QString gives an empty text, not NULL.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Day zero of the numeric dates read by StampOf, as a Julian day, the count that SqlStamp and
// QDate share here.
const qint64 kDay1900 = QDate(1900, 1, 1).toJulianDay();

// A value taken as a date: stored ISO text, a literal in the SQL date format,
// or a number of days since 1 January 1900.
bool StampOf(sqlite3_value* v, SqlStamp& out, DateOrder order)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // Rounding down keeps the time part positive for days before 1900: 1.5 is 2 January 1900
        // at 12:00, and -0.25 becomes day -1 plus 0.75, that is 31 December 1899 at 18:00.
        // Truncation would give a negative time instead.
        const double days = std::floor(d);
        out = SqlStamp::FromDayNumber(kDay1900 + qint64(days), qint64(std::llround((d - days) * 86400000.0)));
        return out.IsValid();
    }
    case SQLITE_TEXT: return ParseDateLiteral(TextOf(v), order, out);
    default: return false;
    }
}

// The date order of the session running the statement (SET DATEFORMAT).
DateOrder SessionOrder(sqlite3_context* ctx)
{
    // Without a host the order comes from SqlDateOrder(), so literals can still be read when no
    // session is attached.
    const SqlFunctionHost* host = HostOf(ctx);
    return host ? host->CurrentDateOrder() : SqlDateOrder();
}

bool StampOf(sqlite3_context* ctx, sqlite3_value* v, SqlStamp& out)
{
    return StampOf(v, out, SessionOrder(ctx));
}

// Folds the abbreviations into one spelling, so that the callers compare against a single name:
// "MM" and " m " both give "month".
QString DatePartName(sqlite3_value* v)
{
    const QString p = TextOf(v).trimmed().toLower();
    static const QHash<QString, QString> alias = {
        {QStringLiteral("yy"), QStringLiteral("year")},       {QStringLiteral("yyyy"), QStringLiteral("year")},
        {QStringLiteral("qq"), QStringLiteral("quarter")},    {QStringLiteral("q"), QStringLiteral("quarter")},
        {QStringLiteral("mm"), QStringLiteral("month")},      {QStringLiteral("m"), QStringLiteral("month")},
        {QStringLiteral("dy"), QStringLiteral("dayofyear")},  {QStringLiteral("y"), QStringLiteral("dayofyear")},
        {QStringLiteral("dd"), QStringLiteral("day")},        {QStringLiteral("d"), QStringLiteral("day")},
        {QStringLiteral("wk"), QStringLiteral("week")},       {QStringLiteral("ww"), QStringLiteral("week")},
        {QStringLiteral("dw"), QStringLiteral("weekday")},    {QStringLiteral("w"), QStringLiteral("weekday")},
        {QStringLiteral("hh"), QStringLiteral("hour")},       {QStringLiteral("mi"), QStringLiteral("minute")},
        {QStringLiteral("n"), QStringLiteral("minute")},      {QStringLiteral("ss"), QStringLiteral("second")},
        {QStringLiteral("s"), QStringLiteral("second")},      {QStringLiteral("ms"), QStringLiteral("millisecond")},
    };
    // A name outside the table comes back as it is, trimmed and in lower case. Full names such as
    // "month" pass this way, and an unknown one reaches the error branch of the caller.
    return alias.value(p, p);
}

// ---- date functions ----

void GetDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    ResultText(ctx, DateTimeToIso(Now()));
}

// Arguments are part, number and date. Years, quarters and months move on the calendar; the other
// parts are added to a day count or a millisecond count, which FromDayNumber joins again at the
// end.
void DateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[1]) || IsNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    SqlStamp s;
    if (!StampOf(ctx, argv[2], s)) {
        ResultError(ctx, DateConversionError());
        return;
    }
    const QString part = DatePartName(argv[0]);
    // The number is an int on the server: a value beyond it overflows there.
    const double numero = sqlite3_value_double(argv[1]);
    // The bounds are open because the number is truncated afterwards: 2147483647.5 is accepted and
    // becomes 2147483647, while 2147483648 fails. Written as a negated range, the test would also
    // refuse a NaN.
    if (!(numero > -2147483649.0 && numero < 2147483648.0)) {
        ResultError(ctx, QStringLiteral("Error de desbordamiento aritmético al convertir expression al tipo de datos int."));
        return;
    }
    const qint64 n = qint64(numero);
    qint64 day = s.DayNumber(), ms = s.MSecOfDay();
    if (part == QLatin1String("year") || part == QLatin1String("quarter") || part == QLatin1String("month")) {
        const qint64 months = part == QLatin1String("year") ? n * 12 : part == QLatin1String("quarter") ? n * 3 : n;
        // The month is moved from its first day, which exists in any month, and the original day
        // is put back below.
        const QDate d = QDate(s.year, s.month, 1).addMonths(int(months));
        // A day the target month lacks falls back to its last one: 31 January 2023 plus one month
        // gives February with 28 days, so min(31, 28) yields the 28th.
        const int dd = std::min(s.day, d.daysInMonth());
        day = QDate(d.year(), d.month(), dd).toJulianDay();
    } else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") || part == QLatin1String("weekday")) {
        // dayofyear and weekday are accepted as other names for whole days when adding; they have
        // a meaning of their own just in DatePart.
        day += n;
    } else if (part == QLatin1String("week")) {
        day += n * 7;
    } else if (part == QLatin1String("hour")) {
        // With n inside the int range the largest product is about 7.7e15, which fits 64 bits. The
        // count may go below zero or past one day; FromDayNumber is relied on to carry the excess
        // into the day.
        ms += n * 3600000;
    } else if (part == QLatin1String("minute")) {
        ms += n * 60000;
    } else if (part == QLatin1String("second")) {
        ms += n * 1000;
    } else if (part == QLatin1String("millisecond")) {
        ms += n;
    } else {
        ResultError(ctx, QStringLiteral("DATEADD no reconoce la parte de fecha '%1'.").arg(TextOf(argv[0])));
        return;
    }
    const SqlStamp r = SqlStamp::FromDayNumber(day, ms);
    // The sum may leave the range of valid dates; testing it here reports an overflow before any
    // text is written.
    if (!r.IsValid()) {
        ResultError(ctx, QStringLiteral("Desbordamiento al sumar un valor a una columna de tipo datetime."));
        return;
    }
    ResultText(ctx, StampToIso(r));
}

// Weeks counted from a Sunday (first day of the week by default).
qint64 WeekNumber(qint64 julianDay)
{
    // Julian day 0 is a Monday; shifting by one makes weeks start on Sunday.
    const qint64 d = julianDay + 1;
    // Division rounded down, since C++ division truncates toward zero and would merge the weeks on
    // both sides of day 0: d = -1 gives -1, d = -7 gives -1 and d = -8 gives -2.
    return d >= 0 ? d / 7 : -((-d + 6) / 7);
}

// Counts the boundaries of the part crossed between the two dates, not the time elapsed. From 31
// December 2023 23:59 to 1 January 2024 00:00 the year, month, day, hour and minute differences
// are all 1. The result is negative when the second date is the earlier one.
void DateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[1]) || IsNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    SqlStamp a, b;
    if (!StampOf(ctx, argv[1], a) || !StampOf(ctx, argv[2], b)) {
        ResultError(ctx, DateConversionError());
        return;
    }
    const QString part = DatePartName(argv[0]);
    // Whole calendar days, with the time of day left out; the finer parts below start from this
    // count and add the difference of their own fields.
    const qint64 days = b.DayNumber() - a.DayNumber();
    qint64 r = 0;
    // Fields finer than the requested part are ignored, so 10:59 to 11:00 is one hour. For
    // quarters, November 2023 to February 2024 gives 1 * 4 + (0 - 3) = 1.
    if (part == QLatin1String("year"))
        r = b.year - a.year;
    else if (part == QLatin1String("quarter"))
        r = (b.year - a.year) * 4 + ((b.month - 1) / 3 - (a.month - 1) / 3);
    else if (part == QLatin1String("month"))
        r = (b.year - a.year) * 12 + (b.month - a.month);
    else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") || part == QLatin1String("weekday"))
        r = days;
    else if (part == QLatin1String("week"))
        r = WeekNumber(b.DayNumber()) - WeekNumber(a.DayNumber());
    else if (part == QLatin1String("hour"))
        r = days * 24 + (b.hour - a.hour);
    else if (part == QLatin1String("minute"))
        r = (days * 24 + (b.hour - a.hour)) * 60 + (b.minute - a.minute);
    else if (part == QLatin1String("second"))
        r = ((days * 24 + (b.hour - a.hour)) * 60 + (b.minute - a.minute)) * 60 + (b.second - a.second);
    else if (part == QLatin1String("millisecond"))
        r = days * 86400000 + (b.MSecOfDay() - a.MSecOfDay());
    else {
        ResultError(ctx, QStringLiteral("DATEDIFF no reconoce la parte de fecha '%1'.").arg(TextOf(argv[0])));
        return;
    }
    sqlite3_result_int64(ctx, r);
}

// Reads one field of the date, or derives it through QDate where the calendar is needed: day of
// the year, week and weekday. The part names go through the same aliases as in DateAdd and
// DateDiff.
void DatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    SqlStamp s;
    if (!StampOf(ctx, argv[1], s)) {
        ResultError(ctx, DateConversionError());
        return;
    }
    const QString part = DatePartName(argv[0]);
    const QDate d(s.year, s.month, s.day);
    qint64 r;
    // Week 1 is the one holding 1 January and a new week starts on Sunday, so in 2024, which began
    // on a Monday, 6 January is week 1 and 7 January week 2. Qt numbers Monday 1 to Sunday 7; the
    // remainder turns that into Sunday 1 to Saturday 7.
    if (part == QLatin1String("year"))
        r = s.year;
    else if (part == QLatin1String("quarter"))
        r = (s.month - 1) / 3 + 1;
    else if (part == QLatin1String("month"))
        r = s.month;
    else if (part == QLatin1String("dayofyear"))
        r = d.dayOfYear();
    else if (part == QLatin1String("day"))
        r = s.day;
    else if (part == QLatin1String("week"))
        r = WeekNumber(d.toJulianDay()) - WeekNumber(QDate(s.year, 1, 1).toJulianDay()) + 1;
    else if (part == QLatin1String("weekday"))
        r = d.dayOfWeek() % 7 + 1; // Sunday 1
    else if (part == QLatin1String("hour"))
        r = s.hour;
    else if (part == QLatin1String("minute"))
        r = s.minute;
    else if (part == QLatin1String("second"))
        r = s.second;
    else if (part == QLatin1String("millisecond"))
        r = s.msec;
    else {
        ResultError(ctx, QStringLiteral("DATEPART no reconoce la parte de fecha '%1'.").arg(TextOf(argv[0])));
        return;
    }
    sqlite3_result_int64(ctx, r);
}

// A parameter written to or compared with a DATETIME column: texts in the
// installation's format become stored dates; numbers are days since 30/12/1899.
void ToDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER:
    // Numbers go to DateTimeToIso and not to StampOf because the two count from different days:
    // with the base named above, 2 here is the day that StampOf calls 0.
    case SQLITE_FLOAT: ResultText(ctx, DateTimeToIso(sqlite3_value_double(v))); return;
    case SQLITE_TEXT: {
        const QString s = TextOf(v);
        SqlStamp stamp;
        // Blank text is taken as the default stamp before the parser sees it, as Convert also
        // does; other unreadable text stops the statement.
        if (s.trimmed().isEmpty())
            stamp = SqlStamp();
        else if (!ParseDateLiteral(s, SessionOrder(ctx), stamp)) {
            ResultError(ctx, DateConversionError() + QStringLiteral(" ('%1')").arg(s));
            return;
        }
        // Stored dates compare as text, so the value is brought to the resolution of the column
        // first; otherwise the same moment could be written in two ways and fail to match.
        ResultText(ctx, StampToIso(RoundToDatetime(stamp)));
        return;
    }
    default: ResultError(ctx, DateConversionError());
    }
}

// ---- exact decimals ----

const char* const kNumericOverflow = "Arithmetic overflow error converting expression to data type numeric.";
// Used when a cast to decimal fails; decimal arithmetic and decimal sums report kNumericOverflow
// instead.
const char* const kCastOverflow = "Arithmetic overflow error converting numeric to data type numeric.";
const char* const kDivideByZero = "Divide by zero error encountered.";
const char* const kBigintOverflow = "Arithmetic overflow error converting expression to data type bigint.";

// The server's text when a character value does not convert to a number type.
QString NumberConversionError(const QString& target, const QString& source = QStringLiteral("varchar"))
{
    // The parameters come target first, while the sentence names the source first, hence the
    // swapped order in arg().
    return QStringLiteral("Error de conversión al convertir el tipo de datos %1 a %2.").arg(source, target);
}

QString IntConversionError(const QString& value)
{
    return QStringLiteral("Error de conversión al convertir el valor varchar '%1' al tipo de datos int.").arg(value);
}

// A value as a decimal of its static scale: integers exact, doubles by their
// shortest digits rounded to the scale (any scale when it is negative), texts
// exactly, rounded when they carry more decimals. False when a text is no
// number; throws SqlDecimalError.
bool DecimalOf(sqlite3_value* v, int scale, SqlDecimal& out)
{
    switch (sqlite3_value_type(v)) {
    // The requested scale is not applied to integers: they come out with scale 0, and a caller
    // that needs another scale rescales the result.
    case SQLITE_INTEGER: out = SqlDecimal::FromInt64(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        // A known static scale removes binary noise: 0.30000000000000004 in a column of scale 2
        // becomes 0.30.
        if (scale >= 0) {
            out = SqlDecimal::FromDouble(d, scale);
            return true;
        }
        const auto shortest = SqlDecimal::Shortest(d);
        // Without a scale nothing may be rounded away, so a double whose digits do not fit 38 is
        // an overflow and not an approximation.
        if (!shortest)
            throw SqlDecimalError(SqlDecimalError::Overflow);
        out = *shortest;
        return true;
    }
    default: {
        const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const auto parsed = SqlDecimal::Parse(std::string_view(t ? t : "", size_t(sqlite3_value_bytes(v))));
        if (!parsed)
            return false;
        // Texts are cut down to the scale but not filled up to it: "2.5" for scale 4 stays at
        // scale 1. CastToDecimal and DecSumStep therefore rescale what they receive.
        out = scale >= 0 && parsed->scale() > scale ? parsed->Rescaled(scale) : *parsed;
        return true;
    }
    }
}

// The final value as SQLite compares and sorts it (an integer when the scale
// is 0 and it fits), or the exact digits for the next operation.
void ResultDecimal(sqlite3_context* ctx, const SqlDecimal& d, bool final)
{
    // Any scale above 0 goes out as a double, even for a whole value such as 7.00, since ToInt64
    // answers for scale 0 alone.
    if (final) {
        if (const auto i = d.ToInt64())
            sqlite3_result_int64(ctx, *i);
        else
            sqlite3_result_double(ctx, d.ToDouble());
        return;
    }
    // An intermediate result stays text because a double would lose digits; the enclosing
    // tsql_dec, cast or sum reads it back through DecimalOf. As text it would sort and compare by
    // characters, which is why the outermost call has to pass final.
    const std::string s = d.ToString();
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// CAST(value AS DECIMAL(p, s)), the value of static scale sx (-1 unknown).
void CastToDecimal(sqlite3_context* ctx, sqlite3_value* v, int sx, int p, int s, bool final,
                   const QString& target = QStringLiteral("numeric"), const QString& source = QStringLiteral("varchar"))
{
    // Precision and scale come from the statement and are checked before any arithmetic; a scale
    // above the precision would leave more decimals than digits.
    if (p < 1 || p > SqlDecimal::kMaxPrecision || s < 0 || s > p) {
        ResultError(ctx, QStringLiteral("La precisión (%1) o la escala (%2) del tipo numeric no son válidas.")
                             .arg(p)
                             .arg(s));
        return;
    }
    try {
        SqlDecimal d;
        bool number = true;
        // DecimalOf would go through Shortest here and fail on a double whose digits do not fit
        // 38, although the value rounded to s decimals may fit well.
        if (sqlite3_value_type(v) == SQLITE_FLOAT && sx < 0)
            d = SqlDecimal::FromDouble(sqlite3_value_double(v), s); // one rounding, from the shortest digits
        else
            number = DecimalOf(v, sx, d);
        if (!number) {
            ResultError(ctx, NumberConversionError(target, source));
            return;
        }
        d = d.Rescaled(s);
        // The precision is tested after rounding because rounding can add a digit: 99.95 as
        // decimal(3, 1) becomes 100.0, four digits, and has to fail.
        if (!d.FitsPrecision(p))
            throw SqlDecimalError(SqlDecimalError::Overflow);
        ResultDecimal(ctx, d, final);
    } catch (const SqlDecimalError&) {
        // Overflow while reading, rescaling or testing the precision ends in this one message.
        sqlite3_result_error(ctx, kCastOverflow, -1);
    }
}

// ---- CONVERT / CAST ----

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Writes a date in a CONVERT style. The last two digits choose the layout, and styles without a
// case get the default one. The month must be 1 to 12, since it indexes kMonths.
QString FormatStamp(const SqlStamp& s, int style)
{
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString yyyy = QStringLiteral("%1").arg(s.year, 4, 10, QLatin1Char('0'));
    // Styles 1 to 99 write two-digit years and the same style plus 100 writes four: 5 March 2024
    // is 05/03/24 in style 3 and 05/03/2024 in style 103. Layouts that use yyyy directly ignore
    // this.
    const bool shortYear = style > 0 && style < 100;
    const QString yr = shortYear ? two(s.year % 100) : yyyy;
    const QString hms = two(s.hour) + u':' + two(s.minute) + u':' + two(s.second);
    const QString msec = QStringLiteral("%1").arg(s.msec, 3, 10, QLatin1Char('0'));
    auto ampm = [&]() {
        // Hours 0 and 12 are both written as 12, and 13 as 1.
        const int h12 = s.hour % 12 == 0 ? 12 : s.hour % 12;
        return QString::number(h12) + u':' + two(s.minute) + (s.hour < 12 ? QLatin1String("AM") : QLatin1String("PM"));
    };
    switch (style % 100) {
    case 1: return two(s.month) + u'/' + two(s.day) + u'/' + yr;
    case 2: return yr + u'.' + two(s.month) + u'.' + two(s.day);
    case 3: return two(s.day) + u'/' + two(s.month) + u'/' + yr;
    case 4: return two(s.day) + u'.' + two(s.month) + u'.' + yr;
    case 5: return two(s.day) + u'-' + two(s.month) + u'-' + yr;
    case 6: return two(s.day) + u' ' + QLatin1String(kMonths[s.month - 1]) + u' ' + yr;
    case 7: return QLatin1String(kMonths[s.month - 1]) + u' ' + two(s.day) + QLatin1String(", ") + yr;
    case 8: return hms;
    case 10: return two(s.month) + u'-' + two(s.day) + u'-' + yr;
    case 11: return yr + u'/' + two(s.month) + u'/' + two(s.day);
    case 12: return yr + two(s.month) + two(s.day);
    case 14: return hms + u':' + msec;
    case 20: return yyyy + u'-' + two(s.month) + u'-' + two(s.day) + u' ' + hms;
    case 21: return yyyy + u'-' + two(s.month) + u'-' + two(s.day) + u' ' + hms + u'.' + msec;
    case 23: return yyyy + u'-' + two(s.month) + u'-' + two(s.day);
    case 26: return yyyy + u'-' + two(s.month) + u'-' + two(s.day) + u'T' + hms + u'.' + msec;
    // Day and time are padded with blanks to fixed widths, so 5 March 2024 at 14:07 reads "Mar  5
    // 2024  2:07PM", with two blanks before the 5 and two before the 2.
    default:
        return QLatin1String(kMonths[s.month - 1]) + u' ' + QStringLiteral("%1").arg(s.day, 2) + u' ' + yyyy + u' ' +
               QStringLiteral("%1").arg(ampm(), 7);
    }
}

// The reading side of the styles in FormatStamp: "05/03/2024" is 5 March under style 103 and 3 May
// under style 101. Styles that fix no numeric order, such as 0 or 8, leave the decision to the
// session.
DateOrder OrderOfStyle(int style, bool& known, DateOrder session)
{
    known = true;
    switch (style % 100) {
    case 1: case 10: return DateOrder::MDY;
    case 3: case 4: case 5: return DateOrder::DMY;
    case 2: case 11: case 12: case 20: case 21: case 23: case 26: return DateOrder::YMD;
    default: known = false; return session;
    }
}

// A type as written in a statement or a table definition, split into its upper-case name and its
// arguments; -1 marks an argument that was not given.
struct TypeSpec {
    QString base;
    int a = -1, b = -1; // arguments; -2 for MAX
};

// "decimal(10, 2)" gives DECIMAL, 10, 2; "varchar(max)" gives VARCHAR, -2, -1; "int" gives INT,
// -1, -1.
TypeSpec ParseTypeSpec(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_]+)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    TypeSpec t;
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        // Text of another shape is kept whole as the name, so it matches none of the known types
        // and the callers treat it as an unknown type.
        t.base = text.trimmed().toUpper();
        return t;
    }
    t.base = m.captured(1).toUpper();
    // A word other than MAX converts to 0, which the decimal and size defaults treat like a
    // missing argument because they ask for a value above 0.
    if (!m.captured(2).isEmpty())
        t.a = m.captured(2).compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0 ? -2 : m.captured(2).toInt();
    if (!m.captured(3).isEmpty())
        t.b = m.captured(3).toInt();
    return t;
}

// Text of a number for the text functions and CONVERT. Fifteen significant digits hide binary
// noise, so 0.1 + 0.2 reads "0.3"; whole doubles below 1e15 print as integers, and from there on
// an exponent appears, as in "1e+15".
QString NumberText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(v));
    const double d = sqlite3_value_double(v);
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

bool ParseNumber(const QString& text, double& d)
{
    bool ok = false;
    d = text.trimmed().toDouble(&ok);
    return ok;
}

// Arguments are the type, the value and, optionally, the style, a flag for date values and the
// static type of the value. The type name selects one block per family of targets, and each block
// sets its result and returns; a type that matches none ends in the error at the bottom.
void Convert(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const TypeSpec type = ParseTypeSpec(TextOf(argv[0]));
    sqlite3_value* v = argv[1];
    // A NULL style counts as no style. This is kept apart from style 0 because a given style can
    // override the session's date order further down.
    const bool hasStyle = argc > 2 && !IsNull(argv[2]);
    const int style = hasStyle ? sqlite3_value_int(argv[2]) : 0;
    // Dates are stored as ISO text, so the value itself does not tell a date from a text that
    // looks like one. The caller has to say so, or the text is copied unformatted.
    const bool fromDate = argc > 3 && sqlite3_value_int(argv[3]) != 0;
    // NULL stays NULL for any target, and is answered before the type name is checked.
    if (IsNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString& base = type.base;
    // the static type of the value, when the caller knows it
    const SqlTypeInfo source = argc > 4 && !IsNull(argv[4]) ? SqlTypeOf(TextOf(argv[4])) : SqlTypeInfo();
    // The static type matters because SQLite hands over just an integer, a double or a text: the
    // decimals of a decimal(9, 2) or the width rule of an int cannot be seen in the value.
    const bool decimalSource = source.name == QLatin1String("decimal") || source.name == QLatin1String("numeric");
    const bool intSource = source.name == QLatin1String("int") || source.name == QLatin1String("bigint") ||
                           source.name == QLatin1String("smallint") || source.name == QLatin1String("tinyint");
    const QString sourceText = source.name == QLatin1String("nvarchar") || source.name == QLatin1String("nchar") ||
                                       source.name == QLatin1String("ntext")
                                   ? QStringLiteral("nvarchar")
                                   : QStringLiteral("varchar");
    auto failTo = [&](const QString& target) {
        ResultError(ctx, QStringLiteral("Error de conversión al convertir el valor %1 '%2' al tipo de datos %3.")
                             .arg(sourceText, TextOf(v), target.toLower()));
    };
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") || base == QLatin1String("CHAR") ||
        base == QLatin1String("NCHAR") || base == QLatin1String("TEXT") || base == QLatin1String("NTEXT") ||
        base == QLatin1String("SYSNAME")) {
        QString s;
        const int t = sqlite3_value_type(v);
        SqlStamp stamp;
        bool exactDecimal = false;
        if (decimalSource) {
            // with exactly the type's decimals
            try {
                // A value of 12.5 with the static type decimal(9, 2) is written "12.50". If it is
                // no number or does not fit, exactDecimal stays false and the general rules below
                // write the text.
                SqlDecimal d;
                if (DecimalOf(v, source.scale, d)) {
                    s = QString::fromStdString(d.Rescaled(source.scale).ToString());
                    exactDecimal = true;
                }
            } catch (const SqlDecimalError&) {
            }
        }
        if (!exactDecimal) {
            // The stored ISO form is required here; a text flagged as a date that does not parse
            // as one falls through and is copied as it is.
            if (fromDate && t == SQLITE_TEXT && ParseIsoStamp(TextOf(v), stamp))
                s = FormatStamp(stamp, style);
            else if (source.name == QLatin1String("bit") && (t == SQLITE_INTEGER || t == SQLITE_FLOAT))
                s = sqlite3_value_double(v) != 0 ? QStringLiteral("1") : QStringLiteral("0");
            else if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                s = NumberText(v);
            else
                s = TextOf(v);
        }
        int len = type.a;
        if (len == -1 && base != QLatin1String("TEXT") && base != QLatin1String("NTEXT"))
            len = (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")) ? 1 : 30;
        // A negative length means no bound: MAX arrives as -2, and TEXT and NTEXT keep -1.
        if (len >= 0 && s.size() > len) {
            // numbers are never cut: integers show "*", decimals fail
            if (exactDecimal) {
                ResultError(ctx, QStringLiteral("Arithmetic overflow error converting numeric to data type varchar."));
                return;
            }
            // 12345 as varchar(3) gives "*", because "123" would look like a valid but different
            // number. This needs the static type; without it the text is cut.
            if (intSource && (t == SQLITE_INTEGER || t == SQLITE_FLOAT))
                s = QStringLiteral("*");
            else
                s.truncate(len);
        }
        // Fixed-length types are filled with blanks up to their length, after any cut, so the
        // result has exactly that many characters.
        if ((base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")) && len > 0 && s.size() < len)
            s = s.leftJustified(len, u' ');
        ResultText(ctx, s);
        return;
    }
    if (base == QLatin1String("INT") || base == QLatin1String("INTEGER") || base == QLatin1String("SMALLINT") ||
        base == QLatin1String("BIGINT") || base == QLatin1String("TINYINT") || base == QLatin1String("BIT")) {
        qint64 r;
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: r = sqlite3_value_int64(v); break;
        // Decimals are dropped toward zero, not rounded: 2.7 gives 2 and -2.7 gives -2.
        case SQLITE_FLOAT: r = qint64(std::trunc(sqlite3_value_double(v))); break;
        default: {
            // blanks alone are 0; a bit also takes TRUE and FALSE
            const QString text = TextOf(v).trimmed();
            // Starts as true because the blank, TRUE and FALSE cases do not set it; toLongLong
            // alone can turn it false, for example on "12.5", which is not a whole number.
            bool ok = true;
            if (text.isEmpty())
                r = 0;
            else if (base == QLatin1String("BIT") && text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
                r = 1;
            else if (base == QLatin1String("BIT") && text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
                r = 0;
            else
                r = text.toLongLong(&ok);
            if (!ok) {
                failTo(base == QLatin1String("INTEGER") ? QStringLiteral("int") : base);
                return;
            }
        }
        }
        // Any value other than 0 becomes 1, so a bit holds nothing but 0 or 1.
        if (base == QLatin1String("BIT"))
            r = r != 0 ? 1 : 0;
        sqlite3_result_int64(ctx, r);
        return;
    }
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC") || base == QLatin1String("MONEY") ||
        base == QLatin1String("SMALLMONEY")) {
        const bool money = base.endsWith(QLatin1String("MONEY"));
        // Money is handled as a decimal with fixed sizes, (19, 4) for MONEY and (10, 4) for
        // SMALLMONEY; a DECIMAL without arguments is (18, 0).
        const int p = money ? (base == QLatin1String("MONEY") ? 19 : 10) : type.a > 0 ? type.a : 18;
        const int s = money ? 4 : type.b >= 0 ? type.b : 0;
        // Integers and bits have scale 0. For other sources -1 says that the scale is unknown, so
        // a text or double keeps its digits until the one rounding to the target's scale.
        const int sx = decimalSource ? source.scale : intSource || source.name == QLatin1String("bit") ? 0 : -1;
        CastToDecimal(ctx, v, sx, p, s, true, money ? QStringLiteral("money") : QStringLiteral("numeric"), sourceText);
        return;
    }
    if (base == QLatin1String("FLOAT") || base == QLatin1String("REAL")) {
        double d;
        if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
            d = sqlite3_value_double(v);
        else if (!ParseNumber(TextOf(v), d)) {
            ResultError(ctx, NumberConversionError(base.toLower(), sourceText));
            return;
        }
        sqlite3_result_double(ctx, d);
        return;
    }
    if (base == QLatin1String("DATETIME") || base == QLatin1String("SMALLDATETIME") || base == QLatin1String("DATE") ||
        base == QLatin1String("DATETIME2")) {
        SqlStamp s;
        bool known = false;
        const DateOrder session = SessionOrder(ctx);
        // A style wins over SET DATEFORMAT; the session's order applies when there is no style or
        // the style fixes none.
        const DateOrder order = hasStyle ? OrderOfStyle(style, known, session) : session;
        if (sqlite3_value_type(v) == SQLITE_TEXT && TextOf(v).trimmed().isEmpty())
            s = SqlStamp(); // blanks are day zero, 1 January 1900
        else if (!StampOf(v, s, order)) {
            ResultError(ctx, DateConversionError());
            return;
        }
        if (base == QLatin1String("DATE"))
            s.hour = s.minute = s.second = s.msec = 0;
        if (base == QLatin1String("SMALLDATETIME")) {
            // Rounds to the nearest minute, with the turning point at 29.999 seconds: 10:15:29.998
            // becomes 10:15 and 10:15:29.999 becomes 10:16. At 23:59:30 the product is 86400000, a
            // full day, which FromDayNumber has to carry into the next date.
            if (s.second >= 30 || (s.second == 29 && s.msec >= 999))
                s = SqlStamp::FromDayNumber(s.DayNumber(), (s.MSecOfDay() / 60000 + 1) * 60000);
            else
                s.second = s.msec = 0;
        }
        ResultText(ctx, StampToIso(s));
        return;
    }
    if (base == QLatin1String("VARBINARY") || base == QLatin1String("BINARY") || base == QLatin1String("IMAGE")) {
        // The pointer is asked for before the size, because the first call may convert the value
        // and the size has to describe the converted bytes. A text gives its UTF-8 bytes.
        const void* p = sqlite3_value_blob(v);
        sqlite3_result_blob(ctx, p, sqlite3_value_bytes(v), SQLITE_TRANSIENT);
        return;
    }
    if (base == QLatin1String("UNIQUEIDENTIFIER")) {
        ResultText(ctx, TextOf(v));
        return;
    }
    ResultError(ctx, QStringLiteral("Tipo de datos no soportado en CONVERT/CAST: %1.").arg(TextOf(argv[0])));
}

// ---- text functions ----

// CONCAT(a, b, ...): NULL counts as an empty text, numbers as CONVERT writes them.
void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QString s;
    for (int k = 0; k < argc; ++k) {
        switch (sqlite3_value_type(argv[k])) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: s += NumberText(argv[k]); break;
        default: s += TextOf(argv[k]); break;
        }
    }
    ResultText(ctx, s);
}

// Fails the statement with its argument as the message.
void RaiseError(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ResultError(ctx, TextOf(argv[0]));
}

// Removes trailing blanks but no tabs or line ends, and leaves leading blanks, which is why
// trimmed() does not serve here.
QString RightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

// Lets the text functions take numbers with the same digits CONVERT writes. NULL would come out as
// an empty text, so the callers handle it beforehand.
QString ValueAsText(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        return NumberText(v);
    return TextOf(v);
}

void Len(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Trailing blanks do not count but leading ones do: "ab  " has length 2, "  ab" 4 and a text
    // of blanks 0.
    sqlite3_result_int64(ctx, RightTrimmed(ValueAsText(argv[0])).size());
}

void LeftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // Read as 64 bits so that a large count cannot wrap into a negative one. A count beyond the
    // length returns the whole text.
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        ResultError(ctx, QStringLiteral("Se ha pasado un parámetro de longitud no válido a la función %1.")
                             .arg(left ? QLatin1String("LEFT") : QLatin1String("RIGHT")));
        return;
    }
    const QString s = ValueAsText(argv[0]);
    ResultText(ctx, left ? s.left(n) : s.right(n));
}

void Left(sqlite3_context* ctx, int, sqlite3_value** argv) { LeftRight(ctx, argv, true); }
void Right(sqlite3_context* ctx, int, sqlite3_value** argv) { LeftRight(ctx, argv, false); }

void CharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int start = argc > 2 && !IsNull(argv[2]) ? sqlite3_value_int(argv[2]) : 1;
    // Callers that know the collation of the operands pass its flags; the forms with two and three
    // arguments search by the default collation.
    const uint32_t flags = argc > 3 ? uint32_t(sqlite3_value_int(argv[3])) : CollationFlagsOf(DefaultCollationName());
    sqlite3_result_int(ctx, CollationIndexOf(ValueAsText(argv[0]), ValueAsText(argv[1]), start, flags));
}

// tsql_replace(text, find, with, flags)
void Replace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    bool tooBig = false;
    // The byte limit goes into the replacement itself, because a short pattern with a long
    // substitute can multiply the size; the growth is stopped while the text is built and not
    // after it.
    const QString out = CollationReplace(ValueAsText(argv[0]), ValueAsText(argv[1]), ValueAsText(argv[2]),
                                         uint32_t(sqlite3_value_int(argv[3])), MaxTextBytes(ctx), &tooBig);
    if (tooBig)
        ResultTooBig(ctx);
    else
        ResultText(ctx, out);
}

void Substring(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1]) || IsNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 start = sqlite3_value_int64(argv[1]);
    const qint64 len = sqlite3_value_int64(argv[2]);
    if (len < 0) {
        ResultError(ctx, QStringLiteral("Se ha pasado un parámetro de longitud no válido a la función SUBSTRING."));
        return;
    }
    const QString s = ValueAsText(argv[0]);
    // A start before the first character uses up part of the length: start 0 with length 3 ends
    // before position 3, so "abcdef" gives "ab". Start -5 with length 3 ends before the text
    // begins and gives an empty text.
    const qint64 from = std::max<qint64>(start, 1);
    const qint64 to = start + len; // exclusive, 1-based
    if (to <= from) {
        ResultText(ctx, QString());
        return;
    }
    ResultText(ctx, s.mid(from - 1, to - from));
}

// Qt's mapping covers accented letters and other scripts, while SQLite's built-in upper() changes
// ASCII letters alone by default.
void Upper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, ValueAsText(argv[0]).toUpper());
}

void Lower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, ValueAsText(argv[0]).toLower());
}

void Space(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[0]);
    // The cap of 8000 is applied before the int cast, so a huge count cannot narrow to a wrong
    // one.
    ResultText(ctx, n < 0 ? QString() : QString(int(std::min<qint64>(n, 8000)), u' '));
}

void Replicate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = sqlite3_value_int64(argv[1]);
    if (n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = ValueAsText(argv[0]);
    const qint64 count = std::min<qint64>(n, 8000);
    // Counts UTF-16 units, each of which needs at least one byte in UTF-8, so no text that would
    // fit is refused here; ResultText checks the exact size. With the count capped at 8000 the
    // product stays within 64 bits.
    if (qint64(text.size()) * count > MaxTextBytes(ctx)) {
        ResultTooBig(ctx);
        return;
    }
    ResultText(ctx, text.repeated(int(count)));
}

// Writes a number right-aligned in a fixed width, by default 10 characters and no decimals:
// 123.456 with width 6 and one decimal is scaled to 1234.56, rounded to 1235 and written " 123.5".
void Str(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int len = argc > 1 ? sqlite3_value_int(argv[1]) : 10;
    const int dec = argc > 2 ? std::clamp(sqlite3_value_int(argv[2]), 0, 16) : 0;
    const double d = sqlite3_value_double(argv[0]);
    const double f = std::pow(10.0, dec);
    QString s = QString::number(std::round(d * f) / f, 'f', dec);
    // A number that does not fit is replaced by asterisks over the whole width, since a cut number
    // would show a wrong amount: 12345 in width 3 gives "***".
    if (s.size() > len)
        s = QString(len, u'*');
    ResultText(ctx, s.rightJustified(len, u' '));
}

// ROUND on exact digits: integers stay integers, doubles are rounded from
// their shortest digits (1.005 is 1.01), texts as the numbers they write.
void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_int(argv[1]);
    const bool truncate = argc > 2 && !IsNull(argv[2]) && sqlite3_value_int(argv[2]) != 0;
    sqlite3_value* v = argv[0];
    try {
        switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
            // An integer has no decimals to round, so it is returned unchanged.
            if (n >= 0) {
                sqlite3_result_value(ctx, v);
                return;
            }
            // Negative places round to tens, hundreds and so on: 1250 at -2 gives 1300, or 1200
            // when truncating. Near the top of the 64-bit range rounding up can leave it, and then
            // ToInt64 has no value.
            const auto r = SqlDecimal::FromInt64(sqlite3_value_int64(v)).Rounded(n, truncate).ToInt64();
            if (!r) {
                sqlite3_result_error(ctx, kBigintOverflow, -1);
                return;
            }
            sqlite3_result_int64(ctx, *r);
            return;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            // Working on the shortest digits avoids the binary expansion, in which 1.005 lies
            // slightly below its written value and would round down.
            const auto exact = SqlDecimal::Shortest(d);
            if (!exact) {
                // beyond 38 digits: huge values have no decimals to round, tiny ones round to zero
                sqlite3_result_double(ctx, std::fabs(d) >= 1 || !std::isfinite(d) ? d : 0.0);
                return;
            }
            sqlite3_result_double(ctx, exact->Rounded(n, truncate).ToDouble());
            return;
        }
        default: {
            SqlDecimal d;
            // Scale -1 keeps the decimals the text has, so the one rounding is the requested one.
            // The result is a double even for a whole number.
            if (!DecimalOf(v, -1, d)) {
                ResultError(ctx, NumberConversionError(QStringLiteral("float")));
                return;
            }
            sqlite3_result_double(ctx, d.Rounded(n, truncate).ToDouble());
            return;
        }
        }
    } catch (const SqlDecimalError&) {
        sqlite3_result_error(ctx, kNumericOverflow, -1);
    }
}

// a op b on decimals of static types (pa, sa) and (pb, sb).
void Dec(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The order is operator, a, pa, sa, b, pb, sb, final, so the operands sit at 1 and 4.
    if (IsNull(argv[1]) || IsNull(argv[4])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* opText = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const char op = opText && opText[0] && !opText[1] ? opText[0] : '\0';
    // The test for '\0' is needed because strchr also finds the terminator of its string, so an
    // empty or longer operator would otherwise pass as valid.
    if (op == '\0' || !std::strchr("+-*/%", op)) {
        ResultError(ctx,
                    QStringLiteral("Operador no válido en una operación con decimales: %1.").arg(TextOf(argv[0])));
        return;
    }
    // Result scale and rounding follow these declared types and not the digits of the values, so
    // the rows of one expression share one type.
    const SqlDecimalType ta{sqlite3_value_int(argv[2]), sqlite3_value_int(argv[3])};
    const SqlDecimalType tb{sqlite3_value_int(argv[5]), sqlite3_value_int(argv[6])};
    try {
        SqlDecimal a, b;
        if (!DecimalOf(argv[1], ta.scale, a) || !DecimalOf(argv[4], tb.scale, b)) {
            ResultError(ctx, NumberConversionError(QStringLiteral("numeric")));
            return;
        }
        // Without the final flag the result stays exact text and can be an operand of another
        // tsql_dec.
        ResultDecimal(ctx, SqlDecimalCompute(op, a, ta, b, tb), sqlite3_value_int(argv[7]) != 0);
    } catch (const SqlDecimalError& e) {
        sqlite3_result_error(ctx, e.kind == SqlDecimalError::DivideByZero ? kDivideByZero : kNumericOverflow, -1);
    }
}

// / and % of integers and doubles: integers divide truncating toward zero,
// and a zero divisor is an error, not NULL.
void DivideOrModulo(sqlite3_context* ctx, sqlite3_value** argv, bool modulo)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    // One double operand makes the whole operation a double one, and a text operand is then read
    // as a double too. Otherwise texts must be whole 64-bit numbers.
    const bool floats = sqlite3_value_type(argv[0]) == SQLITE_FLOAT || sqlite3_value_type(argv[1]) == SQLITE_FLOAT;
    if (floats) {
        double x[2];
        for (int i = 0; i < 2; ++i) {
            const int t = sqlite3_value_type(argv[i]);
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                x[i] = sqlite3_value_double(argv[i]);
            else if (!ParseNumber(TextOf(argv[i]), x[i])) {
                ResultError(ctx, NumberConversionError(QStringLiteral("float")));
                return;
            }
        }
        // Has to be tested by hand: a double division by zero would give an infinity or a NaN,
        // which SQLite turns into NULL for the latter, and not an error.
        if (x[1] == 0) {
            sqlite3_result_error(ctx, kDivideByZero, -1);
            return;
        }
        // fmod keeps the sign of the dividend, like the integer branch: -7.5 % 2 is -1.5.
        sqlite3_result_double(ctx, modulo ? std::fmod(x[0], x[1]) : x[0] / x[1]);
        return;
    }
    qint64 x[2];
    for (int i = 0; i < 2; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_INTEGER) {
            x[i] = sqlite3_value_int64(argv[i]);
            continue;
        }
        bool ok = false;
        x[i] = TextOf(argv[i]).trimmed().toLongLong(&ok);
        if (!ok) {
            ResultError(ctx, IntConversionError(TextOf(argv[i])));
            return;
        }
    }
    if (x[1] == 0) {
        sqlite3_result_error(ctx, kDivideByZero, -1);
        return;
    }
    // The one pair whose quotient, 2^63, does not fit 64 bits. C++ leaves both / and % undefined
    // for it, so the remainder, mathematically 0, is given by hand as well.
    if (x[0] == std::numeric_limits<qint64>::min() && x[1] == -1) {
        if (modulo)
            sqlite3_result_int64(ctx, 0);
        else
            sqlite3_result_error(ctx, kBigintOverflow, -1);
        return;
    }
    // C++ truncates toward zero as wanted: -7 / 2 is -3 and -7 % 2 is -1.
    sqlite3_result_int64(ctx, modulo ? x[0] % x[1] : x[0] / x[1]);
}

void Div(sqlite3_context* ctx, int, sqlite3_value** argv) { DivideOrModulo(ctx, argv, false); }
void Mod(sqlite3_context* ctx, int, sqlite3_value** argv) { DivideOrModulo(ctx, argv, true); }

// tsql_dec_cast(value, source scale or -1, p, s, final)
void DecCast(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    // A NULL source scale counts as unknown. Precision and scale are passed on as they come,
    // because CastToDecimal checks them.
    CastToDecimal(ctx, argv[0], IsNull(argv[1]) ? -1 : sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]),
                  sqlite3_value_int(argv[3]), sqlite3_value_int(argv[4]) != 0);
}

// SUM and AVG of decimals: an exact sum of decimal(38, s).
struct DecimalSum {
    // Coefficient of the running total at the scale below. The struct lives in zeroed memory from
    // SQLite and no constructor runs, so its members must be plain types for which all zero bytes
    // are a valid start.
    SqlDecimal::Coefficient sum;
    // Values added so far, without the NULLs; 0 makes the result NULL.
    qint64 count;
    int scale;
    bool final;
};

void DecSumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The first call for a group allocates the zeroed state, and later calls return the same
    // block.
    auto* acc = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!acc) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    const int scale = sqlite3_value_int(argv[1]);
    if (scale < 0 || scale > SqlDecimal::kMaxPrecision) {
        ResultError(ctx, QStringLiteral("Escala no válida en una suma de decimales: %1.").arg(scale));
        return;
    }
    // Stored for each row, before the NULL test, because the finalizers receive no arguments and
    // read scale and final from here.
    acc->scale = scale;
    acc->final = sqlite3_value_int(argv[2]) != 0;
    if (IsNull(argv[0]))
        return;
    try {
        SqlDecimal d;
        if (!DecimalOf(argv[0], scale, d)) {
            ResultError(ctx, NumberConversionError(QStringLiteral("numeric")));
            return;
        }
        // Coefficients can be added just when they share a scale. An integer or a short text
        // arrives with a smaller one: 2.5 in a sum of scale 2 has to count as 250.
        const SqlDecimal::Coefficient c = d.scale() == scale ? d.coefficient() : d.Rescaled(scale).coefficient();
        // Signed overflow is undefined in C++, so the addition is checked as it happens.
        if (__builtin_add_overflow(acc->sum, c, &acc->sum))
            throw SqlDecimalError(SqlDecimalError::Overflow);
        // The object is built for the check in its constructor and then dropped: 128 bits can hold
        // some numbers of 39 digits, which the sum must refuse.
        SqlDecimal(acc->sum, scale); // within 38 digits
        ++acc->count;
    } catch (const SqlDecimalError&) {
        sqlite3_result_error(ctx, kNumericOverflow, -1);
    }
}

void DecSumFinal(sqlite3_context* ctx)
{
    // Size 0 asks for the existing state without creating one, so the pointer is null when no row
    // was added; the result is then NULL, as for a group of NULLs.
    const auto* acc = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    ResultDecimal(ctx, SqlDecimal(acc->sum, acc->scale), acc->final);
}

// AVG of decimal(p, s) is decimal(38, max(s, 6)): the sum divided by the count, truncated.
void DecAvgFinal(sqlite3_context* ctx)
{
    const auto* acc = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        // The quotient has at least six decimals: 20.00 over 3 gives 6.666666, where rounding
        // would give 6.666667.
        const SqlDecimal avg = SqlDecimalDivide(SqlDecimal(acc->sum, acc->scale), SqlDecimal::FromInt64(acc->count),
                                                std::max(acc->scale, 6), false);
        ResultDecimal(ctx, avg, acc->final);
    } catch (const SqlDecimalError&) {
        sqlite3_result_error(ctx, kNumericOverflow, -1);
    }
}

// AVG of an integer column is an integer: a 64-bit sum over the count, truncated toward zero.
struct IntegerSum {
    // Zeroed by SQLite like DecimalSum, so both members start at 0 without a constructor.
    qint64 sum;
    qint64 count;
};

void AvgIntStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* acc = static_cast<IntegerSum*>(sqlite3_aggregate_context(ctx, sizeof(IntegerSum)));
    if (!acc) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    sqlite3_value* v = argv[0];
    qint64 x = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return;
    case SQLITE_INTEGER:
    // A double loses its decimals on reading, so 2.9 adds 2.
    case SQLITE_FLOAT: x = sqlite3_value_int64(v); break;
    default: {
        bool ok = false;
        x = TextOf(v).trimmed().toLongLong(&ok);
        if (!ok) {
            ResultError(ctx, IntConversionError(TextOf(v)));
            return;
        }
    }
    }
    // The sum has to fit 64 bits even when the average would be small; past that the statement
    // fails.
    if (__builtin_add_overflow(acc->sum, x, &acc->sum)) {
        sqlite3_result_error(ctx, kBigintOverflow, -1);
        return;
    }
    ++acc->count;
}

void AvgIntFinal(sqlite3_context* ctx)
{
    // NULL when no value was added. Otherwise the integer division drops the fraction: 2 and 3
    // average to 2.
    const auto* acc = static_cast<IntegerSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!acc || acc->count == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, acc->sum / acc->count);
}

void NewId(sqlite3_context* ctx, int, sqlite3_value**)
{
    ResultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// ---- connection values ----

void Spid(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, HostOf(ctx)->CurrentSpid()); }
// An identity of 0 means that there is none to report and reads as NULL.
void ResultIdentity(sqlite3_context* ctx, int64_t v)
{
    if (v == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, v);
}
void ScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**) { ResultIdentity(ctx, HostOf(ctx)->ScopeIdentity()); }
void Identity(sqlite3_context* ctx, int, sqlite3_value**) { ResultIdentity(ctx, HostOf(ctx)->LastIdentity()); }
// Returns the value it stores, so the call can stand inside an expression. A NULL argument is read
// as 0, which Identity then reports as NULL.
void SetIdentity(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int64_t v = sqlite3_value_int64(argv[0]);
    HostOf(ctx)->SetLastIdentity(v);
    sqlite3_result_int64(ctx, v);
}
void RowCount(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, HostOf(ctx)->LastRowCount()); }
void TranCount(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_int64(ctx, HostOf(ctx)->TransactionCount());
}
void DbName(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc == 0) {
        ResultText(ctx, HostOf(ctx)->CurrentCatalog());
        return;
    }
    // A NULL id is not looked up; like an id without a name, it ends as an empty name and gives
    // NULL.
    const QString name = IsNull(argv[0]) ? QString() : HostOf(ctx)->DatabaseName(sqlite3_value_int(argv[0]));
    if (name.isEmpty())
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, name);
}
void DbId(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QString name = argc == 0 ? HostOf(ctx)->CurrentCatalog() : IsNull(argv[0]) ? QString() : TextOf(argv[0]);
    // The lookup answers 0 for a name it does not know, and SQL sees that as NULL.
    const int id = HostOf(ctx)->DatabaseId(name.trimmed());
    if (id == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, id);
}
void AppName(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, HostOf(ctx)->CurrentApplication()); }

void SystemUser(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, HostOf(ctx)->CurrentLogin()); }

// ISNUMERIC: 1 when the value converts to one of the server's number
// types: blanks around, an optional currency sign, an optional sign,
// digits with group commas and one decimal point, an optional exponent.
// As on the server, a lone sign or point is numeric.
void IsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int tipo = sqlite3_value_type(argv[0]);
    if (tipo == SQLITE_NULL || tipo == SQLITE_BLOB) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const QString t = TextOf(argv[0]).trimmed();
    if (t.isEmpty()) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    qsizetype i = 0;
    // Tests the current character against a set and is false at the end of the text, so the
    // callers need no bounds check of their own.
    const auto en = [&](QLatin1StringView conjunto) { return i < t.size() && conjunto.contains(t[i]); };
    // The currency sign is taken before the plus or minus, so "$-5" is numeric and "-$5" is not.
    if (t[0] == u'$' || t[0] == QChar(0x20AC) || t[0] == QChar(0xA3))
        ++i;
    if (en(QLatin1StringView("+-")))
        ++i;
    bool punto = false, digitos = false;
    // Commas are skipped wherever they stand before the point, without checking groups of three:
    // "1,234.50" passes and "1.2,3" stops at the comma. The limit of 128 keeps out digits of other
    // scripts, which isDigit accepts.
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            digitos = true;
        else if (t[i] == u',' && !punto)
            continue;
        else if (t[i] == u'.' && !punto)
            punto = true;
        else
            break;
    }
    // An exponent needs digits on both sides: "1e5" and "1d-3" are numeric, "e5" and "1e" are not.
    if (i < t.size() && digitos && en(QLatin1StringView("eEdD"))) {
        ++i;
        if (en(QLatin1StringView("+-")))
            ++i;
        const qsizetype inicio = i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        if (i == inicio) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    // The text is numeric when the scan used it up; in "12abc" it stops at the a and the answer is
    // 0.
    sqlite3_result_int(ctx, i == t.size() ? 1 : 0);
}

// dbo.fnQuorix_GetToken(index, text, separator): element index (from 0) of
// the text split at the separator; empty past the last one.
void GetToken(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 indice = sqlite3_value_int64(argv[0]);
    const QString separador = IsNull(argv[2]) ? QString() : TextOf(argv[2]);
    const QString texto = TextOf(argv[1]);
    // Handled apart because QString::split with an empty separator would break the text into
    // single characters. Without a separator the whole text is element 0.
    if (separador.isEmpty()) {
        ResultText(ctx, indice == 0 ? texto : QString());
        return;
    }
    const QStringList partes = texto.split(separador);
    // Empty elements keep their place: in "a;;c" element 1 is empty and element 2 is "c". A
    // negative index gives an empty text too.
    ResultText(ctx, indice >= 0 && indice < partes.size() ? partes[qsizetype(indice)] : QString());
}

// The number range of a series: its code followed by zeros, and by nines,
// up to its digits; a code already that long is both bounds; code 0 covers
// 0..999999999. False when the bounds do not fit an int.
bool SeriesRange(sqlite3_int64 code, sqlite3_int64 digits, sqlite3_int64& low, sqlite3_int64& high)
{
    if (code == 0) {
        low = 0;
        high = 999999999;
        return true;
    }
    const QString text = QString::number(code);
    // The code has no room left for further digits, so the series holds a single number.
    if (digits <= text.size()) {
        low = high = code;
        return code >= std::numeric_limits<int>::min() && code <= std::numeric_limits<int>::max();
    }
    // An int has at most ten digits, so the bounds could not fit; leaving here also avoids
    // building a very long text.
    if (digits > 10)
        return false;
    bool ok1 = false, ok2 = false;
    // Code 43 with 6 digits covers 430000 to 439999. Code 2 with 10 digits starts at 2000000000,
    // which fits, but ends at 2999999999, which does not, so the series is left out.
    low = (text + QString(qsizetype(digits - text.size()), u'0')).toInt(&ok1);
    high = (text + QString(qsizetype(digits - text.size()), u'9')).toInt(&ok2);
    return ok1 && ok2;
}

// dbo.fnQuorix_GetSerie(number, function): the code of the series of the
// catalog's SERIE whose range holds the number; 0 when none. Where ranges
// overlap, a series of that function comes first, then the narrowest range,
// then the lowest code.
void GetSerie(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const sqlite3_int64 number = sqlite3_value_int64(argv[0]);
    const QString function = IsNull(argv[1]) ? QString() : TextOf(argv[1]).trimmed();
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT Codigo, NumeroDigitos, Funcion FROM main.SERIE", -1, &stmt, nullptr) !=
        SQLITE_OK) {
        // The message is copied before the statement is finalized, because a later call on the
        // connection may replace it. Finalizing a null statement does nothing.
        ResultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_int64 best = 0, bestWidth = 0;
    bool found = false, bestOfFunction = false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
            continue;
        const sqlite3_int64 code = sqlite3_column_int64(stmt, 0);
        sqlite3_int64 low = 0, high = 0;
        // low and high are compared once SeriesRange has accepted them. A NULL number of digits
        // reads as 0, which makes the range the code itself.
        if (!SeriesRange(code, sqlite3_column_int64(stmt, 1), low, high) || number < low || number > high)
            continue;
        const QString own = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)),
                                              sqlite3_column_bytes(stmt, 2))
                                .trimmed();
        // An empty function matches no series, so the width and the code decide alone.
        const bool ofFunction = !function.isEmpty() && own.compare(function, Qt::CaseInsensitive) == 0;
        const sqlite3_int64 width = high - low;
        // Compares function, then width, then code, and moves on just when the earlier one ties.
        // For 430012, series 43 with 6 digits (width 9999) beats series 4 with 6 digits (width
        // 99999), unless only the latter has the requested function. The final tie on the code
        // makes the answer independent of the row order.
        const bool better = !found || (ofFunction != bestOfFunction ? ofFunction
                                       : width != bestWidth         ? width < bestWidth
                                                                    : code < best);
        if (better) {
            best = code;
            bestWidth = width;
            bestOfFunction = ofFunction;
            found = true;
        }
    }
    // The loop also ends when a step fails; without this test a partial scan would pass for a
    // complete one.
    if (rc != SQLITE_DONE) {
        ResultError(ctx, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_finalize(stmt);
    sqlite3_result_int64(ctx, found ? best : 0);
}

} // namespace

// Has to run for each connection that uses these functions. The host is stored as a plain pointer
// with no destructor, so it stays the property of the caller.
void RegisterSqlFunctions(sqlite3* db, SqlFunctionHost* host)
{
    // The deterministic flag allows SQLite to evaluate a call with constant arguments once for a
    // whole statement. Functions that read the clock, the session or a table, create an id or
    // raise an error go without it, so that they are not reused in this way.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const int vol = SQLITE_UTF8;
    // One row per name and argument count; -1 accepts any count.
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // SQLite chooses by name and number of arguments, so each optional argument needs a row of its
    // own with the same handler, which then looks at argc.
    const Fn fns[] = {
        {"tsql_getdate", 0, vol, GetDate},
        {"tsql_todate", 1, det, ToDate},
        {"tsql_dateadd", 3, det, DateAdd},
        {"tsql_datediff", 3, det, DateDiff},
        {"tsql_datepart", 2, det, DatePart},
        {"tsql_convert", 2, det, Convert},
        {"tsql_convert", 3, det, Convert},
        {"tsql_convert", 4, det, Convert},
        {"tsql_convert", 5, det, Convert},
        {"tsql_len", 1, det, Len},
        {"tsql_left", 2, det, Left},
        {"tsql_right", 2, det, Right},
        {"tsql_charindex", 2, det, CharIndex},
        {"tsql_charindex", 3, det, CharIndex},
        {"tsql_charindex", 4, det, CharIndex},
        {"tsql_replace", 4, det, Replace},
        {"tsql_substring", 3, det, Substring},
        {"tsql_upper", 1, det, Upper},
        {"tsql_lower", 1, det, Lower},
        {"tsql_space", 1, det, Space},
        {"tsql_replicate", 2, det, Replicate},
        {"tsql_str", 1, det, Str},
        {"tsql_str", 2, det, Str},
        {"tsql_str", 3, det, Str},
        {"tsql_round", 2, det, Round},
        {"tsql_round", 3, det, Round},
        {"tsql_dec", 8, det, Dec},
        {"tsql_div", 2, det, Div},
        {"tsql_mod", 2, det, Mod},
        {"tsql_dec_cast", 5, det, DecCast},
        {"tsql_newid", 0, vol, NewId},
        {"tsql_spid", 0, vol, Spid},
        {"tsql_scope_identity", 0, vol, ScopeIdentity},
        {"tsql_identity", 0, vol, Identity},
        {"tsql_set_identity", 1, vol, SetIdentity},
        {"tsql_rowcount", 0, vol, RowCount},
        {"tsql_trancount", 0, vol, TranCount},
        {"tsql_db_name", 0, vol, DbName},
        {"tsql_db_name", 1, vol, DbName},
        {"tsql_db_id", 0, vol, DbId},
        {"tsql_db_id", 1, vol, DbId},
        {"tsql_app_name", 0, vol, AppName},
        {"tsql_system_user", 0, vol, SystemUser},
        {"tsql_fnquorix_gettoken", 3, det, GetToken},
        {"tsql_fnquorix_getserie", 2, SQLITE_UTF8, GetSerie},
        {"tsql_isnumeric", 1, det, IsNumeric},
        {"tsql_concat", -1, det, Concat},
        {"tsql_error", 1, vol, RaiseError},
    };
    for (const Fn& f : fns)
        sqlite3_create_function(db, f.name, f.args, f.flags, host, f.fn, nullptr, nullptr);
    struct Aggregate {
        const char* name;
        int args;
        void (*step)(sqlite3_context*, int, sqlite3_value**);
        void (*final)(sqlite3_context*);
    };
    // The decimal sum and average share their step and differ in the finalizer; the state is the
    // same DecimalSum.
    const Aggregate aggregates[] = {
        {"tsql_dec_sum", 3, DecSumStep, DecSumFinal},
        {"tsql_dec_avg", 3, DecSumStep, DecAvgFinal},
        {"tsql_avg_int", 1, AvgIntStep, AvgIntFinal},
    };
    for (const Aggregate& a : aggregates)
        sqlite3_create_function(db, a.name, a.args, det, host, nullptr, a.step, a.final);
}

QString TextTooBigMessage(qint64 maxBytes)
{
    return QStringLiteral("Se intentó aumentar un texto más allá del tamaño máximo permitido de %1 bytes.")
        .arg(maxBytes);
}

QString EngineVersionText()
{
    // sqlite3_libversion names the library in use at run time, which can differ from the header
    // compiled against.
    return QStringLiteral("Quorix ERP - motor embebido SQLite %1 (compatible con el dialecto T-SQL de nivel 90)")
        .arg(QString::fromLatin1(sqlite3_libversion()));
}

namespace {

SqlTypeInfo ComputeTypeOf(const QString& declaredType);

} // namespace

SqlTypeInfo SqlTypeOf(const QString& declaredType)
{
    // One cache per thread needs no lock. The key is the text exactly as written, so "int" and
    // "INT" are two entries with equal contents.
    thread_local QHash<QString, SqlTypeInfo> cache;
    auto it = cache.constFind(declaredType);
    if (it != cache.constEnd())
        return it.value();
    // Keeps the cache bounded by emptying it whole; an entry that is dropped is simply computed
    // again.
    if (cache.size() > 4096)
        cache.clear();
    const SqlTypeInfo info = ComputeTypeOf(declaredType);
    cache.insert(declaredType, info);
    return info;
}

namespace {

SqlTypeInfo ComputeTypeOf(const QString& declaredType)
{
    SqlTypeInfo info;
    QString decl = declaredType.trimmed();
    // "int IDENTITY(1,1)" is reduced to "int" with the flag set. The rest has to go because
    // ParseTypeSpec accepts nothing after the type's own arguments.
    if (decl.contains(QLatin1String("IDENTITY"), Qt::CaseInsensitive)) {
        info.identity = true;
        decl = decl.left(decl.indexOf(QLatin1String("IDENTITY"), 0, Qt::CaseInsensitive)).trimmed();
    }
    const TypeSpec t = ParseTypeSpec(decl);
    const QString& b = t.base;
    if (b.isEmpty())
        return info;
    if (b == QLatin1String("INT") || b == QLatin1String("INTEGER")) {
        info.name = QStringLiteral("int");
        info.size = 4;
        info.precision = 10;
    } else if (b == QLatin1String("SMALLINT")) {
        info.name = QStringLiteral("smallint");
        info.size = 2;
        info.precision = 5;
    } else if (b == QLatin1String("TINYINT")) {
        info.name = QStringLiteral("tinyint");
        info.size = 1;
        info.precision = 3;
    } else if (b == QLatin1String("BIGINT")) {
        info.name = QStringLiteral("bigint");
        info.size = 8;
        info.precision = 19;
    } else if (b == QLatin1String("BIT")) {
        info.name = QStringLiteral("bit");
        info.size = 1;
    } else if (b == QLatin1String("DECIMAL") || b == QLatin1String("NUMERIC")) {
        info.name = b.toLower();
        info.precision = t.a > 0 ? t.a : 18;
        info.scale = t.b >= 0 ? t.b : 0;
        // Storage bytes grow in steps with the precision: up to 9 digits take 5, up to 19 take 9,
        // up to 28 take 13 and the rest 17, so decimal(18, 2) takes 9.
        info.size = info.precision <= 9 ? 5 : info.precision <= 19 ? 9 : info.precision <= 28 ? 13 : 17;
    } else if (b == QLatin1String("FLOAT") || b == QLatin1String("DOUBLE")) {
        info.name = QStringLiteral("float");
        info.size = 8;
        info.precision = 53;
    } else if (b == QLatin1String("REAL")) {
        info.name = QStringLiteral("real");
        info.size = 4;
        info.precision = 24;
    } else if (b == QLatin1String("MONEY")) {
        info.name = QStringLiteral("money");
        info.size = 8;
        info.precision = 19;
        info.scale = 4;
    } else if (b == QLatin1String("DATETIME") || b == QLatin1String("SMALLDATETIME") || b == QLatin1String("DATE")) {
        info.name = b.toLower();
        info.size = b == QLatin1String("DATETIME") ? 8 : b == QLatin1String("DATE") ? 3 : 4;
        // For dates the precision is the length of the written value: 23 characters with
        // milliseconds, 10 for the date alone and 16 up to the minutes.
        info.precision = b == QLatin1String("DATETIME") ? 23 : b == QLatin1String("DATE") ? 10 : 16;
        info.scale = b == QLatin1String("DATETIME") ? 3 : 0;
    } else if (b == QLatin1String("VARCHAR") || b == QLatin1String("CHAR") || b == QLatin1String("NVARCHAR") ||
               b == QLatin1String("NCHAR")) {
        info.name = b.toLower();
        // The declared length as written, not doubled for the national types. MAX becomes the
        // largest int, and a missing or zero length counts as 1.
        info.size = t.a == -2 ? 2147483647 : t.a > 0 ? t.a : 1;
    } else if (b == QLatin1String("TEXT") || b == QLatin1String("NTEXT") || b == QLatin1String("IMAGE")) {
        info.name = b.toLower();
        info.size = 2147483647;
    } else if (b == QLatin1String("VARBINARY") || b == QLatin1String("BINARY")) {
        info.name = b.toLower();
        info.size = t.a == -2 ? 2147483647 : t.a > 0 ? t.a : 1;
    } else if (b == QLatin1String("UNIQUEIDENTIFIER")) {
        info.name = QStringLiteral("uniqueidentifier");
        info.size = 16;
    } else if (b == QLatin1String("SYSNAME")) {
        info.name = QStringLiteral("sysname");
        info.size = 128;
    }
    // A type that matched no branch leaves here with the name still unset, which SqlClassOfType
    // reports as Unknown.
    return info;
}

} // namespace

SqlClass SqlClassOfType(const QString& declaredType)
{
    const QString n = SqlTypeOf(declaredType).name;
    if (n.isEmpty())
        return SqlClass::Unknown;
    // Names from SqlTypeOf are in lower case, so plain searches are enough: "char" covers char,
    // varchar, nchar and nvarchar, and "date" below covers date, datetime and smalldatetime. A
    // uniqueidentifier counts as text because NewId and Convert produce it as one.
    if (n.contains(QLatin1String("char")) || n == QLatin1String("text") || n == QLatin1String("ntext") ||
        n == QLatin1String("sysname") || n == QLatin1String("uniqueidentifier"))
        return SqlClass::Text;
    if (n.contains(QLatin1String("date")))
        return SqlClass::Date;
    if (n == QLatin1String("image") || n.contains(QLatin1String("binary")))
        return SqlClass::Binary;
    // What is left of the names ComputeTypeOf can give are the integer types, bit, the decimals,
    // float, real and money. A new type added there lands here unless it gets a test above.
    return SqlClass::Number;
}
