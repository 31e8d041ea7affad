#include "platform/db/sqlite/SqlFunctions.h"

#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/SqlDates.h"

#include <QDate>
#include <QRegularExpression>
#include <QUuid>
#include <cmath>
#include <sqlite3.h>

namespace {

SqlFunctionHost* HostOf(sqlite3_context* ctx)
{
    return static_cast<SqlFunctionHost*>(sqlite3_user_data(ctx));
}

QString TextOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

bool IsNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void ResultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

const qint64 kDay1900 = QDate(1900, 1, 1).toJulianDay();

// A value taken as a date: stored ISO text, a literal in the SQL date format,
// or a number of days since 1 January 1900.
bool StampOf(sqlite3_value* v, SqlStamp& out, DateOrder order)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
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
    const SqlFunctionHost* host = HostOf(ctx);
    return host ? host->CurrentDateOrder() : SqlDateOrder();
}

bool StampOf(sqlite3_context* ctx, sqlite3_value* v, SqlStamp& out)
{
    return StampOf(v, out, SessionOrder(ctx));
}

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
    return alias.value(p, p);
}

// ---- date functions ----

void GetDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    ResultText(ctx, DateTimeToIso(Now()));
}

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
    const qint64 n = qint64(sqlite3_value_double(argv[1]));
    qint64 day = s.DayNumber(), ms = s.MSecOfDay();
    if (part == QLatin1String("year") || part == QLatin1String("quarter") || part == QLatin1String("month")) {
        const qint64 months = part == QLatin1String("year") ? n * 12 : part == QLatin1String("quarter") ? n * 3 : n;
        const QDate d = QDate(s.year, s.month, 1).addMonths(int(months));
        const int dd = std::min(s.day, d.daysInMonth());
        day = QDate(d.year(), d.month(), dd).toJulianDay();
    } else if (part == QLatin1String("day") || part == QLatin1String("dayofyear") || part == QLatin1String("weekday")) {
        day += n;
    } else if (part == QLatin1String("week")) {
        day += n * 7;
    } else if (part == QLatin1String("hour")) {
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
    return d >= 0 ? d / 7 : -((-d + 6) / 7);
}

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
    const qint64 days = b.DayNumber() - a.DayNumber();
    qint64 r = 0;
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
    case SQLITE_FLOAT: ResultText(ctx, DateTimeToIso(sqlite3_value_double(v))); return;
    case SQLITE_TEXT: {
        const QString s = TextOf(v);
        SqlStamp stamp;
        if (s.trimmed().isEmpty())
            stamp = SqlStamp();
        else if (!ParseDateLiteral(s, SessionOrder(ctx), stamp)) {
            ResultError(ctx, DateConversionError() + QStringLiteral(" ('%1')").arg(s));
            return;
        }
        ResultText(ctx, StampToIso(stamp));
        return;
    }
    default: ResultError(ctx, DateConversionError());
    }
}

// ---- CONVERT / CAST ----

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString FormatStamp(const SqlStamp& s, int style)
{
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString yyyy = QStringLiteral("%1").arg(s.year, 4, 10, QLatin1Char('0'));
    const bool shortYear = style > 0 && style < 100;
    const QString yr = shortYear ? two(s.year % 100) : yyyy;
    const QString hms = two(s.hour) + u':' + two(s.minute) + u':' + two(s.second);
    const QString msec = QStringLiteral("%1").arg(s.msec, 3, 10, QLatin1Char('0'));
    auto ampm = [&]() {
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
    default:
        return QLatin1String(kMonths[s.month - 1]) + u' ' + QStringLiteral("%1").arg(s.day, 2) + u' ' + yyyy + u' ' +
               QStringLiteral("%1").arg(ampm(), 7);
    }
}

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

struct TypeSpec {
    QString base;
    int a = -1, b = -1; // arguments; -2 for MAX
};

TypeSpec ParseTypeSpec(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*([A-Za-z_]+)\s*(?:\(\s*(\w+)\s*(?:,\s*(\d+)\s*)?\))?\s*$)"));
    TypeSpec t;
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        t.base = text.trimmed().toUpper();
        return t;
    }
    t.base = m.captured(1).toUpper();
    if (!m.captured(2).isEmpty())
        t.a = m.captured(2).compare(QLatin1String("MAX"), Qt::CaseInsensitive) == 0 ? -2 : m.captured(2).toInt();
    if (!m.captured(3).isEmpty())
        t.b = m.captured(3).toInt();
    return t;
}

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

void Convert(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const TypeSpec type = ParseTypeSpec(TextOf(argv[0]));
    sqlite3_value* v = argv[1];
    const bool hasStyle = argc > 2 && !IsNull(argv[2]);
    const int style = hasStyle ? sqlite3_value_int(argv[2]) : 0;
    const bool fromDate = argc > 3 && sqlite3_value_int(argv[3]) != 0;
    if (IsNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString& base = type.base;
    auto failTo = [&](const QString& target) {
        ResultError(ctx, QStringLiteral("Error de conversión al convertir el valor '%1' al tipo de datos %2.")
                             .arg(TextOf(v), target.toLower()));
    };
    if (base == QLatin1String("VARCHAR") || base == QLatin1String("NVARCHAR") || base == QLatin1String("CHAR") ||
        base == QLatin1String("NCHAR") || base == QLatin1String("TEXT") || base == QLatin1String("NTEXT") ||
        base == QLatin1String("SYSNAME")) {
        QString s;
        const int t = sqlite3_value_type(v);
        SqlStamp stamp;
        if (fromDate && t == SQLITE_TEXT && ParseIsoStamp(TextOf(v), stamp))
            s = FormatStamp(stamp, style);
        else if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
            s = NumberText(v);
        else
            s = TextOf(v);
        int len = type.a;
        if (len == -1 && base != QLatin1String("TEXT") && base != QLatin1String("NTEXT"))
            len = (base == QLatin1String("CHAR") || base == QLatin1String("NCHAR")) ? 1 : 30;
        if (len >= 0 && s.size() > len)
            s.truncate(len);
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
        case SQLITE_FLOAT: r = qint64(std::trunc(sqlite3_value_double(v))); break;
        default: {
            bool ok = false;
            r = TextOf(v).trimmed().toLongLong(&ok);
            if (!ok) {
                failTo(base == QLatin1String("INTEGER") ? QStringLiteral("int") : base);
                return;
            }
        }
        }
        if (base == QLatin1String("BIT"))
            r = r != 0 ? 1 : 0;
        sqlite3_result_int64(ctx, r);
        return;
    }
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC") || base == QLatin1String("FLOAT") ||
        base == QLatin1String("REAL") || base == QLatin1String("MONEY") || base == QLatin1String("SMALLMONEY")) {
        double d;
        if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
            d = sqlite3_value_double(v);
        else if (!ParseNumber(TextOf(v), d)) {
            failTo(base);
            return;
        }
        int scale = -1;
        if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC"))
            scale = type.b >= 0 ? type.b : 0;
        else if (base.endsWith(QLatin1String("MONEY")))
            scale = 4;
        if (scale >= 0) {
            const double f = std::pow(10.0, scale);
            d = std::round(d * f) / f;
        }
        sqlite3_result_double(ctx, d);
        return;
    }
    if (base == QLatin1String("DATETIME") || base == QLatin1String("SMALLDATETIME") || base == QLatin1String("DATE") ||
        base == QLatin1String("DATETIME2")) {
        SqlStamp s;
        bool known = false;
        const DateOrder session = SessionOrder(ctx);
        const DateOrder order = hasStyle ? OrderOfStyle(style, known, session) : session;
        if (!StampOf(v, s, order)) {
            ResultError(ctx, DateConversionError());
            return;
        }
        if (base == QLatin1String("DATE"))
            s.hour = s.minute = s.second = s.msec = 0;
        if (base == QLatin1String("SMALLDATETIME")) {
            if (s.second >= 30 || (s.second == 29 && s.msec >= 999))
                s = SqlStamp::FromDayNumber(s.DayNumber(), (s.MSecOfDay() / 60000 + 1) * 60000);
            else
                s.second = s.msec = 0;
        }
        ResultText(ctx, StampToIso(s));
        return;
    }
    if (base == QLatin1String("VARBINARY") || base == QLatin1String("BINARY") || base == QLatin1String("IMAGE")) {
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

QString RightTrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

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
    sqlite3_result_int64(ctx, RightTrimmed(ValueAsText(argv[0])).size());
}

void LeftRight(sqlite3_context* ctx, sqlite3_value** argv, bool left)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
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
    sqlite3_result_int(ctx, CollationIndexOf(ValueAsText(argv[0]), ValueAsText(argv[1]), start, 0));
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
    const qint64 from = std::max<qint64>(start, 1);
    const qint64 to = start + len; // exclusive, 1-based
    if (to <= from) {
        ResultText(ctx, QString());
        return;
    }
    ResultText(ctx, s.mid(from - 1, to - from));
}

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
    ResultText(ctx, ValueAsText(argv[0]).repeated(int(std::min<qint64>(n, 8000))));
}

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
    if (s.size() > len)
        s = QString(len, u'*');
    ResultText(ctx, s.rightJustified(len, u' '));
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const int n = sqlite3_value_int(argv[1]);
    const bool truncate = argc > 2 && !IsNull(argv[2]) && sqlite3_value_int(argv[2]) != 0;
    const double f = std::pow(10.0, n);
    const double d = sqlite3_value_double(argv[0]);
    const double r = truncate ? std::trunc(d * f) / f : std::round(d * f) / f;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        sqlite3_result_int64(ctx, qint64(r));
    else
        sqlite3_result_double(ctx, r);
}

void NewId(sqlite3_context* ctx, int, sqlite3_value**)
{
    ResultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// ---- connection values ----

void Spid(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int64(ctx, HostOf(ctx)->CurrentSpid()); }
void ResultIdentity(sqlite3_context* ctx, int64_t v)
{
    if (v == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, v);
}
void ScopeIdentity(sqlite3_context* ctx, int, sqlite3_value**) { ResultIdentity(ctx, HostOf(ctx)->ScopeIdentity()); }
void Identity(sqlite3_context* ctx, int, sqlite3_value**) { ResultIdentity(ctx, HostOf(ctx)->LastIdentity()); }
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
    const QString name = IsNull(argv[0]) ? QString() : HostOf(ctx)->DatabaseName(sqlite3_value_int(argv[0]));
    if (name.isEmpty())
        sqlite3_result_null(ctx);
    else
        ResultText(ctx, name);
}
void DbId(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QString name = argc == 0 ? HostOf(ctx)->CurrentCatalog() : IsNull(argv[0]) ? QString() : TextOf(argv[0]);
    const int id = HostOf(ctx)->DatabaseId(name.trimmed());
    if (id == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, id);
}
void AppName(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, HostOf(ctx)->CurrentApplication()); }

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
    const auto en = [&](QLatin1StringView conjunto) { return i < t.size() && conjunto.contains(t[i]); };
    if (t[0] == u'$' || t[0] == QChar(0x20AC) || t[0] == QChar(0xA3))
        ++i;
    if (en(QLatin1StringView("+-")))
        ++i;
    bool punto = false, digitos = false;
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
    if (separador.isEmpty()) {
        ResultText(ctx, indice == 0 ? texto : QString());
        return;
    }
    const QStringList partes = texto.split(separador);
    ResultText(ctx, indice >= 0 && indice < partes.size() ? partes[qsizetype(indice)] : QString());
}

} // namespace

void RegisterSqlFunctions(sqlite3* db, SqlFunctionHost* host)
{
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const int vol = SQLITE_UTF8;
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn fns[] = {
        {"tsql_getdate", 0, vol, GetDate},
        {"tsql_todate", 1, det, ToDate},
        {"tsql_dateadd", 3, det, DateAdd},
        {"tsql_datediff", 3, det, DateDiff},
        {"tsql_datepart", 2, det, DatePart},
        {"tsql_convert", 2, det, Convert},
        {"tsql_convert", 3, det, Convert},
        {"tsql_convert", 4, det, Convert},
        {"tsql_len", 1, det, Len},
        {"tsql_left", 2, det, Left},
        {"tsql_right", 2, det, Right},
        {"tsql_charindex", 2, det, CharIndex},
        {"tsql_charindex", 3, det, CharIndex},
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
        {"tsql_fnquorix_gettoken", 3, det, GetToken},
        {"tsql_isnumeric", 1, det, IsNumeric},
    };
    for (const Fn& f : fns)
        sqlite3_create_function(db, f.name, f.args, f.flags, host, f.fn, nullptr, nullptr);
}

QString EngineVersionText()
{
    return QStringLiteral("Quorix ERP - motor embebido SQLite %1 (compatible con el dialecto T-SQL de nivel 90)")
        .arg(QString::fromLatin1(sqlite3_libversion()));
}

namespace {

SqlTypeInfo ComputeTypeOf(const QString& declaredType);

} // namespace

SqlTypeInfo SqlTypeOf(const QString& declaredType)
{
    thread_local QHash<QString, SqlTypeInfo> cache;
    auto it = cache.constFind(declaredType);
    if (it != cache.constEnd())
        return it.value();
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
        info.precision = b == QLatin1String("DATETIME") ? 23 : b == QLatin1String("DATE") ? 10 : 16;
        info.scale = b == QLatin1String("DATETIME") ? 3 : 0;
    } else if (b == QLatin1String("VARCHAR") || b == QLatin1String("CHAR") || b == QLatin1String("NVARCHAR") ||
               b == QLatin1String("NCHAR")) {
        info.name = b.toLower();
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
    return info;
}

} // namespace

SqlClass SqlClassOfType(const QString& declaredType)
{
    const QString n = SqlTypeOf(declaredType).name;
    if (n.isEmpty())
        return SqlClass::Unknown;
    if (n.contains(QLatin1String("char")) || n == QLatin1String("text") || n == QLatin1String("ntext") ||
        n == QLatin1String("sysname") || n == QLatin1String("uniqueidentifier"))
        return SqlClass::Text;
    if (n.contains(QLatin1String("date")))
        return SqlClass::Date;
    if (n == QLatin1String("image") || n.contains(QLatin1String("binary")))
        return SqlClass::Binary;
    return SqlClass::Number;
}
