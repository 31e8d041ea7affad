#include "platform/db/odbc/OdbcSession.h"

#include "platform/db/odbc/OdbcConnectionString.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <string>

#include <sql.h>
#include <sqlext.h>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 16-bit SQLWCHAR");

namespace {

// SQL Server's types that ODBC's headers do not name.
constexpr SQLSMALLINT SqlSsTime2 = -154;
constexpr SQLSMALLINT SqlSsTimestampOffset = -155;

// Alias of the identity read back after an INSERT; unlikely in a real query.
const QString IdentityColumn = QStringLiteral("QuorixScopeIdentity_9F3A");

SQLHENV Environment()
{
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return SQLHENV(SQL_NULL_HENV);
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    if (env == SQL_NULL_HENV)
        throw EDatabaseError(QStringLiteral("No se puede iniciar el gestor de controladores ODBC"));
    return env;
}

SQLWCHAR* Wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

QString FromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// "[unixODBC][FreeTDS][SQL Server]texto" -> "texto": what the server said.
QString WithoutOrigin(QString text)
{
    while (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0)
            break;
        text.remove(0, close + 1);
    }
    return text.trimmed();
}

struct Diagnostic {
    QString State;
    QString Text;
};

std::vector<Diagnostic> Diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::vector<Diagnostic> result;
    if (handle == SQL_NULL_HANDLE)
        return result;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::vector<SQLWCHAR> message(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message.data(),
                                      SQLSMALLINT(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(size_t(length) + 1);
            rc = SQLGetDiagRecW(type, handle, record, state, &native, message.data(), SQLSMALLINT(message.size()),
                                &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        const qsizetype chars = std::min<qsizetype>(length, qsizetype(message.size()) - 1);
        result.push_back({FromWide(state, 5), WithoutOrigin(FromWide(message.data(), chars))});
    }
    return result;
}

// The server's message: its first error, or every one (connection failures,
// whose first line alone says little).
QString ErrorText(SQLSMALLINT type, SQLHANDLE handle, bool all)
{
    const std::vector<Diagnostic> records = Diagnostics(type, handle);
    QStringList errors;
    for (const Diagnostic& d : records)
        if (!d.State.startsWith(QLatin1String("01")) && !d.Text.isEmpty() && !errors.contains(d.Text))
            errors << d.Text;
    if (errors.isEmpty())
        for (const Diagnostic& d : records)
            if (!d.Text.isEmpty())
                errors << d.Text;
    if (errors.isEmpty())
        return QStringLiteral("Error del controlador ODBC sin descripción");
    return all ? errors.join(u'\n') : errors.first();
}

[[noreturn]] void RaiseFrom(SQLSMALLINT type, SQLHANDLE handle, bool all = false)
{
    throw EDatabaseError(ErrorText(type, handle, all));
}

// First word of the batch, past blanks and comments.
QString FirstWord(const QString& sql)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (sql.mid(i, 2) == u"--") {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (sql.mid(i, 2) == u"/*") {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && (sql[j].isLetter() || sql[j] == u'_'))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

struct Statement {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Statement(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h)))
            RaiseFrom(SQL_HANDLE_DBC, dbc);
    }
    ~Statement()
    {
        if (h != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Storage of one bound parameter; it must outlive the execution.
struct Parameter {
    std::u16string text;
    QByteArray bytes;
    SQLBIGINT big = 0;
    SQLINTEGER integer = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    SQLLEN indicator = 0;
};

void BindParameter(SQLHSTMT stmt, SQLUSMALLINT number, const Variant& value, Parameter& p)
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN bufferLength = 0;
    switch (value.VarType()) {
    case TVarType::Empty:
    case TVarType::Null:
        p.text = u" ";
        data = p.text.data();
        bufferLength = 2;
        sqlType = SQL_VARCHAR;
        p.indicator = SQL_NULL_DATA;
        break;
    case TVarType::Integer: {
        const int64_t v = value.AsInteger();
        if (v >= std::numeric_limits<SQLINTEGER>::min() && v <= std::numeric_limits<SQLINTEGER>::max()) {
            p.integer = SQLINTEGER(v);
            cType = SQL_C_SLONG;
            sqlType = SQL_INTEGER;
            data = &p.integer;
        } else {
            p.big = v;
            cType = SQL_C_SBIGINT;
            sqlType = SQL_BIGINT;
            data = &p.big;
        }
        size = 0;
        break;
    }
    case TVarType::Float:
        p.real = value.AsFloat();
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        size = 15;
        data = &p.real;
        break;
    case TVarType::Boolean:
        p.bit = value.AsBoolean() ? 1 : 0;
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        size = 1;
        data = &p.bit;
        break;
    case TVarType::String: {
        const QString s = value.AsString();
        p.text = s.toStdU16String();
        if (p.text.empty())
            p.text = u" "; // a valid pointer; the length below says empty
        // Texts the server's code page holds go as varchar, as the
        // original provider sends them, so indexes on varchar keys seek.
        const bool ansi = IsWindows1252(s);
        sqlType = ansi ? (s.size() > 8000 ? SQL_LONGVARCHAR : SQL_VARCHAR)
                       : (s.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR);
        size = SQLULEN(std::max<qsizetype>(1, s.size()));
        data = p.text.data();
        bufferLength = SQLLEN(p.text.size() * sizeof(char16_t));
        p.indicator = SQLLEN(s.size() * qsizetype(sizeof(char16_t)));
        break;
    }
    case TVarType::DateTime: {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
        DecodeDateTime(value.AsDateTime(), y, mo, d, h, mi, s, ms);
        p.timestamp = {SQLSMALLINT(y), SQLUSMALLINT(mo), SQLUSMALLINT(d), SQLUSMALLINT(h),
                       SQLUSMALLINT(mi), SQLUSMALLINT(s), SQLUINTEGER(ms) * 1000000u};
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        size = 23;
        digits = 3;
        data = &p.timestamp;
        bufferLength = sizeof p.timestamp;
        break;
    }
    case TVarType::Bytes:
        p.bytes = value.AsBytes();
        if (p.bytes.isEmpty())
            p.bytes = QByteArray(1, '\0');
        cType = SQL_C_BINARY;
        sqlType = value.AsBytes().size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY;
        size = SQLULEN(std::max<qsizetype>(1, value.AsBytes().size()));
        data = p.bytes.data();
        bufferLength = value.AsBytes().size();
        p.indicator = value.AsBytes().size();
        break;
    case TVarType::Array:
        throw EDatabaseError(
            QStringLiteral("El parámetro %1 es una matriz y no se puede enviar a SQL Server").arg(number));
    }
    if (!SQL_SUCCEEDED(SQLBindParameter(stmt, number, SQL_PARAM_INPUT, cType, sqlType, size, digits, data,
                                        bufferLength, &p.indicator)))
        RaiseFrom(SQL_HANDLE_STMT, stmt);
}

QString ColumnText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR buffer[512];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, column, field, buffer, sizeof buffer, &length, nullptr)))
        return QString();
    const qsizetype chars = std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511);
    return FromWide(buffer, chars);
}

SQLLEN ColumnNumber(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLLEN value = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, column, field, nullptr, 0, nullptr, &value)))
        return 0;
    return value;
}

struct ColumnReader {
    SqlColumn column;
    SQLSMALLINT sqlType = 0;
};

std::vector<ColumnReader> DescribeColumns(SQLHSTMT stmt, SQLSMALLINT count)
{
    std::vector<ColumnReader> columns;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[512];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, i, name, 512, &nameLength, &type, &size, &digits, &nullable)))
            RaiseFrom(SQL_HANDLE_STMT, stmt);
        ColumnReader r;
        r.sqlType = type;
        r.column.Name = FromWide(name, std::min<qsizetype>(nameLength, 511));
        r.column.TypeName = ColumnText(stmt, i, SQL_DESC_TYPE_NAME);
        r.column.Size = int(std::min<SQLULEN>(size, SQLULEN(std::numeric_limits<int>::max())));
        r.column.Precision = int(ColumnNumber(stmt, i, SQL_DESC_PRECISION));
        r.column.Scale = int(ColumnNumber(stmt, i, SQL_DESC_SCALE));
        r.column.Nullable = nullable != SQL_NO_NULLS;
        r.column.Identity = ColumnNumber(stmt, i, SQL_DESC_AUTO_UNIQUE_VALUE) == SQL_TRUE;
        r.column.OriginCatalog = ColumnText(stmt, i, SQL_DESC_CATALOG_NAME);
        r.column.OriginTable = ColumnText(stmt, i, SQL_DESC_BASE_TABLE_NAME);
        r.column.OriginColumn = ColumnText(stmt, i, SQL_DESC_BASE_COLUMN_NAME);
        columns.push_back(std::move(r));
    }
    return columns;
}

// Reads text or binary data in pieces; false for NULL.
template <typename Unit>
bool ReadLong(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, std::basic_string<Unit>& out)
{
    constexpr qsizetype chunk = 4096;
    std::vector<Unit> buffer(chunk);
    const qsizetype terminator = cType == SQL_C_BINARY ? 0 : 1;
    out.clear();
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(stmt, column, cType, buffer.data(), SQLLEN(chunk * sizeof(Unit)), &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc))
            RaiseFrom(SQL_HANDLE_STMT, stmt);
        if (indicator == SQL_NULL_DATA)
            return false;
        const qsizetype room = chunk - terminator;
        qsizetype units = room;
        if (indicator != SQL_NO_TOTAL && indicator / qsizetype(sizeof(Unit)) <= room)
            units = indicator / qsizetype(sizeof(Unit));
        out.append(buffer.data(), size_t(units));
        if (rc == SQL_SUCCESS)
            return true;
    }
}

Variant ReadValue(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT sqlType)
{
    SQLLEN indicator = 0;
    auto get = [&](SQLSMALLINT cType, void* target, SQLLEN size) {
        if (!SQL_SUCCEEDED(SQLGetData(stmt, column, cType, target, size, &indicator)))
            RaiseFrom(SQL_HANDLE_STMT, stmt);
        return indicator != SQL_NULL_DATA;
    };
    switch (sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        SQLBIGINT v = 0;
        return get(SQL_C_SBIGINT, &v, 0) ? Variant(int64_t(v)) : Variant::Null();
    }
    case SQL_BIT: {
        unsigned char v = 0;
        return get(SQL_C_BIT, &v, 0) ? Variant(v != 0) : Variant::Null();
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        double v = 0;
        return get(SQL_C_DOUBLE, &v, 0) ? Variant(v) : Variant::Null();
    }
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
    case SqlSsTimestampOffset: {
        SQL_TIMESTAMP_STRUCT t{};
        if (!get(SQL_C_TYPE_TIMESTAMP, &t, sizeof t))
            return Variant::Null();
        TDateTime date = 0;
        TDateTime time = 0;
        if (!TryEncodeDate(t.year, t.month, t.day, date) ||
            !TryEncodeTime(t.hour, t.minute, t.second, int(t.fraction / 1000000u), time))
            throw EDatabaseError(QStringLiteral("Fecha fuera de rango en la columna %1").arg(column));
        return Variant::FromDateTime(date >= 0 ? date + time : date - time);
    }
    case SQL_TYPE_TIME:
    case SqlSsTime2: {
        SQL_TIME_STRUCT t{};
        if (!get(SQL_C_TYPE_TIME, &t, sizeof t))
            return Variant::Null();
        TDateTime time = 0;
        if (!TryEncodeTime(t.hour, t.minute, t.second, 0, time))
            throw EDatabaseError(QStringLiteral("Hora fuera de rango en la columna %1").arg(column));
        return Variant::FromDateTime(time);
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        std::basic_string<char> bytes;
        if (!ReadLong(stmt, column, SQL_C_BINARY, bytes))
            return Variant::Null();
        return Variant(QByteArray(bytes.data(), qsizetype(bytes.size())));
    }
    default: {
        std::u16string text;
        if (!ReadLong(stmt, column, SQL_C_WCHAR, text))
            return Variant::Null();
        return Variant(QString::fromStdU16String(text));
    }
    }
}

QString IsolationText(SqlIsolation level)
{
    switch (level) {
    case SqlIsolation::ReadUncommitted: return QStringLiteral("READ UNCOMMITTED");
    case SqlIsolation::ReadCommitted: return QStringLiteral("READ COMMITTED");
    case SqlIsolation::RepeatableRead: return QStringLiteral("REPEATABLE READ");
    case SqlIsolation::Serializable: return QStringLiteral("SERIALIZABLE");
    case SqlIsolation::Snapshot: return QStringLiteral("SNAPSHOT");
    }
    return QStringLiteral("READ COMMITTED");
}

bool IsIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool IsIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$';
}

} // namespace

OdbcBatch OdbcBindParameters(const QString& sql, const std::vector<SqlParam>& params)
{
    OdbcBatch batch;
    if (params.empty()) {
        batch.Sql = sql;
        return batch;
    }
    auto bareName = [](const QString& name) {
        return name.startsWith(u':') || name.startsWith(u'@') ? name.mid(1) : name;
    };
    size_t nextPositional = 0;
    auto takePositional = [&]() -> const SqlParam* {
        while (nextPositional < params.size() && !params[nextPositional].Name.isEmpty())
            ++nextPositional;
        return nextPositional < params.size() ? &params[nextPositional++] : nullptr;
    };
    const qsizetype n = sql.size();
    QString& out = batch.Sql;
    out.reserve(n);
    qsizetype i = 0;
    int marks = 0;
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = i + 1;
        if (c == u'\'' || c == u'"' || c == u'[') {
            // A literal or a quoted name, doubled closers included.
            const QChar closer = c == u'[' ? QChar(u']') : c;
            while (end < n) {
                if (sql[end] == closer) {
                    if (end + 1 < n && sql[end + 1] == closer) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (end < n && sql[end] != u'\n')
                ++end;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int depth = 1; // T-SQL comments nest
            end = i + 2;
            while (end < n && depth > 0) {
                if (sql.mid(end, 2) == u"/*") {
                    ++depth;
                    end += 2;
                } else if (sql.mid(end, 2) == u"*/") {
                    --depth;
                    end += 2;
                } else {
                    ++end;
                }
            }
        } else if (c == u'?') {
            ++marks;
            const SqlParam* p = takePositional();
            if (!p)
                throw EDatabaseError(QStringLiteral("Falta el valor del parámetro %1 de la sentencia").arg(marks));
            batch.Values.push_back(p->Value);
            out += u'?';
            i = end;
            continue;
        } else if ((c == u':' || c == u'@') && i + 1 < n && IsIdentifierStart(sql[i + 1]) &&
                   (i == 0 || (!IsIdentifierChar(sql[i - 1]) && sql[i - 1] != u':'))) {
            while (end < n && IsIdentifierChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            const SqlParam* match = nullptr;
            for (const SqlParam& p : params)
                if (!p.Name.isEmpty() && bareName(p.Name).compare(name, Qt::CaseInsensitive) == 0) {
                    match = &p;
                    break;
                }
            if (match) {
                ++marks;
                batch.Values.push_back(match->Value);
                out += u'?';
                i = end;
                continue;
            }
        }
        out += QStringView(sql).mid(i, end - i);
        i = end;
    }
    return batch;
}

struct OdbcSession::Handles {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    int txDepth = 0;
    SqlIsolation isolation = SqlIsolation::ReadCommitted;
    bool isolationSet = false;
    int64_t lastIdentity = 0;
    int64_t spid = 0;
    int queryTimeout = 0;
    QString application;
};

OdbcSession::OdbcSession() : m(std::make_unique<Handles>()) {}

OdbcSession::~OdbcSession()
{
    try {
        Close();
    } catch (const std::exception&) {
        // closing never throws out of a destructor
    }
}

bool OdbcSession::IsOpen() const
{
    return m->connected;
}

void OdbcSession::Open(const QString& connectionString)
{
    Open(ParseConnectionString(connectionString));
}

void OdbcSession::Open(const ConnectionString& connection)
{
    Close();
    const OdbcLogin login = OdbcLoginFromOleDb(connection, FreeTdsDriver(), KerberosConfigured());
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, Environment(), &dbc)))
        RaiseFrom(SQL_HANDLE_ENV, Environment());
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(login.LoginTimeout)), 0);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, Wide(login.ConnectionString),
                                           SQLSMALLINT(login.ConnectionString.size()), nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        const QString message = ErrorText(SQL_HANDLE_DBC, dbc, true);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw EDatabaseError(message);
    }
    m->dbc = dbc;
    m->connected = true;
    m->txDepth = 0;
    m->lastIdentity = 0;
    m->application = connection.ApplicationName;
    try {
        const SqlResult spid = Execute(QStringLiteral("SELECT @@SPID"));
        m->spid = spid.Rows.empty() ? 0 : spid.Rows.front().front().AsInteger();
        if (m->isolationSet)
            SetIsolationLevel(m->isolation);
    } catch (...) {
        Close();
        throw;
    }
}

void OdbcSession::Close()
{
    if (m->dbc == SQL_NULL_HDBC)
        return;
    // Leaving with a transaction open gives up its changes, as the server would.
    if (m->txDepth > 0)
        SQLEndTran(SQL_HANDLE_DBC, m->dbc, SQL_ROLLBACK);
    SQLDisconnect(m->dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m->dbc);
    m->dbc = SQL_NULL_HDBC;
    m->connected = false;
    m->txDepth = 0;
    m->spid = 0;
    m->application.clear();
}

namespace {

void RequireConnection(bool connected)
{
    if (!connected)
        throw EDatabaseError(QStringLiteral("La conexión con SQL Server no está abierta"));
}

} // namespace

QString OdbcSession::Catalog() const
{
    if (!m->connected)
        return QString();
    SQLWCHAR buffer[512];
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(m->dbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length)))
        RaiseFrom(SQL_HANDLE_DBC, m->dbc);
    return FromWide(buffer, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 511));
}

QString OdbcSession::ApplicationName() const
{
    return m->application;
}

int64_t OdbcSession::Spid() const
{
    return m->spid;
}

void OdbcSession::SetQueryTimeout(int seconds)
{
    m->queryTimeout = seconds > 0 ? seconds : 0;
}

SqlResult OdbcSession::Execute(const QString& sql, const std::vector<Variant>& positional)
{
    std::vector<SqlParam> params;
    params.reserve(positional.size());
    for (const Variant& v : positional)
        params.push_back({QString(), v});
    return Execute(sql, params);
}

SqlResult OdbcSession::ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params)
{
    RequireConnection(m->connected);
    const bool own = m->txDepth == 0;
    if (own)
        BeginTransaction();
    else
        Execute(QStringLiteral("SAVE TRANSACTION qx_solo_lectura"));
    const auto undo = [&] {
        if (own)
            RollbackTransaction();
        else
            Execute(QStringLiteral("ROLLBACK TRANSACTION qx_solo_lectura"));
    };
    SqlResult result;
    try {
        result = Execute(sql, params);
    } catch (...) {
        try {
            undo();
        } catch (...) {
        }
        throw;
    }
    undo();
    return result;
}

SqlResult OdbcSession::Execute(const QString& sql, const std::vector<SqlParam>& params)
{
    RequireConnection(m->connected);
    const OdbcBatch bound = OdbcBindParameters(sql, params);
    const bool insert = FirstWord(sql) == u"INSERT";
    // SCOPE_IDENTITY() only sees its own batch: ask in the same one.
    const QString batch =
        insert ? bound.Sql + QStringLiteral("\nSELECT SCOPE_IDENTITY() AS ") + IdentityColumn : bound.Sql;

    Statement stmt(m->dbc);
    if (m->queryTimeout > 0)
        SQLSetStmtAttr(stmt.h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(m->queryTimeout)), 0);
    std::vector<Parameter> buffers(bound.Values.size());
    for (size_t i = 0; i < bound.Values.size(); ++i)
        BindParameter(stmt.h, SQLUSMALLINT(i + 1), bound.Values[i], buffers[i]);

    SqlResult result;
    result.LastIdentity = 0;
    bool haveRows = false;
    SQLRETURN rc = SQLExecDirectW(stmt.h, Wide(batch), SQLINTEGER(batch.size()));
    if (rc == SQL_NO_DATA) {
        // The first statement changed no row (an UPDATE or DELETE that
        // matched none: 0) or was not counted (SET ...: -1); the rest of
        // the batch, if any, follows.
        SQLLEN count = 0;
        result.RowsAffected = SQL_SUCCEEDED(SQLRowCount(stmt.h, &count)) ? qint64(count) : 0;
        if (result.RowsAffected < -1)
            result.RowsAffected = -1;
        rc = SQLMoreResults(stmt.h);
        if (rc == SQL_ERROR) {
            const std::vector<Diagnostic> d = Diagnostics(SQL_HANDLE_STMT, stmt.h);
            if (!d.empty() && d.front().State == u"HY010") // nothing was left to read
                rc = SQL_NO_DATA;
        }
    }
    for (;;) {
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            RaiseFrom(SQL_HANDLE_STMT, stmt.h);
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.h, &columns)))
            RaiseFrom(SQL_HANDLE_STMT, stmt.h);
        if (columns > 0) {
            std::vector<ColumnReader> readers = DescribeColumns(stmt.h, columns);
            const bool identityRows = insert && columns == 1 && readers[0].column.Name == IdentityColumn;
            if (identityRows || !haveRows) {
                std::vector<SqlRow> rows;
                for (;;) {
                    const SQLRETURN f = SQLFetch(stmt.h);
                    if (f == SQL_NO_DATA)
                        break;
                    if (!SQL_SUCCEEDED(f))
                        RaiseFrom(SQL_HANDLE_STMT, stmt.h);
                    SqlRow row;
                    row.reserve(readers.size());
                    for (size_t c = 0; c < readers.size(); ++c)
                        row.push_back(ReadValue(stmt.h, SQLUSMALLINT(c + 1), readers[c].sqlType));
                    rows.push_back(std::move(row));
                }
                if (identityRows) {
                    if (!rows.empty() && !rows.front().front().IsNull())
                        result.LastIdentity = int64_t(std::llround(rows.front().front().AsFloat()));
                } else {
                    haveRows = true;
                    for (ColumnReader& r : readers)
                        result.Columns.push_back(std::move(r.column));
                    result.Rows = std::move(rows);
                }
            }
        } else {
            SQLLEN count = -1;
            if (SQL_SUCCEEDED(SQLRowCount(stmt.h, &count)) && count >= 0)
                result.RowsAffected = count;
        }
        rc = SQLMoreResults(stmt.h);
    }
    if (insert)
        m->lastIdentity = result.LastIdentity;
    return result;
}


int64_t OdbcSession::LastIdentity() const
{
    return m->lastIdentity;
}

QStringList OdbcSession::TableNames()
{
    const SqlResult r = Execute(QStringLiteral(
        "SELECT name FROM sys.objects WHERE type IN ('U', 'V') AND is_ms_shipped = 0 ORDER BY name"));
    QStringList names;
    for (const SqlRow& row : r.Rows)
        names << row.front().AsString();
    return names;
}

namespace {

void SetAutocommit(SQLHDBC dbc, bool on)
{
    const SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0)))
        RaiseFrom(SQL_HANDLE_DBC, dbc);
}

} // namespace

void OdbcSession::BeginTransaction()
{
    RequireConnection(m->connected);
    if (m->txDepth == 0)
        SetAutocommit(m->dbc, false);
    ++m->txDepth;
}

void OdbcSession::CommitTransaction()
{
    RequireConnection(m->connected);
    if (m->txDepth == 0)
        throw EDatabaseError(
            QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."));
    if (m->txDepth == 1) {
        // A failed commit leaves the transaction open for a rollback.
        if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m->dbc, SQL_COMMIT)))
            RaiseFrom(SQL_HANDLE_DBC, m->dbc);
        m->txDepth = 0;
        SetAutocommit(m->dbc, true);
        return;
    }
    --m->txDepth;
}

void OdbcSession::RollbackTransaction()
{
    RequireConnection(m->connected);
    if (m->txDepth == 0)
        throw EDatabaseError(
            QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."));
    const bool done = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m->dbc, SQL_ROLLBACK));
    const QString message = done ? QString() : ErrorText(SQL_HANDLE_DBC, m->dbc, false);
    m->txDepth = 0;
    SetAutocommit(m->dbc, true);
    if (!done)
        throw EDatabaseError(message);
}

bool OdbcSession::InTransaction() const
{
    return m->txDepth > 0;
}

int OdbcSession::TransactionLevel() const
{
    return m->txDepth;
}

void OdbcSession::SetIsolationLevel(SqlIsolation level)
{
    if (m->connected)
        Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + IsolationText(level));
    m->isolation = level;
    m->isolationSet = true;
}

SqlIsolation OdbcSession::IsolationLevel() const
{
    return m->isolation;
}
