/*
 * Runs T-SQL sessions on SQLite: a data folder is a server, a ".db" file in it a database, and one
 * connection serves the sessions that share a database. A statement is translated to SQLite text,
 * reusing earlier translations by exact text or by shape; then the catalogs it names are attached,
 * its parameters bound and its rows read back as server types. Engine errors are turned into
 * server-style messages. Sessions on one connection also share its transaction, tracked by a count
 * and a generation number. The folder part opens, parks, creates, drops, backs up and restores
 * databases under one process-wide mutex.
 */
#include "platform/db/sqlite/SqliteEngine.h"

#include "platform/db/sqlite/DataFiles.h"
#include "platform/db/sqlite/SqlCatalog.h"
#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRecursiveMutex>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace {

// The caches fill up in different ways: at its limit the statement cache drops its least recently
// used entry, while the translation and shape caches are emptied whole and start again.
constexpr int kStatementCacheSize = 256;
constexpr int kTranslationCacheSize = 512;
constexpr int kShapeCacheSize = 256;
constexpr int kIdleHandles = 8;
constexpr int kBusyTimeoutMs = 10000;

// Recursive, so a thread that already holds it can call FolderOf, Acquire or the database
// operations, which lock it themselves, without blocking on its own lock.
QRecursiveMutex& EngineMutex()
{
    static QRecursiveMutex m;
    return m;
}

// A null pointer becomes an empty text, so a SQL NULL in a text column and a missing name from the
// engine read the same here. Callers that must tell NULL from '' have to look at the value type
// first.
QString Utf8(const char* s)
{
    return QString::fromUtf8(s ? s : "");
}

[[noreturn]] void Fail(const QString& message)
{
    throw EDatabaseError(message);
}

enum ValueKind { KindAuto, KindInt, KindFloat, KindBool, KindText, KindDate, KindBytes };

// Picks how ReadValue decodes a column. The substring tests cover families: "int" takes smallint
// and bigint, "money" takes smallmoney, "date" takes smalldatetime. Decimals are read as floating
// point. An empty name gives KindAuto, where the stored value decides; a name that matches no test
// is read as text.
int KindOfType(const QString& n)
{
    if (n.isEmpty())
        return KindAuto;
    if (n == QLatin1String("bit"))
        return KindBool;
    if (n.contains(QLatin1String("int")))
        return KindInt;
    if (n == QLatin1String("decimal") || n == QLatin1String("numeric") || n == QLatin1String("float") ||
        n == QLatin1String("real") || n.contains(QLatin1String("money")))
        return KindFloat;
    if (n.contains(QLatin1String("date")))
        return KindDate;
    if (n == QLatin1String("image") || n.contains(QLatin1String("binary")))
        return KindBytes;
    return KindText;
}

// The handles are opened without mutexes, so the column's value object is
// read directly: one call into the engine per cell instead of two or three.
// The value is built in its place at the end of the row.
void ReadValue(sqlite3_stmt* st, int i, int kind, SqlRow& row, DateOrder order)
{
    sqlite3_value* value = sqlite3_column_value(st, i);
    // Read the type before the value: sqlite3_value_text may convert the value in place, and its
    // type is no longer dependable after that.
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) {
        row.push_back(Variant::Null());
        return;
    }
    auto text = [value] {
        // The text is fetched before its size, because sqlite3_value_bytes measures the form the
        // value has at that moment. The length is passed on, so a zero character inside the text
        // does not cut it short.
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return QString::fromUtf8(t, sqlite3_value_bytes(value));
    };
    auto bytes = [value] {
        const char* b = static_cast<const char*>(sqlite3_value_blob(value));
        return QByteArray(b, sqlite3_value_bytes(value));
    };
    // The declared type is only a preference. Where the stored value does not fit it, the case
    // breaks out to the second switch, which reads by storage class: a text such as 'abc' in an
    // int column comes back as 'abc' and not as 0.
    switch (kind) {
    case KindInt:
        if (type == SQLITE_INTEGER) {
            row.emplace_back(int64_t(sqlite3_value_int64(value)));
            return;
        }
        break;
    case KindFloat:
        // An integer is accepted too, since SQLite may store a whole decimal such as 5.0 as the
        // integer 5; the caller still gets a float for that column, whatever the row holds.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            row.emplace_back(sqlite3_value_double(value));
            return;
        }
        break;
    case KindBool:
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            row.emplace_back(sqlite3_value_int64(value) != 0);
            return;
        }
        break;
    case KindDate:
        if (type == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
            const int size = sqlite3_value_bytes(value);
            TDateTime dateTime;
            // Three attempts, the cheapest first: the stored form straight from the UTF-8 bytes,
            // then an ISO stamp, then a date literal in the session's date order. A text that none
            // of them accepts is returned as text, so nothing is lost or raised here.
            if (StoredTextToDateTime(t, size, dateTime)) {
                row.push_back(Variant::FromDateTime(dateTime));
                return;
            }
            const QString s = QString::fromUtf8(t, size);
            SqlStamp stamp;
            if (ParseIsoStamp(s, stamp) || ParseDateLiteral(s, order, stamp))
                row.push_back(Variant::FromDateTime(StampToDateTime(stamp)));
            else
                row.emplace_back(s);
            return;
        }
        break;
    case KindBytes:
        // Text in a binary column is accepted as well and gives its UTF-8 bytes.
        if (type == SQLITE_BLOB || type == SQLITE_TEXT) {
            row.emplace_back(bytes());
            return;
        }
        break;
    case KindText:
        if (type == SQLITE_TEXT) {
            row.emplace_back(text());
            return;
        }
        break;
    default: break;
    }
    switch (type) {
    case SQLITE_INTEGER: row.emplace_back(int64_t(sqlite3_value_int64(value))); break;
    case SQLITE_FLOAT: row.emplace_back(sqlite3_value_double(value)); break;
    case SQLITE_BLOB: row.emplace_back(bytes()); break;
    default: row.emplace_back(text()); break;
    }
}

// Writes a value in the form ReadValue expects to find: booleans as 1 or 0, dates as ISO text. The
// byte arrays are locals of their case, so SQLITE_TRANSIENT is needed to make SQLite copy them
// before they are destroyed. Empty and Null both bind NULL, while an empty byte array binds a blob
// of length zero.
void BindValue(sqlite3_stmt* st, int i, const Variant& v)
{
    switch (v.VarType()) {
    case TVarType::Empty:
    case TVarType::Null: sqlite3_bind_null(st, i); break;
    case TVarType::Integer: sqlite3_bind_int64(st, i, v.AsInteger()); break;
    case TVarType::Float: sqlite3_bind_double(st, i, v.AsFloat()); break;
    case TVarType::Boolean: sqlite3_bind_int(st, i, v.AsBoolean() ? 1 : 0); break;
    case TVarType::DateTime: {
        const QByteArray u = DateTimeToIso(v.AsDateTime()).toUtf8();
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case TVarType::Bytes: {
        const QByteArray b = v.AsBytes();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case TVarType::String: {
        const QByteArray u = v.AsString().toUtf8();
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    case TVarType::Array: Fail(QStringLiteral("Un parámetro no puede ser una matriz de valores."));
    }
}

// The result of the removal is not reported. A caller that depends on the file being gone must
// look for itself, as DropDatabase does afterwards.
void RemoveDatabaseFiles(const QString& path)
{
    QFile::remove(path);
    RemoveLogFiles(path);
}

// A short-lived handle on a catalog or backup file.
class FileHandle {
public:
    // Does not throw on failure: the caller must ask Ok(). SQLite usually hands out a connection
    // even when opening fails, which is what lets Error() give the reason and why the destructor
    // closes it in both cases. No caller passes the create flag, so the file has to exist
    // beforehand.
    FileHandle(const QString& path, int flags)
    {
        const QByteArray p = path.toUtf8();
        m_rc = sqlite3_open_v2(p.constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    }
    ~FileHandle() { sqlite3_close(m_db); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Ok() const { return m_rc == SQLITE_OK; }
    sqlite3* Db() const { return m_db; }
    bool Exec(const QString& sql) const
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    QString Error() const { return Utf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

// "%1" is the schema prefix, empty for the main database and a quoted name with a dot for an
// attached one. EnsureInternalTables splits this text at each semicolon, so none may appear inside
// a statement. The NOCASE key on "tabla" lets an identity lookup match a table name in another
// letter case.
const char* const kInternalTables =
    "CREATE TABLE IF NOT EXISTS %1\"_quorix_basedatos\" (clave TEXT PRIMARY KEY, valor TEXT);"
    "CREATE TABLE IF NOT EXISTS %1\"_quorix_identidad\" (tabla TEXT PRIMARY KEY COLLATE NOCASE, columna TEXT, "
    "semilla INTEGER, incremento INTEGER, ultimo INTEGER)";

// A catalog without the table gives an empty result instead of an error: the prepare fails, the
// loop is skipped, and callers fall back on their defaults. Finalizing the null statement is
// harmless.
QHash<QString, QString> ReadInfoTable(sqlite3* db, const QString& schema)
{
    QHash<QString, QString> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        (QStringLiteral("SELECT clave, valor FROM ") + QuoteName(schema) + QStringLiteral(".\"_quorix_basedatos\"")).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            out.insert(Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                       Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))));
    }
    sqlite3_finalize(st);
    return out;
}

// Fills what the table lacks with defaults. With an empty map, "Ventas" gets level 90, recovery
// SIMPLE, logical names "Ventas" and "Ventas_log", and an empty creation date. A collation name
// that has no canonical form is kept as it was stored.
CatalogInfo InfoFrom(const QString& name, const QString& path, const QHash<QString, QString>& kv)
{
    CatalogInfo c;
    c.name = name;
    c.path = path;
    c.level = kv.value(QStringLiteral("nivel"), QStringLiteral("90")).toInt();
    c.collation = kv.value(QStringLiteral("intercalacion"), DefaultCollationName());
    if (!CanonicalCollationName(c.collation).isEmpty())
        c.collation = CanonicalCollationName(c.collation);
    c.recovery = kv.value(QStringLiteral("recuperacion"), QStringLiteral("SIMPLE"));
    c.logicalData = kv.value(QStringLiteral("logico_datos"), name);
    c.logicalLog = kv.value(QStringLiteral("logico_registro"), name + QStringLiteral("_log"));
    c.created = kv.value(QStringLiteral("creada"));
    return c;
}

QString InUseText(const QString& name)
{
    return QStringLiteral("No se ha podido obtener acceso exclusivo porque la base de datos '%1' está en uso.").arg(name);
}

QString MissingDatabaseText(const QString& name)
{
    return QStringLiteral("La base de datos '%1' no existe. Asegúrese de que el nombre se ha escrito correctamente.")
        .arg(name);
}

} // namespace

// ===========================================================================
// Names

bool IsValidCatalogName(const QString& name)
{
    // The name becomes both a file name and the alias of an attached schema. Letters, digits and
    // '_' keep dots and path separators out of the file name; "main" and "temp" are refused
    // because SQLite uses those names for its own schemas.
    if (name.isEmpty() || name.size() > 123)
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    return name.compare(QLatin1String("main"), Qt::CaseInsensitive) != 0 &&
           name.compare(QLatin1String("temp"), Qt::CaseInsensitive) != 0;
}

void CheckCatalogName(const QString& name)
{
    if (!IsValidCatalogName(name))
        Fail(QStringLiteral("El nombre de base de datos '%1' no es válido: sólo admite letras, dígitos y '_'.")
                 .arg(name));
}

bool IsVirtualCatalog(const QString& name)
{
    // These databases have no file. A handle or an attachment opens them as ":memory:", so what is
    // written to them belongs to that connection and goes with it.
    static const QStringList names = {"master", "msdb", "tempdb", "model"};
    return names.contains(name.toLower());
}

QString CatalogFileName(const QString& name)
{
    return name + QStringLiteral(".db");
}

QString CannotOpenDatabaseText(const QString& name)
{
    return QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.").arg(name);
}

void RefuseWriteInReadOnly()
{
    throw EDatabaseError(QStringLiteral("La sentencia modificaría la base de datos y solo se permite leer datos."));
}

// One state per absolute folder path, made on first request. The entries are not removed while the
// program runs, and the map owns them through pointers, so the returned reference stays good when
// other folders are added.
FolderState& FolderOf(const QString& folder)
{
    QMutexLocker lock(&EngineMutex());
    static std::map<QString, std::unique_ptr<FolderState>> folders;
    const QString key = QFileInfo(folder).absoluteFilePath();
    auto it = folders.find(key);
    if (it == folders.end())
        it = folders.emplace(key, std::make_unique<FolderState>(key)).first;
    return *it->second;
}

// ===========================================================================
// CatalogHandle

CatalogHandle::CatalogHandle(FolderState* folder, const QString& catalog, const QString& path)
    : m_folder(folder), m_catalog(catalog), m_path(path)
{
    // An empty path means a virtual catalog, kept in memory. The create flag is left out on
    // purpose, so a missing file is an error and not a new empty database. With NOMUTEX the engine
    // does no locking of its own on this connection: two threads must not use it at once.
    const QByteArray p = (path.isEmpty() ? QStringLiteral(":memory:") : path).toUtf8();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(p.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString msg = Utf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        Fail(CannotOpenDatabaseText(catalog) + QStringLiteral(" (") + msg + u')');
    }
    // ThrowError needs the extended codes to tell a primary key violation from one of another
    // unique index.
    sqlite3_extended_result_codes(m_db, 1);
    // "name" is always a name, never a text that happens to match no column
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_handler(m_db, &CatalogHandle::BusyWait, this);
    // Collations and functions come before the first work on the tables, since the catalog's own
    // indexes may use these collations and REINDEX in UpgradeCollations cannot run without them.
    RegisterCollations(m_db);
    RegisterSqlFunctions(m_db, this);
    if (!path.isEmpty()) {
        // a file that is not a database fails here
        if (sqlite3_exec(m_db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const QString msg = Utf8(sqlite3_errmsg(m_db));
            sqlite3_close(m_db);
            m_db = nullptr;
            Fail(CannotOpenDatabaseText(catalog) + QStringLiteral(" (") + msg + u')');
        }
        // a commit is on disk when it returns, as on the server
        sqlite3_exec(m_db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    sqlite3_exec(m_db, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    // A negative size is in KiB, not pages: about 16 MB of page cache per connection, whatever the
    // page size.
    sqlite3_exec(m_db, "PRAGMA cache_size=-16000", nullptr, nullptr, nullptr);
    EnsureInternalTables(QStringLiteral("main"));
    if (!path.isEmpty()) {
        // A constructor that throws does not get its destructor run, so the connection has to be
        // closed here.
        try {
            UpgradeCollations(QStringLiteral("main"));
        } catch (...) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
            throw;
        }
    }
}

CatalogHandle::~CatalogHandle()
{
    // The order counts: statements go first so that none is left running on the connection, then
    // an open transaction is undone, and then the connection is closed.
    FinalizeAll();
    if (m_db) {
        if (m_txCount > 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
}

void CatalogHandle::EnsureInternalTables(const QString& schema)
{
    // For "main" the prefix is empty; for an attached catalog it is its quoted name and a dot,
    // which makes the tables land in that catalog. The results are not looked at: a catalog left
    // without the tables reads as one with default settings.
    const QString prefix = schema == QLatin1String("main") ? QString() : QuoteName(schema) + u'.';
    for (const QString& sql : QString::fromLatin1(kInternalTables).arg(prefix).split(u';'))
        sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

// The text indexes of a catalog are in the order of the comparison rules they
// were built under: when the rules changed since, they are rebuilt, all or
// none, before anything reads them. Keys that the new rules read as equal
// ("Nuñez" and "NUNEZ") cannot stay in one unique index: then nothing
// changes and the catalog does not open, with the keys to correct.
void CatalogHandle::UpgradeCollations(const QString& schema)
{
    // A catalog with no stored version reads as 0, since an empty text converts to 0, and so
    // counts as older than the current rules.
    const QString versionKey = QStringLiteral("version_intercalacion");
    if (ReadInfoTable(m_db, schema).value(versionKey).toInt() >= kCollationVersion)
        return;
    const QString s = QuoteName(schema);
    auto exec = [&](const QString& sql) {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    struct Index {
        QString table, name;
    };
    // The list is complete and its query finalized before the first REINDEX, so no read of the
    // schema is open while the indexes are rebuilt.
    std::vector<Index> indexes;
    {
        sqlite3_stmt* st = nullptr;
        // Finds indexes with at least one key column under a collation of the program's own;
        // BINARY, NOCASE and RTRIM are built into SQLite and do not follow kCollationVersion. The
        // indexes SQLite makes for PRIMARY KEY and UNIQUE are listed too. DISTINCT is needed
        // because an index with two such columns would appear twice.
        const QString sql = QStringLiteral("SELECT DISTINCT m.name, il.name FROM %1.sqlite_schema AS m, "
                                           "pragma_index_list(m.name, ?1) AS il, pragma_index_xinfo(il.name, ?1) AS x "
                                           "WHERE m.type = 'table' AND x.key = 1 AND x.coll IS NOT NULL AND "
                                           "upper(x.coll) NOT IN ('BINARY', 'NOCASE', 'RTRIM')")
                                .arg(s);
        const QByteArray sch = schema.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, sch.constData(), int(sch.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW)
                indexes.push_back({Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                   Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
        }
        sqlite3_finalize(st);
    }
    const QString catalog = schema == QLatin1String("main") ? m_catalog : schema;
    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE must follow. The
    // reason is passed in as a ready text because these two commands replace the engine's last
    // error message.
    auto fail = [&](const QString& why) {
        exec(QStringLiteral("ROLLBACK TO \"quorix_intercalacion\""));
        exec(QStringLiteral("RELEASE \"quorix_intercalacion\""));
        Fail(QStringLiteral("No se puede abrir la base de datos '%1': %2").arg(catalog, why));
    };
    // A savepoint works whether or not a transaction is already open on the connection; a BEGIN
    // would fail inside one.
    if (!exec(QStringLiteral("SAVEPOINT \"quorix_intercalacion\"")))
        Fail(QStringLiteral("No se puede abrir la base de datos '%1': %2").arg(catalog, Utf8(sqlite3_errmsg(m_db))));
    for (const Index& ix : indexes) {
        if (exec(QStringLiteral("REINDEX %1.%2").arg(s, QuoteName(ix.name))))
            continue;
        const QString error = Utf8(sqlite3_errmsg(m_db));
        // The low byte is the primary code. Only a constraint failure means that two keys have
        // become equal; a full disk or a read error is reported with its own text.
        if ((sqlite3_extended_errcode(m_db) & 0xFF) != SQLITE_CONSTRAINT)
            fail(error);
        // the first keys that are now equal, as the message names them
        QStringList groupBy, shown;
        QString collation;
        {
            sqlite3_stmt* st = nullptr;
            const QString sql = QStringLiteral("SELECT name, coll FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 "
                                               "AND name IS NOT NULL ORDER BY seqno");
            const QByteArray n = ix.name.toUtf8(), sch = schema.toUtf8();
            if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, sch.constData(), int(sch.size()), SQLITE_TRANSIENT);
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const QString column = QuoteName(Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
                    const QString coll = Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
                    // The unary plus keeps SQLite from using an index to form the groups. That
                    // matters here, because the index is still in the order of the old rules, and
                    // equal keys might not lie next to each other in it.
                    groupBy << QStringLiteral("+%1 COLLATE %2").arg(column, QuoteName(coll));
                    shown << QStringLiteral("quote(%1)").arg(column);
                    if (coll.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0 && collation.isEmpty())
                        collation = CanonicalCollationName(coll).isEmpty() ? coll : CanonicalCollationName(coll);
                }
            }
            sqlite3_finalize(st);
        }
        QString keys;
        if (!groupBy.isEmpty()) {
            sqlite3_stmt* st = nullptr;
            // Names the first group of equal keys as SQL literals: one text column gives 'Nuñez' y
            // 'NUNEZ', and a two-column key gives its parts joined by a comma, as in 1, 'A' y 1,
            // 'a'. If the query finds nothing, the engine's message is shown instead.
            const QString sql = QStringLiteral("SELECT group_concat(%1, ' y ') FROM %2.%3 GROUP BY %4 "
                                               "HAVING count(*) > 1 LIMIT 1")
                                    .arg(shown.join(QLatin1String(" || ', ' || ")), s, QuoteName(ix.table),
                                         groupBy.join(QLatin1String(", ")));
            if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                keys = Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
        fail(QStringLiteral("en la tabla '%1' hay claves que la intercalación %2 considera iguales (%3), y el índice "
                            "'%4' no admite repetidas. No se ha modificado nada: cambie una de esas claves o use "
                            "una intercalación que las distinga.")
                 .arg(ix.table, collation, keys.isEmpty() ? error : keys, ix.name));
    }
    // The version is written inside the same savepoint as the rebuilt indexes, so either both are
    // kept or neither is. A version without its indexes would stop later opens from repairing
    // them.
    const QString version = QStringLiteral("INSERT OR REPLACE INTO %1.\"_quorix_basedatos\" (clave, valor) "
                                           "VALUES ('%2', '%3')")
                                .arg(s, versionKey)
                                .arg(kCollationVersion);
    if (!exec(version))
        fail(Utf8(sqlite3_errmsg(m_db)));
    exec(QStringLiteral("RELEASE \"quorix_intercalacion\""));
}

void CatalogHandle::FinalizeAll()
{
    for (CachedStatement* cs : std::as_const(m_statements)) {
        sqlite3_finalize(cs->stmt);
        delete cs;
    }
    m_statements.clear();
    m_statementLru.clear();
}

void CatalogHandle::Exec(const QString& sql)
{
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        ThrowError(sqlite3_extended_errcode(m_db));
}

// m_current is the session whose statement is running. SQL functions are registered with this
// handle and can ask for session values through it and the accessors below; outside a run there is
// no session and they give 0 or an empty text.
int64_t CatalogHandle::CurrentSpid() const
{
    return m_current ? m_current->spid : 0;
}

QString CatalogHandle::CurrentApplication() const
{
    return m_current ? m_current->application : QString();
}

QString CatalogHandle::CurrentLogin() const
{
    return m_current ? m_current->login : QString();
}

int64_t CatalogHandle::LastIdentity() const
{
    return m_current ? m_current->lastIdentity : 0;
}

int64_t CatalogHandle::ScopeIdentity() const
{
    return m_current ? m_current->scopeIdentity : 0;
}

void CatalogHandle::SetLastIdentity(int64_t value)
{
    if (m_current)
        m_current->lastIdentity = m_current->scopeIdentity = value;
}

int64_t CatalogHandle::LastRowCount() const
{
    return m_current ? m_current->lastRowCount : 0;
}

int CatalogHandle::DatabaseId(const QString& name) const
{
    return m_folder->DatabaseId(name);
}

QString CatalogHandle::DatabaseName(int id) const
{
    for (const CatalogInfo& c : m_folder->Catalogs(false))
        if (c.dbid == id)
            return c.name;
    return QString();
}

// A depth left over from a transaction that another session on this handle rolled back counts as
// 0, because InTransaction also compares the generation.
int64_t CatalogHandle::TransactionCount() const
{
    return m_current && InTransaction(*m_current) ? m_current->txDepth : 0;
}

DateOrder CatalogHandle::CurrentDateOrder() const
{
    return m_current ? m_current->DateOrderOfTexts() : SqlDateOrder();
}

// Drops what was derived from the schema: translations, shapes, columns, collations, identity
// columns and filled views. Statements are marked and not finalized, so a pointer a caller already
// holds is still good after this call; Prepare replaces a stale one when its text is next asked
// for.
void CatalogHandle::InvalidateSchema()
{
    m_translations.clear();
    m_shapes.clear();
    m_shapeStates.clear();
    m_columns.clear();
    m_viewVersions.clear();
    m_collations.clear();
    m_identities.clear();
    for (CachedStatement* cs : std::as_const(m_statements)) {
        cs->metaReady = false;
        cs->stale = true;
    }
}

int CatalogHandle::SchemaVersionOf(const QString& schema)
{
    // The schema must arrive ready for SQL text, quoted if it needs it. The reset matters: a
    // statement left on its row would keep a read open on the database. The result is -1 when
    // there is no row.
    CachedStatement* cs = Prepare(QStringLiteral("PRAGMA ") + schema + QStringLiteral(".schema_version"));
    int version = -1;
    if (sqlite3_step(cs->stmt) == SQLITE_ROW)
        version = sqlite3_column_int(cs->stmt, 0);
    sqlite3_reset(cs->stmt);
    return version;
}

void CatalogHandle::CheckSchemaVersion()
{
    const int version = SchemaVersionOf(QStringLiteral("main"));
    // SQLite changes this number when the schema changes, also when another connection did it. The
    // stored -1 means that nothing is known yet: the first check records the number and has
    // nothing to invalidate.
    if (version != m_schemaVersion) {
        if (m_schemaVersion != -1)
            InvalidateSchema();
        m_schemaVersion = version;
    }
    // Another session may change an attached catalog's tables as well.
    std::vector<int> attached;
    attached.reserve(m_attached.size());
    for (const Attached& a : m_attached)
        attached.push_back(SchemaVersionOf(QuoteName(a.alias)));
    // The whole list is compared, so a catalog attached or detached since the last check also
    // counts as a change, not just a new version number.
    if (attached != m_attachedVersions) {
        if (!m_attachedVersions.empty())
            InvalidateSchema();
        m_attachedVersions = std::move(attached);
    }
}

// Returns a statement owned by the cache; the caller resets it after use and must not finalize it.
// The pointer holds until the entry is evicted or replaced. On a hit, splice moves the entry to
// the front of the list without a copy and without spoiling the stored iterator.
CatalogHandle::CachedStatement* CatalogHandle::Prepare(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        CachedStatement* cs = it.value();
        if (!cs->stale) {
            m_statementLru.splice(m_statementLru.begin(), m_statementLru, cs->lru);
            return cs;
        }
        m_statementLru.erase(cs->lru);
        m_statements.erase(it);
        sqlite3_finalize(cs->stmt);
        delete cs;
    }
    sqlite3_stmt* stmt = nullptr;
    const QByteArray u = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK)
        ThrowError(sqlite3_extended_errcode(m_db));
    // SQLite reports success with no statement for a text that is empty or holds just a comment.
    if (!stmt)
        Fail(QStringLiteral("Instrucción vacía."));
    // Makes room before the new entry goes in: at 256 entries the one at the back is finalized,
    // leaving 255, and the new one brings it to 256 again.
    while (m_statements.size() >= kStatementCacheSize) {
        const QString victim = m_statementLru.back();
        m_statementLru.pop_back();
        CachedStatement* old = m_statements.take(victim);
        sqlite3_finalize(old->stmt);
        delete old;
    }
    auto* cs = new CachedStatement;
    cs->stmt = stmt;
    m_statementLru.push_front(sql);
    cs->lru = m_statementLru.begin();
    m_statements.insert(sql, cs);
    return cs;
}

// The shape of a SELECT: its tokens, each literal that can be a parameter
// written as the first literal of the same text (a keyset rewrite depends on
// which literals are equal).
struct LiteralShape {
    // Two SELECT texts with the same key differ at most in the values of their parameter literals,
    // and have equal literals in the same places.
    QString key;
    // These point into the tokens of the statement the shape was built from, which must outlive
    // the shape.
    std::vector<const SqlToken*> literals; // by slot
};

namespace {

// Refuses what cannot be served by shape: statements with a body and those that do not start with
// SELECT. A '$' anywhere in the text also refuses, since ForEachParameter could take it for one of
// the "$q<slot>" marks of a translation.
bool ShapeOf(const RawStatement& raw, LiteralShape& shape)
{
    if (raw.body || raw.tokens.empty() || !raw.tokens[0].IsWord("SELECT") || raw.text.contains(u'$'))
        return false;
    shape.key.reserve(raw.text.size() + qsizetype(raw.tokens.size()) * 4);
    for (const SqlToken& t : raw.tokens) {
        shape.key += QChar(u'A' + int(t.kind));
        if (IsParameterLiteral(t)) {
            // The number written is the slot of the first literal with the same text. "a = 5 AND b
            // = 5" gives L0; twice, while "a = 5 AND b = 6" gives L0; and L1;, so the two do not
            // share a translation. Each literal still gets its own slot in the list.
            size_t same = shape.literals.size();
            for (size_t k = 0; k < shape.literals.size(); ++k)
                if (shape.literals[k]->text == t.text) {
                    same = k;
                    break;
                }
            shape.literals.push_back(&t);
            shape.key += t.national ? u'N' : u'L';
            shape.key += QString::number(same);
            shape.key += u';';
        } else {
            // The length before the text keeps neighbouring tokens apart, so two different token
            // lists cannot run together into one key.
            shape.key += QString::number(t.text.size());
            shape.key += u':';
            shape.key += t.text;
        }
    }
    return !shape.literals.empty();
}

// Calls fn(slot, begin, end) for each "$q<slot>" of a translated text.
template <typename F>
void ForEachParameter(const QString& sql, F fn)
{
    // For "$q12" found at position i, the digits give slot 12 and end i + 4. A "$q" with no digit
    // after it is passed over.
    for (qsizetype i = sql.indexOf(QLatin1String("$q")); i >= 0; i = sql.indexOf(QLatin1String("$q"), i + 1)) {
        qsizetype e = i + 2;
        int slot = 0;
        while (e < sql.size() && sql[e].isDigit())
            slot = slot * 10 + (sql[e++].unicode() - u'0');
        if (e > i + 2)
            fn(slot, i, e);
    }
}

bool SameHints(const std::vector<ColumnHint>& a, const std::vector<ColumnHint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].cls != b[i].cls || a[i].unnamed != b[i].unnamed || a[i].decl != b[i].decl)
            return false;
    return true;
}

} // namespace

// While m_recording is set, SchemaOfCatalog notes the catalogs the translation asks for, and pins
// them so that attaching one does not detach another. Both must be undone on the way out, also
// after an exception, because m_recording points at a local list.
std::shared_ptr<Statement> CatalogHandle::TranslateNew(const RawStatement& raw)
{
    QStringList catalogs;
    m_recording = &catalogs;
    std::shared_ptr<Statement> st;
    try {
        st = std::make_shared<Statement>(TranslateStatement(raw, *this));
    } catch (...) {
        m_recording = nullptr;
        m_pinned.clear();
        m_current = nullptr;
        throw;
    }
    m_recording = nullptr;
    m_pinned.clear();
    // catalogs this statement attaches, re-attached before each run
    std::function<void(Statement&)> remember = [&](Statement& s) {
        // The branches of an IF get the whole list, not just their own catalogs, since each nested
        // statement attaches by its own list when it runs.
        s.attach = catalogs;
        for (Statement& b : s.thenBody)
            remember(b);
        for (Statement& b : s.elseBody)
            remember(b);
    };
    remember(*st);
    return st;
}

// Looks for a translation of this shape whose written-in literals are the same as here. If slot 1
// was written into the text as 10, a statement with 20 in that slot does not match that entry.
// Null means that it has to be translated.
std::shared_ptr<const Statement> CatalogHandle::FromShape(const RawStatement& raw, const LiteralShape& shape) const
{
    auto it = m_shapes.constFind(shape.key);
    if (it == m_shapes.constEnd())
        return nullptr;
    for (const Shape& candidate : it.value()) {
        bool same = true;
        for (const auto& [slot, text] : candidate.fixed)
            if (shape.literals[size_t(slot)]->text != text) {
                same = false;
                break;
            }
        if (!same)
            continue;
        // A copy, because the cached statement is shared: the new one gets its own text and its
        // own literal values, which BindParams later binds to "$q0", "$q1" and so on.
        auto st = std::make_shared<Statement>(*candidate.statement);
        st->text = raw.text;
        st->literals.clear();
        st->literals.reserve(shape.literals.size());
        for (const SqlToken* t : shape.literals)
            st->literals.push_back(LiteralValue(*t));
        return st;
    }
    return nullptr;
}

// Translates the statement with numbered literals, so the translator can leave "$q<slot>" marks in
// the text, and keeps the result for its shape. With "plain" given, the result must first prove
// equal to the normal translation. Null means that the shape cannot be used, not that the
// statement is wrong.
std::shared_ptr<const Statement> CatalogHandle::AddShape(const RawStatement& raw, const LiteralShape& shape,
                                                         const Statement* plain)
{
    RawStatement slotted = raw;
    int next = 0;
    for (SqlToken& t : slotted.tokens)
        if (IsParameterLiteral(t))
            t.slot = next++;
    std::shared_ptr<Statement> shaped;
    // A failure here is not reported: it may come from the slots alone. Translate uses the plain
    // translation instead, and an error in the statement itself shows up there.
    try {
        shaped = TranslateNew(slotted);
    } catch (const Exception&) {
        return nullptr;
    }
    if (shaped->kind != StatementKind::Query && shaped->kind != StatementKind::Assign)
        return nullptr;
    // the slots that became parameters; the others are written into the text
    std::vector<bool> parameter(shape.literals.size(), false);
    for (const QString& sql : std::as_const(shaped->sqls))
        ForEachParameter(sql, [&](int slot, qsizetype, qsizetype) {
            if (slot >= 0 && size_t(slot) < parameter.size())
                parameter[size_t(slot)] = true;
        });
    // A literal dropped in favour of an equal one has no mark of its own in the text. It follows
    // its twin here; otherwise it would be listed as fixed and the entry would match just that one
    // value. The shape key already guarantees that both are equal.
    for (const auto& [dropped, kept] : shaped->sameLiterals)
        if (size_t(kept) < parameter.size() && size_t(dropped) < parameter.size() && parameter[size_t(kept)])
            parameter[size_t(dropped)] = true;
    if (std::find(parameter.begin(), parameter.end(), true) == parameter.end())
        return nullptr;
    // Puts the literals back in place of the marks, so "a = $q0" with 5 becomes "a = 5", and
    // compares the outcome with the plain translation. A difference in the text or in what goes
    // with it, such as hints, views or row order, means that the translator treated the literal
    // specially, and the shape is refused.
    if (plain) {
        // with its literals written back, the shape is the statement as translated
        QStringList written;
        for (const QString& sql : std::as_const(shaped->sqls)) {
            QString out;
            qsizetype from = 0;
            ForEachParameter(sql, [&](int slot, qsizetype b, qsizetype e) {
                out += QStringView(sql).mid(from, b - from);
                const SqlToken& t = *shape.literals[size_t(slot)];
                out += t.kind == TokKind::String ? QuoteString(t.value) : t.text;
                from = e;
            });
            out += QStringView(sql).mid(from);
            written << out;
        }
        if (written != plain->sqls || shaped->kind != plain->kind || shaped->names != plain->names ||
            shaped->rowsetIndex != plain->rowsetIndex ||
            shaped->reverseRows != plain->reverseRows || shaped->schemaChange != plain->schemaChange ||
            !(shaped->views == plain->views) || shaped->attach != plain->attach ||
            !SameHints(shaped->hints, plain->hints))
            return nullptr;
    }
    Shape entry;
    entry.statement = shaped;
    // Slots that did not become parameters were written into the text, so the entry holds just for
    // statements with the same literal there.
    for (size_t slot = 0; slot < parameter.size(); ++slot)
        if (!parameter[slot])
            entry.fixed.emplace_back(int(slot), shape.literals[slot]->text);
    if (m_shapes.size() >= kShapeCacheSize)
        m_shapes.clear();
    std::vector<Shape>& entries = m_shapes[shape.key];
    // Up to four variants per shape, for different written-in literals; the oldest makes way for a
    // fifth.
    if (entries.size() >= 4)
        entries.erase(entries.begin());
    entries.push_back(std::move(entry));
    return FromShape(raw, shape);
}

// Tries the cheapest way first: exact text, then shape, then translation. For "id = 1", "id = 2"
// and "id = 3", the first is translated plainly and its shape marked as seen; the second is
// translated both ways and, if they agree, the shape is kept; the third is served from the shape
// with no translation. One-off statements thus do not pay for the double work. A refused shape is
// not tried again until the caches are cleared.
std::shared_ptr<const Statement> CatalogHandle::Translate(const RawStatement& raw, DateOrder order)
{
    // Date literals become stored dates when translated: what was translated
    // for a session of another date order does not hold for this one.
    if (order != m_literalOrder) {
        m_literalOrder = order;
        m_translations.clear();
        m_shapes.clear();
        m_shapeStates.clear();
    }
    // Must come before the lookups, as a schema changed by another connection makes the cached
    // translations wrong.
    CheckSchemaVersion();
    auto it = m_translations.find(raw.text);
    if (it != m_translations.end())
        return it.value();
    LiteralShape shape;
    std::shared_ptr<const Statement> st;
    if (ShapeOf(raw, shape)) {
        if ((st = FromShape(raw, shape)))
            return st;
        // (translating may invalidate the caches: the state is read, then written)
        const int state = m_shapeStates.value(shape.key, 0);
        if (state == ShapeKept) {
            // the same shape with other values where the literals are written in
            st = AddShape(raw, shape, nullptr);
        } else if (state == ShapeSeen) {
            st = TranslateNew(raw);
            auto byShape = AddShape(raw, shape, st.get());
            m_shapeStates.insert(shape.key, byShape ? ShapeKept : ShapeRefused);
            if (byShape)
                st = byShape;
        } else if (state == 0) {
            if (m_shapeStates.size() >= kShapeCacheSize * 4)
                m_shapeStates.clear();
            m_shapeStates.insert(shape.key, ShapeSeen);
        }
    }
    if (!st)
        st = TranslateNew(raw);
    if (m_translations.size() >= kTranslationCacheSize)
        m_translations.clear();
    m_translations.insert(raw.text, st);
    return st;
}

QString CatalogHandle::AliasOf(const QString& catalog) const
{
    for (const Attached& a : m_attached)
        if (a.catalog.compare(catalog, Qt::CaseInsensitive) == 0)
            return a.alias;
    return QString();
}

bool CatalogHandle::HasAttached(const QString& catalog) const
{
    return !AliasOf(catalog).isEmpty();
}

// True means that the catalog is not attached afterwards, including when it was not to begin with;
// false means that SQLite refused, for example because the catalog is in use. The caches are
// dropped because translations and column lists refer to the alias.
bool CatalogHandle::DetachCatalog(const QString& catalog)
{
    for (auto it = m_attached.begin(); it != m_attached.end(); ++it) {
        if (it->catalog.compare(catalog, Qt::CaseInsensitive) != 0)
            continue;
        const QString sql = QStringLiteral("DETACH DATABASE ") + QuoteName(it->alias);
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        m_attached.erase(it);
        InvalidateSchema();
        return true;
    }
    return true;
}

// Gives the schema name under which a catalog can be written in SQL, attaching it first if needed.
// The handle's own catalog, or an empty name, is "main". It may detach another catalog to make
// room, which clears the caches.
QString CatalogHandle::SchemaOfCatalog(const QString& catalog)
{
    if (catalog.isEmpty() || catalog.compare(m_catalog, Qt::CaseInsensitive) == 0)
        return QStringLiteral("main");
    CheckCatalogName(catalog);
    const bool isVirtual = IsVirtualCatalog(catalog);
    QString name, path;
    if (isVirtual) {
        name = catalog.toLower();
    } else {
        path = m_folder->ExistingCatalogFile(catalog);
        if (path.isEmpty())
            Fail(MissingDatabaseText(catalog));
        // The name is taken from the file, so "VENTAS" and "ventas" end up as one attachment under
        // one alias.
        name = QFileInfo(path).completeBaseName();
    }
    if (m_recording && !m_recording->contains(name, Qt::CaseInsensitive))
        m_recording->append(name);
    // Pinned until the statement ends, so attaching its next catalog cannot push this one out.
    m_pinned.insert(name.toLower());
    for (Attached& a : m_attached) {
        if (a.catalog.compare(name, Qt::CaseInsensitive) == 0) {
            a.lastUse = ++m_useCounter;
            return a.alias;
        }
    }
    // Passing -1 reads the limit without changing it.
    const int limit = sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, -1);
    while (int(m_attached.size()) >= limit) {
        // the least recently used catalog that the statement does not need
        std::vector<Attached*> candidates;
        for (Attached& a : m_attached)
            if (!m_pinned.contains(a.catalog.toLower()))
                candidates.push_back(&a);
        // Oldest use first. If SQLite refuses to detach one, the next is tried; the statement
        // fails when the rest are pinned or refused.
        std::sort(candidates.begin(), candidates.end(),
                  [](const Attached* x, const Attached* y) { return x->lastUse < y->lastUse; });
        bool detached = false;
        for (Attached* a : candidates) {
            if (DetachCatalog(a->catalog)) {
                detached = true;
                break;
            }
        }
        if (!detached)
            Fail(QStringLiteral("La instrucción usa más bases de datos de las que el motor puede tener abiertas a la "
                                "vez en una conexión (%1).")
                     .arg(limit));
    }
    sqlite3_stmt* st = nullptr;
    const QString sql = QStringLiteral("ATTACH DATABASE ?1 AS ") + QuoteName(name);
    sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr);
    const QByteArray p = (isVirtual ? QStringLiteral(":memory:") : path).toUtf8();
    sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        Fail(CannotOpenDatabaseText(name) + QStringLiteral(" (") + Utf8(sqlite3_errmsg(m_db)) + u')');
    m_attached.push_back({name, name, ++m_useCounter});
    EnsureInternalTables(name);
    if (!isVirtual) {
        // If the indexes cannot be brought up to date, the catalog is detached again. Left
        // attached, the next use would find it in the list and read it without this check.
        try {
            UpgradeCollations(name);
        } catch (...) {
            DetachCatalog(name);
            throw;
        }
    }
    return name;
}

// No columns means that there is no such table or view. That answer is not cached, so an object
// created later is found at once.
std::optional<std::vector<DialectColumn>> CatalogHandle::TableColumns(const QString& schema, const QString& table)
{
    const QString key = schema + u'|' + table.toLower();
    auto it = m_columns.find(key);
    if (it != m_columns.end())
        return it.value();
    CachedStatement* cs = Prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2)"));
    const QByteArray t = table.toUtf8(), s = schema.toUtf8();
    sqlite3_bind_text(cs->stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(cs->stmt, 2, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    std::vector<DialectColumn> cols;
    while (sqlite3_step(cs->stmt) == SQLITE_ROW)
        cols.push_back({Utf8(reinterpret_cast<const char*>(sqlite3_column_text(cs->stmt, 0))),
                        Utf8(reinterpret_cast<const char*>(sqlite3_column_text(cs->stmt, 1))), QString()});
    sqlite3_reset(cs->stmt);
    sqlite3_clear_bindings(cs->stmt);
    for (DialectColumn& c : cols) {
        const char* coll = nullptr;
        const QByteArray name = c.name.toUtf8();
        if (sqlite3_table_column_metadata(m_db, s.constData(), t.constData(), name.constData(), nullptr, &coll,
                                          nullptr, nullptr, nullptr) == SQLITE_OK &&
            coll)
            c.collation = Utf8(coll);
    }
    if (cols.empty())
        return std::nullopt;
    m_columns.insert(key, cols);
    return cols;
}

// The table's own statement comes first, since "type <> 'table'" is 0 for it, and its indexes and
// triggers follow, so running the list in order rebuilds the table. Indexes that SQLite made for
// PRIMARY KEY or UNIQUE have no text and are left out: the table's statement makes them again.
QStringList CatalogHandle::TableSchemaSql(const QString& schema, const QString& table)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QString sql = QStringLiteral("SELECT sql FROM ") + QuoteName(schema) +
                        QStringLiteral(".sqlite_schema WHERE tbl_name = ?1 COLLATE NOCASE AND sql IS NOT NULL "
                                       "ORDER BY type <> 'table', type, name");
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    return out;
}

QString CatalogHandle::ObjectType(const QString& schema, const QString& name)
{
    QString type;
    const QByteArray n = name.toUtf8();
    // Leaves the type as it was when the query cannot be prepared. This is what lets the second
    // call below name a table that a catalog may not have.
    auto first = [&](const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                type = Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    };
    first(QStringLiteral("SELECT type FROM ") + QuoteName(schema) +
          QStringLiteral(".sqlite_schema WHERE name = ?1 COLLATE NOCASE"));
    if (type.isEmpty()) {
        // a table the engine keeps for itself: the functions a CREATE FUNCTION recorded
        first(QStringLiteral("SELECT 'function' FROM ") + QuoteName(schema) +
              QStringLiteral(".\"_quorix_funciones\" WHERE nombre = ?1"));
    }
    return type;
}

QString CatalogHandle::DatabaseCollation(const QString& schema)
{
    auto it = m_collations.find(schema);
    if (it != m_collations.end())
        return it.value();
    QString c = ReadInfoTable(m_db, schema).value(QStringLiteral("intercalacion"), DefaultCollationName());
    if (!CanonicalCollationName(c).isEmpty())
        c = CanonicalCollationName(c);
    m_collations.insert(schema, c);
    return c;
}

// Fills the table behind a system view before a statement reads it. Views of the server, which
// have no schema, are filled on each call; those of a catalog just when its schema version differs
// from the one they were last filled for.
void CatalogHandle::RefreshView(const SystemViewUse& use)
{
    if (use.schema.isEmpty()) {
        const bool processes = use.view == QLatin1String("sysprocesses");
        // For sysprocesses the catalogs are listed without details, which avoids opening each
        // database file, and systypes needs no list at all.
        const bool catalogs = use.view != QLatin1String("systypes");
        FillServerView(m_db, use.view, catalogs ? m_folder->Catalogs(use.view != QLatin1String("sysprocesses")) : std::vector<CatalogInfo>(),
                       processes ? m_folder->Registry().Live() : std::vector<ProcessEntry>());
        return;
    }
    int version = -1;
    {
        sqlite3_stmt* st = nullptr;
        const QString sql = QStringLiteral("PRAGMA ") + QuoteName(use.schema) + QStringLiteral(".schema_version");
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    const QString key = use.schema + u'.' + use.view;
    auto it = m_viewVersions.find(key);
    if (it != m_viewVersions.end() && it.value() == version)
        return;
    const QString catalog = use.schema == QLatin1String("main") ? m_catalog : use.schema;
    FillSchemaView(m_db, use.schema, catalog, use.view);
    m_viewVersions.insert(key, version);
}

// Gives a value to each marker or fails, so no statement runs with an unset marker. "$q" marks
// take literals by slot, "?N" positional values, "@name" a variable first and then a parameter;
// other names match parameters without regard to case or to a leading ':' or '@'.
void CatalogHandle::BindParams(sqlite3_stmt* stmt, ParamCursor& params, const std::vector<Variant>& literals)
{
    const int n = sqlite3_bind_parameter_count(stmt);
    if (n == 0)
        return;
    // positional values in order, named ones by name
    std::vector<const Variant*> positional;
    if (params.params)
        for (const SqlParam& p : *params.params)
            if (p.Name.isEmpty())
                positional.push_back(&p.Value);
    // Marker numbers count from the first value that earlier statements left unused. If the first
    // statement uses ?1 and ?2, next becomes 2, and ?1 of the second statement takes the third
    // positional value.
    const size_t base = params.next;
    size_t used = 0;
    for (int i = 1; i <= n; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(stmt, i);
        const Variant* value = nullptr;
        if (rawName && rawName[0] == '$' && rawName[1] == 'q') {
            // a literal of a statement translated by its shape
            const size_t slot = size_t(QByteArray(rawName + 2).toULongLong());
            if (slot < literals.size())
                value = &literals[slot];
        } else if (rawName && rawName[0] == '?') {
            const size_t k = size_t(QByteArray(rawName + 1).toULongLong());
            // The highest number counts and not the number of markers: a "?1" written twice uses
            // up one value.
            used = std::max(used, k);
            if (k >= 1 && base + k - 1 < positional.size())
                value = positional[base + k - 1];
        } else if (rawName && rawName[0] == '@' && params.variables &&
                   params.variables->contains(Utf8(rawName + 1).toLower())) {
            value = &params.variables->find(Utf8(rawName + 1).toLower())->value;
        } else if (rawName && params.params) {
            const QString name = Utf8(rawName + 1);
            for (const SqlParam& p : *params.params) {
                QString pn = p.Name;
                if (pn.startsWith(u':') || pn.startsWith(u'@'))
                    pn.remove(0, 1);
                if (!pn.isEmpty() && pn.compare(name, Qt::CaseInsensitive) == 0) {
                    value = &p.Value;
                    break;
                }
            }
        }
        if (!value && rawName && rawName[0] == '@')
            Fail(QStringLiteral("Debe declarar la variable escalar \"%1\".").arg(Utf8(rawName)));
        if (!value)
            Fail(rawName && rawName[0] != '?' ? QStringLiteral("Falta el valor del parámetro '%1'.").arg(Utf8(rawName))
                                              : QStringLiteral("Faltan valores para los parámetros de la instrucción."));
        BindValue(stmt, i, *value);
    }
    params.next = base + used;
}

// Works out the result columns once per prepared statement. Columns that come straight from a
// table take their name, nullability, key and identity from it; expressions depend on the
// translator's hints. Columns whose type stays unknown are left empty for RunQuery to settle from
// the values.
void CatalogHandle::ComputeMeta(CachedStatement& cs, const Statement& st)
{
    sqlite3_stmt* stmt = cs.stmt;
    const int n = sqlite3_column_count(stmt);
    cs.columns.assign(size_t(n), SqlColumn());
    cs.kinds.assign(size_t(n), KindAuto);
    QHash<QString, QString> identityOf;
    for (int i = 0; i < n; ++i) {
        SqlColumn& c = cs.columns[size_t(i)];
        c.Name = Utf8(sqlite3_column_name(stmt, i));
        const char* db = sqlite3_column_database_name(stmt, i);
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        const ColumnHint hint = size_t(i) < st.hints.size() ? st.hints[size_t(i)] : ColumnHint();
        QString decl = Utf8(sqlite3_column_decltype(stmt, i));
        if (db && table && origin) {
            const QString schema = Utf8(db);
            QString tableName = Utf8(table);
            c.OriginColumn = Utf8(origin);
            const char* declType = nullptr;
            const char* coll = nullptr;
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(m_db, db, table, origin, &declType, &coll, &notNull, &pk, &autoinc) ==
                SQLITE_OK) {
                decl = Utf8(declType);
                c.Nullable = !notNull && !pk;
                c.Key = pk != 0;
            }
            // Such a temporary table is reported with no catalog and under the part of its name
            // after the last '_': "qx_x_sysobjects" would appear as "sysobjects".
            if (schema == QLatin1String("temp") && tableName.startsWith(QLatin1String("qx_"))) {
                c.OriginCatalog.clear();
                tableName = tableName.section(u'_', -1);
            } else {
                c.OriginCatalog = schema == QLatin1String("main") ? m_catalog : schema;
                const QString key = schema + u'|' + tableName.toLower();
                // The identity column is cached per table in lower case, and an empty text is
                // cached for a table without one, so the query below runs once per table until the
                // schema caches are dropped.
                if (m_identities.contains(key))
                    identityOf.insert(key, m_identities.value(key));
                if (!identityOf.contains(key)) {
                    QString ident;
                    sqlite3_stmt* q = nullptr;
                    const QString sql = QStringLiteral("SELECT columna FROM ") + QuoteName(schema) +
                                        QStringLiteral(".\"_quorix_identidad\" WHERE tabla = ?1");
                    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &q, nullptr) == SQLITE_OK) {
                        const QByteArray t = tableName.toUtf8();
                        sqlite3_bind_text(q, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                        if (sqlite3_step(q) == SQLITE_ROW)
                            ident = Utf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
                    }
                    sqlite3_finalize(q);
                    identityOf.insert(key, ident.toLower());
                    m_identities.insert(key, ident.toLower());
                }
                if (!identityOf.value(key).isEmpty() && identityOf.value(key) == c.OriginColumn.toLower()) {
                    c.Identity = true;
                    c.Nullable = false;
                }
            }
            c.OriginTable = tableName;
        } else if (hint.unnamed) {
            c.Name.clear();
        }
        // Sources of the type, in order: the declaration of the table column, the type the
        // translator worked out, and last its broad class, which gives the widest type of that
        // class.
        SqlTypeInfo info = SqlTypeOf(decl);
        if (info.name.isEmpty() && !hint.decl.isEmpty())
            info = SqlTypeOf(hint.decl);
        if (info.name.isEmpty()) {
            switch (hint.cls) {
            case SqlClass::Date: info = SqlTypeOf(QStringLiteral("DATETIME")); break;
            case SqlClass::Text: info = SqlTypeOf(QStringLiteral("VARCHAR(8000)")); break;
            case SqlClass::Binary: info = SqlTypeOf(QStringLiteral("VARBINARY(8000)")); break;
            default: break;
            }
        }
        c.TypeName = info.name;
        c.Size = info.size;
        c.Precision = info.precision;
        c.Scale = info.scale;
        cs.kinds[size_t(i)] = KindOfType(info.name);
    }
    cs.metaReady = true;
}

namespace {

// A command's time-out stops its statement at the deadline, as the server's
// client does. A write inside an open transaction is left to finish: the
// engine would roll the whole transaction back where the server keeps it.
class StatementDeadline {
public:
    StatementDeadline(sqlite3* db, sqlite3_stmt* stmt, const QDeadlineTimer& deadline, bool inTransaction) : m_db(db)
    {
        // The progress handler keeps a pointer to the caller's deadline, so the deadline must
        // outlive this object.
        if (deadline.isForever() || (inTransaction && !sqlite3_stmt_readonly(stmt)))
            return;
        // Looks at the clock about every 1000 steps of SQLite's virtual machine. Once the deadline
        // has passed, the callback returns 1 and sqlite3_step ends with SQLITE_INTERRUPT, which
        // ThrowError reports as a time-out.
        sqlite3_progress_handler(m_db, 1000, &Expired, const_cast<QDeadlineTimer*>(&deadline));
        m_active = true;
    }
    ~StatementDeadline()
    {
        if (m_active)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    StatementDeadline(const StatementDeadline&) = delete;
    StatementDeadline& operator=(const StatementDeadline&) = delete;

private:
    static int Expired(void* deadline) { return static_cast<const QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0; }
    sqlite3* m_db;
    bool m_active = false;
};

} // namespace

// Runs the SQL texts of one translated statement in order, and fills the rowset from the one the
// translator chose. The texts succeed or fail together. The session's counters are updated as each
// one ends, so the last text decides the row count that the session sees.
void CatalogHandle::RunQuery(const Statement& st, ParamCursor& params, SessionState& s, SqlResult& out)
{
    m_current = &s;
    m_pinned.clear();
    // All the names are pinned before the first one is attached; otherwise attaching the second
    // catalog could detach the first.
    for (const QString& c : st.attach)
        m_pinned.insert(c.toLower());
    for (const QString& c : st.attach)
        SchemaOfCatalog(c);
    for (const SystemViewUse& v : st.views)
        RefreshView(v);
    const DateOrder order = s.DateOrderOfTexts();
    // One text is atomic by itself in SQLite. Several need a savepoint, so that a failure in the
    // third also undoes the first two while an enclosing transaction stays open.
    const bool savepoint = st.sqls.size() > 1;
    if (savepoint)
        Exec(QStringLiteral("SAVEPOINT qx_instruccion"));
    try {
        for (qsizetype k = 0; k < st.sqls.size(); ++k) {
            CachedStatement* cs = Prepare(st.sqls[k]);
            sqlite3_stmt* stmt = cs->stmt;
            // SQLite itself says whether the prepared text writes, so the refusal comes before a
            // single row is touched and does not depend on the translator's view of the statement.
            if (s.readOnly && !sqlite3_stmt_readonly(stmt))
                RefuseWriteInReadOnly();
            BindParams(stmt, params, st.literals);
            // A caller gets one rowset: if an earlier statement already filled the result, the
            // rows are stepped through and counted but not stored.
            const bool wantRows = k == st.rowsetIndex && !out.HasRowset();
            if (wantRows && !cs->metaReady)
                ComputeMeta(*cs, st);
            std::vector<int> kinds;
            if (wantRows) {
                out.Columns = cs->columns;
                kinds = cs->kinds;
            }
            const int n = sqlite3_column_count(stmt);
            int rc;
            int64_t rows = 0;
            {
                // The inner block ends the time limit as soon as the stepping is over, so the
                // clean-up below cannot be interrupted by it.
                const StatementDeadline limit(m_db, stmt, s.deadline, HandleInTransaction());
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                    ++rows;
                    if (!wantRows)
                        continue;
                    SqlRow row;
                    row.reserve(size_t(n));
                    for (int i = 0; i < n; ++i)
                        ReadValue(stmt, i, kinds[size_t(i)], row, order);
                    out.Rows.push_back(std::move(row));
                }
            }
            if (rc != SQLITE_DONE) {
                // The code is saved first, because the calls that follow may replace it. The
                // statement is reset before throwing, as it stays in the cache and the next use
                // must find it idle.
                const int err = sqlite3_extended_errcode(m_db);
                sqlite3_reset(stmt);
                sqlite3_clear_bindings(stmt);
                ThrowError(err);
            }
            // A write that returns no columns reports the rows it changed. A text that returns
            // columns, or just reads, leaves RowsAffected alone and counts the rows it produced.
            if (n == 0 && !sqlite3_stmt_readonly(stmt)) {
                const int64_t changes = sqlite3_changes64(m_db);
                out.RowsAffected = changes;
                s.lastRowCount = changes;
            } else {
                s.lastRowCount = rows;
            }
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            if (wantRows) {
                if (st.reverseRows)
                    std::reverse(out.Rows.begin(), out.Rows.end());
                // expressions without a declared type: the type of their values
                for (size_t c = 0; c < out.Columns.size(); ++c) {
                    // The first value that is not NULL decides: a column with NULL, 3, 4 becomes
                    // int. A column with no rows or just NULLs becomes VARCHAR(8000), so it still
                    // has a usable type.
                    if (!out.Columns[c].TypeName.isEmpty())
                        continue;
                    QString name = QStringLiteral("varchar");
                    for (const SqlRow& r : out.Rows) {
                        const TVarType t = r[c].VarType();
                        if (t == TVarType::Null)
                            continue;
                        name = t == TVarType::Integer ? QStringLiteral("int")
                               : t == TVarType::Float ? QStringLiteral("float")
                               : t == TVarType::Bytes ? QStringLiteral("varbinary")
                                                      : QStringLiteral("varchar");
                        break;
                    }
                    const SqlTypeInfo info = SqlTypeOf(name == QLatin1String("varchar") ? QStringLiteral("VARCHAR(8000)")
                                                       : name == QLatin1String("varbinary") ? QStringLiteral("VARBINARY(8000)")
                                                                                             : name.toUpper());
                    out.Columns[c].TypeName = info.name;
                    out.Columns[c].Size = info.size;
                    out.Columns[c].Precision = info.precision;
                }
            }
        }
    } catch (...) {
        if (savepoint) {
            sqlite3_exec(m_db, "ROLLBACK TO qx_instruccion", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE qx_instruccion", nullptr, nullptr, nullptr);
        }
        // Autocommit being on while sessions are counted inside a transaction proves that it is
        // gone. The new generation makes the depth of each session on this handle out of date, so
        // a later COMMIT reports the loss instead of seeming to succeed.
        if (m_txCount > 0 && sqlite3_get_autocommit(m_db)) {
            // the engine ended the transaction on its own (disk full, I/O error)
            m_txCount = 0;
            ++m_txGeneration;
            m_viewVersions.clear();
        }
        m_pinned.clear();
        m_current = nullptr;
        throw;
    }
    if (savepoint)
        Exec(QStringLiteral("RELEASE qx_instruccion"));
    m_pinned.clear();
    m_current = nullptr;
    // The caches are dropped at once, and -1 makes the next check just record the new version,
    // which would otherwise look like a second change and drop them again.
    if (st.schemaChange) {
        InvalidateSchema();
        m_schemaVersion = -1;
    }
}

// Runs the condition of an IF and looks at the first column of the first row. No row, NULL and 0
// are false; another integer is true.
bool CatalogHandle::RunCondition(const Statement& st, ParamCursor& params, SessionState& s)
{
    m_current = &s;
    for (const QString& c : st.attach)
        SchemaOfCatalog(c);
    for (const SystemViewUse& v : st.views)
        RefreshView(v);
    CachedStatement* cs = Prepare(st.sqls.value(0));
    if (s.readOnly && !sqlite3_stmt_readonly(cs->stmt)) {
        m_current = nullptr;
        RefuseWriteInReadOnly();
    }
    BindParams(cs->stmt, params, st.literals);
    int rc;
    {
        const StatementDeadline limit(m_db, cs->stmt, s.deadline, HandleInTransaction());
        rc = sqlite3_step(cs->stmt);
    }
    const bool value = rc == SQLITE_ROW && sqlite3_column_int(cs->stmt, 0) != 0;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        const int err = sqlite3_extended_errcode(m_db);
        sqlite3_reset(cs->stmt);
        m_current = nullptr;
        ThrowError(err);
    }
    sqlite3_reset(cs->stmt);
    sqlite3_clear_bindings(cs->stmt);
    m_current = nullptr;
    return value;
}

Variant CatalogHandle::ConvertValue(const QString& type, const Variant& value, SessionState& s)
{
    // dates convert in the session's order
    SessionState* const previous = m_current;
    // The former session is put back afterwards, and not null, so a conversion asked for while a
    // statement runs does not take that statement's session away.
    m_current = &s;
    CachedStatement* cs = Prepare(QStringLiteral("SELECT tsql_convert(?1, ?2, NULL, ?3)"));
    const QByteArray t = type.toUtf8();
    sqlite3_bind_text(cs->stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    BindValue(cs->stmt, 2, value);
    // A date is bound as text, so the function could not tell it from a string; this flag says
    // which one it was.
    sqlite3_bind_int(cs->stmt, 3, value.VarType() == TVarType::DateTime ? 1 : 0);
    const int rc = sqlite3_step(cs->stmt);
    SqlRow row;
    if (rc == SQLITE_ROW)
        ReadValue(cs->stmt, 0, KindOfType(SqlTypeOf(type).name), row, s.DateOrderOfTexts());
    sqlite3_reset(cs->stmt);
    sqlite3_clear_bindings(cs->stmt);
    m_current = previous;
    if (rc != SQLITE_ROW)
        ThrowError(sqlite3_extended_errcode(m_db));
    return row.at(0);
}

// Builds the three-column result of an index listing. A missing table is an error, while a table
// without indexes gives no rows. The descriptions follow the server's wording: the primary key is
// described as clustered, the rest as nonclustered.
SqlResult CatalogHandle::HelpIndex(const QString& schema, const QString& table)
{
    bool exists = false;
    const auto indexes = TableIndexes(m_db, schema, table, &exists);
    if (!exists)
        Fail(QStringLiteral("El objeto '%1' no existe en la base de datos '%2' o no es válido para esta operación.")
                 .arg(table, schema == QLatin1String("main") ? m_catalog : schema));
    SqlResult r;
    const QStringList names = {"index_name", "index_description", "index_keys"};
    const QStringList types = {"SYSNAME", "VARCHAR(210)", "NVARCHAR(2078)"};
    for (int i = 0; i < 3; ++i) {
        SqlColumn c;
        c.Name = names[i];
        const SqlTypeInfo info = SqlTypeOf(types[i]);
        c.TypeName = info.name;
        c.Size = info.size;
        r.Columns.push_back(c);
    }
    std::vector<IndexDescription> sorted = indexes;
    std::sort(sorted.begin(), sorted.end(), [](const IndexDescription& a, const IndexDescription& b) {
        return CollationCompare(a.name, b.name, 0) < 0;
    });
    for (const IndexDescription& d : sorted) {
        QString desc = d.primary ? QStringLiteral("clustered, unique, primary key located on PRIMARY")
                       : d.unique ? QStringLiteral("nonclustered, unique located on PRIMARY")
                                  : QStringLiteral("nonclustered located on PRIMARY");
        QStringList keys;
        // A descending column is marked: keys on Cliente and on Fecha descending read "Cliente,
        // Fecha(-)". A missing entry in the list of directions counts as ascending.
        for (qsizetype k = 0; k < d.columns.size(); ++k)
            keys << d.columns[k] + (d.descending.value(k) ? QStringLiteral("(-)") : QString());
        r.Rows.push_back({Variant(d.name), Variant(desc), Variant(keys.join(QLatin1String(", ")))});
    }
    return r;
}

// Lists tables and views of the main catalog without SQLite's and the engine's own. The prefixes
// are compared with substr because '_' is a wildcard in LIKE.
QStringList CatalogHandle::TableNames()
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db,
                           "SELECT name FROM main.sqlite_schema WHERE type IN ('table', 'view') AND "
                           "substr(name, 1, 7) <> 'sqlite_' AND substr(name, 1, 8) <> '_quorix_' ORDER BY name",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << Utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// ---- transactions ----

bool CatalogHandle::InTransaction(const SessionState& s) const
{
    // Sessions A and B may share this handle. Both begin in generation 5, and then B rolls back:
    // the count goes to 0 and the generation to 6. A still has depth 1 but generation 5, so it is
    // no longer in a transaction, even if a new one has been started since.
    return s.txDepth > 0 && s.txGeneration == m_txGeneration && m_txCount > 0;
}

void CatalogHandle::Begin(SessionState& s)
{
    if (s.txDepth > 0 && !InTransaction(s))
        s.txDepth = 0; // its transaction was rolled back by a twin connection
    // The first session to begin opens the real transaction; later ones join it. IMMEDIATE takes
    // the write lock now, so the wait for another connection happens here and not at the first
    // write. No statement is running at this point, so m_beginSpid tells BusyWait who is waiting.
    if (m_txCount == 0) {
        m_beginSpid = s.spid;
        const int rc = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        m_beginSpid = 0;
        EndWait();
        if (rc != SQLITE_OK)
            ThrowError(sqlite3_extended_errcode(m_db));
        ++m_txGeneration;
        if (!IsVirtual()) {
            m_folder->Registry().SetHolding(s.spid, m_catalog);
            m_holderSpid = s.spid;
        }
    }
    // The count adds up the depths of the sessions inside the transaction: A at depth 2 and B at
    // depth 1 make 3.
    ++m_txCount;
    ++s.txDepth;
    s.txGeneration = m_txGeneration;
}

void CatalogHandle::Commit(SessionState& s)
{
    if (s.txDepth == 0)
        Fail(QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."));
    if (!InTransaction(s)) {
        s.txDepth = 0;
        Fail(QStringLiteral("La transacción ya fue anulada por otra conexión de la misma base de datos: no se ha "
                            "confirmado ningún cambio."));
    }
    // The changes reach the disk when the last open level commits. With A and B both inside, A's
    // commit just lowers the count, and a rollback by B would still undo A's work. If the engine's
    // COMMIT fails, the counters stay as they were, so the session can try again or roll back.
    if (m_txCount == 1) {
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            ThrowError(sqlite3_extended_errcode(m_db));
        ++m_txGeneration;
        ReleaseHold();
    }
    --m_txCount;
    --s.txDepth;
}

void CatalogHandle::Rollback(SessionState& s)
{
    if (s.txDepth == 0)
        Fail(QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."));
    if (!InTransaction(s)) {
        s.txDepth = 0; // already undone together with its twin's
        return;
    }
    // Undoes the whole transaction whatever the depth, for this session and for the others that
    // share the handle; they learn of it through the generation.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    m_txCount = 0;
    ++m_txGeneration;
    ReleaseHold();
    s.txDepth = 0;
    // A version number can come back with other contents. At version 7 a CREATE gives 8 and a view
    // is filled; the rollback returns to 7, and another CREATE gives 8 again. Without this, the
    // old view would pass as current.
    m_viewVersions.clear();
    m_schemaVersion = -1;
    InvalidateSchema();
}

// The session noted as holder is the one that opened the transaction, which need not be the one
// that ends it.
void CatalogHandle::ReleaseHold()
{
    if (m_holderSpid != 0)
        m_folder->Registry().SetHolding(m_holderSpid, QString());
    m_holderSpid = 0;
}

void CatalogHandle::EndWait()
{
    if (m_waitingSpid != 0)
        m_folder->Registry().SetWaiting(m_waitingSpid, QString());
    m_waitingSpid = 0;
}

// SQLite calls this while a lock is taken; returning 0 gives up and the statement fails as busy.
// The eleven delays add up to 228 ms, after which it tries about every 100 ms until 10 seconds
// have passed. The limit is measured by the clock, so slow sleeps do not extend it.
int CatalogHandle::BusyWait(void* self, int count)
{
    auto* h = static_cast<CatalogHandle*>(self);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (count == 0) {
        h->m_waitStart = now;
        const int64_t spid = h->m_beginSpid != 0 ? h->m_beginSpid : h->m_current ? h->m_current->spid : 0;
        if (spid != 0 && h->m_waitingSpid == 0 && !h->IsVirtual()) {
            h->m_folder->Registry().SetWaiting(spid, h->m_catalog);
            h->m_waitingSpid = spid;
        }
    }
    if (now - h->m_waitStart >= kBusyTimeoutMs)
        return 0;
    static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50};
    sqlite3_sleep(count < int(std::size(delays)) ? delays[count] : 100);
    return 1;
}

// ---- errors ----

void CatalogHandle::ThrowError(int rc)
{
    // Turns the engine's last error into the text a server client expects, and does not return.
    // The low byte of an extended code is its primary code: 1555, a primary key violation, masks
    // to 19, SQLITE_CONSTRAINT. Call it before other work on the connection replaces the message.
    if ((rc & 0xff) == SQLITE_TOOBIG)
        Fail(TextTooBigMessage(sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1)));
    if ((rc & 0xff) == SQLITE_INTERRUPT)
        Fail(QStringLiteral("Tiempo de espera de la consulta agotado"));
    const QString msg = Utf8(sqlite3_errmsg(m_db));
    if (msg.startsWith(QLatin1String("Expression tree is too large")) || msg == QLatin1String("parser stack overflow"))
        FailNestedTooDeeply();
    // "main.Clientes" becomes "Clientes", and "Ventas.Clientes", from an attached catalog, becomes
    // "Ventas.dbo.Clientes".
    auto objectName = [&](QString name) {
        // the engine quotes names as the statement wrote them: the message quotes them once
        name = name.trimmed().remove(u'"');
        if (name.startsWith(QLatin1String("main.")))
            name = name.mid(5);
        else if (name.contains(u'.'))
            name = name.section(u'.', 0, 0) + QStringLiteral(".dbo.") + name.section(u'.', 1);
        return name;
    };
    // These patterns depend on the exact English wording of SQLite's messages. A message that none
    // of them matches is not lost: it reaches the last lines of this method as the engine wrote
    // it.
    static const QRegularExpression noTable(QStringLiteral("^no such table: (.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    static const QRegularExpression unique(QStringLiteral("^UNIQUE constraint failed: ([^.]+)\\.(.+)$"));
    static const QRegularExpression notNull(QStringLiteral("^NOT NULL constraint failed: ([^.]+)\\.(.+)$"));
    static const QRegularExpression exists(QStringLiteral("^(table|index) (.+) already exists$"));
    static const QRegularExpression noIndex(QStringLiteral("^no such index: (.+)$"));
    static const QRegularExpression syntax(QStringLiteral("^near \"(.*)\": syntax error$"));
    QRegularExpressionMatch m;
    if ((m = noTable.match(msg)).hasMatch())
        Fail(QStringLiteral("El nombre de objeto '%1' no es válido.").arg(objectName(m.captured(1))));
    if ((m = noColumn.match(msg)).hasMatch())
        Fail(QStringLiteral("El nombre de columna '%1' no es válido.").arg(m.captured(1).section(u'.', -1)));
    if ((m = unique.match(msg)).hasMatch()) {
        const QString table = m.captured(1);
        QStringList cols;
        // From "UNIQUE constraint failed: Clientes.Id, Clientes.Nombre" the table is Clientes and
        // the rest is "Id, Clientes.Nombre"; keeping what follows the last dot of each part gives
        // id and nombre, in key order.
        for (const QString& c : m.captured(2).split(QLatin1String(", ")))
            cols << c.section(u'.', -1).toLower();
        const auto indexes = TableIndexes(m_db, QStringLiteral("main"), table, nullptr);
        QString indexName;
        for (const IndexDescription& d : indexes) {
            QStringList dc;
            for (const QString& c : d.columns)
                dc << c.toLower();
            // SQLite names the columns and not the index, so the index is found by its column
            // list. The loop goes on after a match, because a later index on the same columns may
            // be the primary key, which has its own message.
            if (dc == cols) {
                if (d.primary || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
                    Fail(QStringLiteral("Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key in "
                                        "object 'dbo.%2'.")
                             .arg(d.name, table));
                indexName = d.name;
            }
        }
        // No index lists these columns, so the name of the key is made from the table:
        // "Clientes_Clave1".
        if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
            Fail(QStringLiteral("Violation of PRIMARY KEY constraint '%1_Clave1'. Cannot insert duplicate key in "
                                "object 'dbo.%1'.")
                     .arg(table));
        Fail(QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' with unique index '%2'.")
                 .arg(table, indexName));
    }
    if ((m = notNull.match(msg)).hasMatch())
        Fail(QStringLiteral("No se puede insertar el valor NULL en la columna '%1', tabla '%2.dbo.%3'. La columna no "
                            "admite valores NULL. Error de INSERT.")
                 .arg(m.captured(2), m_catalog, m.captured(1)));
    if ((m = exists.match(msg)).hasMatch())
        Fail(QStringLiteral("Ya hay un objeto con el nombre '%1' en la base de datos.").arg(objectName(m.captured(2))));
    if ((m = noIndex.match(msg)).hasMatch())
        Fail(QStringLiteral("No se puede quitar el índice '%1' porque no existe.").arg(objectName(m.captured(1))));
    if ((m = syntax.match(msg)).hasMatch())
        Fail(QStringLiteral("Sintaxis incorrecta cerca de '%1'.").arg(m.captured(1)));
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
        Fail(QStringLiteral("La base de datos '%1' está bloqueada por otra conexión; se ha agotado el tiempo de "
                            "espera.")
             .arg(m_catalog));
    // General errors and other constraint failures already carry a readable message and are passed
    // on unchanged; the rest are marked as errors of the engine.
    if ((rc & 0xFF) == SQLITE_CONSTRAINT || (rc & 0xFF) == SQLITE_ERROR)
        Fail(msg);
    Fail(QStringLiteral("Error del motor de base de datos: %1").arg(msg));
}

// ===========================================================================
// FolderState

FolderState::FolderState(const QString& folder) : m_path(folder)
{
    ShareFolderGroup(folder);
}

FolderState::~FolderState()
{
    // Parked handles keep a plain pointer to this folder, so they are closed before its other
    // members go.
    m_idle.clear();
}

ProcessRegistry& FolderState::Registry()
{
    if (!m_registry)
        m_registry = std::make_unique<ProcessRegistry>(m_path);
    return *m_registry;
}

QString FolderState::ExistingCatalogFile(const QString& name) const
{
    // The exact name is tried first, which is quick. The scan is for file systems that tell upper
    // from lower case, where "ventas" must still find "Ventas.db". An empty result means that
    // there is no such database.
    const QString exact = QDir(m_path).filePath(CatalogFileName(name));
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList files = QDir(m_path).entryList({QStringLiteral("*.db")}, QDir::Files);
    for (const QString& f : files)
        if (QFileInfo(f).completeBaseName().compare(name, Qt::CaseInsensitive) == 0)
            return QDir(m_path).filePath(f);
    return QString();
}

QString FolderState::CanonicalCatalogName(const QString& name) const
{
    if (IsVirtualCatalog(name))
        return name.toLower();
    const QString file = ExistingCatalogFile(name);
    return file.isEmpty() ? name : QFileInfo(file).completeBaseName();
}

// The ids are positions in this list, not stored numbers: 1 to 4 for the system databases, then
// the files from 5 in name order. With Almacen and Ventas, Ventas is 6; once Compras is created it
// is 7. An id should therefore not be kept across the creation or removal of a database.
std::vector<CatalogInfo> FolderState::Catalogs(bool withDetails) const
{
    std::vector<CatalogInfo> out;
    int id = 1;
    for (const char* v : {"master", "tempdb", "model", "msdb"}) {
        CatalogInfo c;
        c.name = QString::fromLatin1(v);
        c.dbid = id++;
        c.collation = DefaultCollationName();
        out.push_back(c);
    }
    QStringList names;
    for (const QString& f : QDir(m_path).entryList({QStringLiteral("*.db")}, QDir::Files)) {
        const QString n = QFileInfo(f).completeBaseName();
        // Files whose names could not be used as a catalog, and those named like a system
        // database, are left out.
        if (IsValidCatalogName(n) && !IsVirtualCatalog(n))
            names << n;
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& n : names) {
        CatalogInfo c = withDetails ? ReadCatalogInfo(n) : InfoFrom(n, QDir(m_path).filePath(CatalogFileName(n)), {});
        c.dbid = id++;
        out.push_back(c);
    }
    return out;
}

int FolderState::DatabaseId(const QString& name) const
{
    for (const CatalogInfo& c : Catalogs(false))
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c.dbid;
    return 0;
}

// Does not fail: a missing file, or one that cannot be opened, gives the default settings under
// the requested name or the name of the file.
CatalogInfo FolderState::ReadCatalogInfo(const QString& name) const
{
    const QString path = ExistingCatalogFile(name);
    if (path.isEmpty())
        return InfoFrom(name, QString(), {});
    // an open handle of this process sees its own uncommitted changes too
    for (CatalogHandle* h : OpenHandles())
        if (h->Catalog().compare(name, Qt::CaseInsensitive) == 0)
            return InfoFrom(QFileInfo(path).completeBaseName(), path, ReadInfoTable(h->Db(), QStringLiteral("main")));
    FileHandle f(path, SQLITE_OPEN_READONLY);
    return InfoFrom(QFileInfo(path).completeBaseName(), path,
                    f.Ok() ? ReadInfoTable(f.Db(), QStringLiteral("main")) : QHash<QString, QString>());
}

void FolderState::WriteCatalogInfo(const QString& name, const QList<QPair<QString, QString>>& values)
{
    const QString path = ExistingCatalogFile(name);
    if (path.isEmpty())
        Fail(MissingDatabaseText(name));
    auto write = [&](sqlite3* db) {
        sqlite3_exec(db, QString::fromLatin1(kInternalTables).arg(QString()).toUtf8().constData(), nullptr, nullptr,
                     nullptr);
        for (const auto& [k, v] : values) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO \"_quorix_basedatos\" (clave, valor) VALUES (?1, ?2)", -1,
                               &st, nullptr);
            const QByteArray kk = k.toUtf8(), vv = v.toUtf8();
            sqlite3_bind_text(st, 1, kk.constData(), int(kk.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, vv.constData(), int(vv.size()), SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                Fail(QStringLiteral("No se puede modificar la base de datos '%1': %2").arg(name, Utf8(sqlite3_errmsg(db))));
        }
    };
    // An open handle is preferred: a second connection could have to wait for a lock that this
    // same process holds. Its caches are dropped as well, since the collation may be among the
    // values written.
    for (CatalogHandle* h : OpenHandles()) {
        if (h->Catalog().compare(name, Qt::CaseInsensitive) == 0) {
            write(h->Db());
            h->InvalidateSchema();
            return;
        }
    }
    FileHandle f(path, SQLITE_OPEN_READWRITE);
    if (!f.Ok())
        Fail(CannotOpenDatabaseText(name));
    write(f.Db());
}

// The pointers are not owners: they hold while a session or the idle list keeps the handle alive.
// A list taken before CloseIdle must not be used after it.
std::vector<CatalogHandle*> FolderState::OpenHandles() const
{
    std::vector<CatalogHandle*> out;
    for (const auto& [key, weak] : m_handles)
        if (auto h = weak.lock())
            out.push_back(h.get());
    return out;
}

std::shared_ptr<CatalogHandle> FolderState::Acquire(const QString& catalog)
{
    QMutexLocker lock(&EngineMutex());
    CheckCatalogName(catalog);
    const bool isVirtual = IsVirtualCatalog(catalog);
    QString path;
    if (!isVirtual) {
        path = ExistingCatalogFile(catalog);
        if (path.isEmpty())
            Fail(CannotOpenDatabaseText(catalog));
    }
    const QString name = isVirtual ? catalog.toLower() : QFileInfo(path).completeBaseName();
    const QString key = name.toLower();
    // The map holds weak references, so it does not keep a connection open. Sessions of this
    // process that use the same catalog get the same handle, whatever letter case they wrote.
    std::shared_ptr<CatalogHandle> h = m_handles.count(key) ? m_handles[key].lock() : nullptr;
    if (!h) {
        h = std::make_shared<CatalogHandle>(this, name, path);
        m_handles[key] = h;
    }
    m_idle.remove(h);
    // Counts sessions, which is not the same as references: a parked handle is still referenced by
    // the idle list but has 0 users.
    ++h->users;
    return h;
}

void FolderState::Release(const std::shared_ptr<CatalogHandle>& handle)
{
    QMutexLocker lock(&EngineMutex());
    if (!handle)
        return;
    if (--handle->users > 0)
        return;
    // kept open for a while: connections come and go
    m_idle.remove(handle);
    // The handle goes to the front, so beyond eight parked handles the one unused for longest is
    // let go, and its connection closes with its last reference.
    m_idle.push_front(handle);
    while (int(m_idle.size()) > kIdleHandles)
        m_idle.pop_back();
}

void FolderState::CloseIdle(const QString& catalogKey)
{
    for (auto it = m_idle.begin(); it != m_idle.end();) {
        if ((*it)->Catalog().toLower() == catalogKey)
            it = m_idle.erase(it);
        else
            ++it;
    }
}

void FolderState::RequireCatalog(const QString& name)
{
    CheckCatalogName(name);
    if (!IsVirtualCatalog(name) && ExistingCatalogFile(name).isEmpty())
        Fail(MissingDatabaseText(name));
}

QString FolderState::ResolveFile(const QString& file) const
{
    if (file.trimmed().isEmpty())
        Fail(QStringLiteral("Falta el nombre del archivo."));
    // A relative name is taken from the data folder and not from the program's working directory;
    // an absolute one is used as given.
    return QFileInfo(QDir(m_path), file).absoluteFilePath();
}

// Frees a catalog for DROP or RESTORE: nobody may use it, and no handle of
// this process may keep it open or attached.
void FolderState::ReleaseExclusive(const QString& name, int64_t ownSpid)
{
    const QString key = name.toLower();
    // The refusals come before anything is closed. Then the parked handles of this catalog go, and
    // the list is taken again, as some of the earlier pointers may be gone, to detach the catalog
    // from handles on other databases.
    if (Registry().DatabaseInUse(name, ownSpid))
        Fail(InUseText(name));
    for (CatalogHandle* h : OpenHandles())
        if (h->Catalog().toLower() == key && h->users > 0)
            Fail(InUseText(name));
    CloseIdle(key);
    for (CatalogHandle* h : OpenHandles())
        if (h->HasAttached(name) && !h->DetachCatalog(name))
            Fail(InUseText(name));
}

void FolderState::CreateDatabase(const QString& name, const QString& collation)
{
    QMutexLocker lock(&EngineMutex());
    CheckCatalogName(name);
    if (IsVirtualCatalog(name) || !ExistingCatalogFile(name).isEmpty())
        Fail(QStringLiteral("La base de datos '%1' ya existe. Elija otro nombre de base de datos.").arg(name));
    if (!QFileInfo(m_path).isDir())
        Fail(QStringLiteral("La carpeta de datos '%1' no existe.").arg(m_path));
    const QString path = QDir(m_path).filePath(CatalogFileName(name));
    // No data file of this name exists at this point, but a log left beside it might, and it must
    // not be taken for the log of the new database.
    RemoveDatabaseFiles(path);
    // The file has to be made here, because the handles in this code open without the create flag.
    if (!CreateDataFile(path))
        Fail(QStringLiteral("No se puede crear la base de datos '%1': no se puede crear su archivo.").arg(name));
    {
        // The page size is set first, since it can no longer change once the file is in WAL mode.
        // The block closes this connection before WriteCatalogInfo opens its own.
        FileHandle f(path, SQLITE_OPEN_READWRITE);
        if (!f.Ok()) {
            const QString err = f.Error();
            RemoveDatabaseFiles(path);
            Fail(QStringLiteral("No se puede crear la base de datos '%1': %2").arg(name, err));
        }
        // pages of 8 KB, as the server's: rows of wide tables fit in their key's pages
        const bool ok = f.Exec(QStringLiteral("PRAGMA page_size=8192")) &&
                        f.Exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                        f.Exec(QString::fromLatin1(kInternalTables).arg(QString()));
        if (!ok) {
            const QString err = f.Error();
            RemoveDatabaseFiles(path);
            Fail(QStringLiteral("No se puede crear la base de datos '%1': %2").arg(name, err));
        }
    }
    // The current collation version is recorded from the start: there are no text indexes yet, so
    // the first open has nothing to rebuild.
    WriteCatalogInfo(name, {{QStringLiteral("nombre"), name},
                            {QStringLiteral("intercalacion"), collation.isEmpty() ? DefaultCollationName() : collation},
                            {QStringLiteral("version_intercalacion"), QString::number(kCollationVersion)},
                            {QStringLiteral("nivel"), QStringLiteral("90")},
                            {QStringLiteral("logico_datos"), name},
                            {QStringLiteral("logico_registro"), name + QStringLiteral("_log")},
                            {QStringLiteral("creada"), DateTimeToIso(Now())}});
}

void FolderState::DropDatabase(const QString& name, int64_t ownSpid)
{
    QMutexLocker lock(&EngineMutex());
    CheckCatalogName(name);
    if (IsVirtualCatalog(name))
        Fail(QStringLiteral("No se puede quitar la base de datos del sistema '%1'.").arg(name));
    const QString path = ExistingCatalogFile(name);
    if (path.isEmpty())
        Fail(QStringLiteral("No se puede quitar la base de datos '%1' porque no existe.").arg(name));
    // The name of the file is used and not the one written in the statement, so that the letter
    // case matches the open handles.
    ReleaseExclusive(QFileInfo(path).completeBaseName(), ownSpid);
    RemoveDatabaseFiles(path);
    if (QFileInfo::exists(path))
        Fail(QStringLiteral("No se puede quitar la base de datos '%1': no se puede borrar su archivo.").arg(name));
}

void FolderState::Backup(const QString& name, const QString& file, bool overwrite)
{
    QMutexLocker lock(&EngineMutex());
    CheckCatalogName(name);
    if (IsVirtualCatalog(name))
        Unsupported(QStringLiteral("BACKUP de la base de datos del sistema ") + name);
    const QString source = ExistingCatalogFile(name);
    if (source.isEmpty())
        Fail(MissingDatabaseText(name));
    const QString target = ResolveFile(file);
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir())
        Fail(QStringLiteral("No se puede abrir el dispositivo de copia de seguridad '%1': la carpeta no existe.")
                 .arg(file));
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        Fail(QStringLiteral("El archivo de copia de seguridad no puede ser el de la propia base de datos."));
    if (QFileInfo::exists(target) && !overwrite)
        Fail(QStringLiteral("El archivo '%1' ya existe: use WITH FORMAT o WITH INIT para sobrescribirlo.").arg(file));
    // The copy is written beside the target and takes its place at the end, so an earlier backup
    // of that name stays whole if this one fails halfway.
    const QString temp = target + QStringLiteral(".tmp");
    RemoveDatabaseFiles(temp);
    if (!CreateDataFile(temp))
        Fail(QStringLiteral("No se puede abrir el dispositivo de copia de seguridad '%1'.").arg(file));
    {
        FileHandle src(source, SQLITE_OPEN_READONLY);
        FileHandle dst(temp, SQLITE_OPEN_READWRITE);
        if (!src.Ok() || !dst.Ok())
            Fail(QStringLiteral("No se puede abrir el dispositivo de copia de seguridad '%1'.").arg(file));
        sqlite3_backup* b = sqlite3_backup_init(dst.Db(), "main", src.Db(), "main");
        if (!b)
            Fail(QStringLiteral("Error en la copia de seguridad de '%1': %2").arg(name, dst.Error()));
        // -1 copies the whole database in one call; anything but SQLITE_DONE means that the copy
        // is not complete and the file is thrown away.
        const int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            RemoveDatabaseFiles(temp);
            Fail(QStringLiteral("Error en la copia de seguridad de '%1': %2").arg(name, dst.Error()));
        }
        // a backup is one file: no write-ahead log beside it
        dst.Exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // Records in the copy where it came from and when it was made. FileListOnly shows the
        // first as the physical name, and Restore removes both again.
        dst.Exec(QString::fromLatin1(kInternalTables).arg(QString()));
        dst.Exec(QStringLiteral("INSERT OR REPLACE INTO \"_quorix_basedatos\" (clave, valor) VALUES ('archivo_origen', ") +
                 QuoteString(source) + QStringLiteral("), ('copia', ") + QuoteString(DateTimeToIso(Now())) + u')');
    }
    if (!ReplaceDataFile(temp, target)) {
        RemoveDatabaseFiles(temp);
        Fail(QStringLiteral("No se puede escribir el archivo de copia de seguridad '%1'.").arg(file));
    }
}

namespace {

struct BackupInfo {
    QString logicalData, logicalLog, origin, name;
};

// Checks a backup and reads its names; "path" is the file to open and "file" the name as the user
// wrote it, for the messages. SQLite opens lazily, so a file that is not a database shows itself
// at the first read of the schema and not at the opening.
BackupInfo ReadBackup(const QString& path, const QString& file)
{
    if (!QFileInfo(path).isFile())
        Fail(QStringLiteral("No se puede abrir el dispositivo de copia de seguridad '%1': el archivo no existe.")
                 .arg(file));
    FileHandle f(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    const bool valid = f.Ok() && sqlite3_prepare_v2(f.Db(), "SELECT count(*) FROM sqlite_schema", -1, &st, nullptr) ==
                                     SQLITE_OK &&
                       sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    if (!valid)
        Fail(QStringLiteral("El archivo '%1' no es una copia de seguridad válida.").arg(file));
    const auto kv = ReadInfoTable(f.Db(), QStringLiteral("main"));
    BackupInfo b;
    // Each default builds on the one before: a file "Ventas.bak" with no stored values gives the
    // name Ventas, logical data Ventas and logical log Ventas_log.
    b.name = kv.value(QStringLiteral("nombre"), QFileInfo(path).completeBaseName());
    b.logicalData = kv.value(QStringLiteral("logico_datos"), b.name);
    b.logicalLog = kv.value(QStringLiteral("logico_registro"), b.logicalData + QStringLiteral("_log"));
    b.origin = kv.value(QStringLiteral("archivo_origen"));
    return b;
}

} // namespace

// Gives the two rows a server would list, one for data and one for the log. The data size is that
// of the backup file itself. The log is listed by the name SQLite gives it, the data file plus
// "-wal", or an empty text when the origin is not known.
SqlResult FolderState::FileListOnly(const QString& file)
{
    const QString path = ResolveFile(file);
    const BackupInfo b = ReadBackup(path, file);
    SqlResult r;
    const QStringList names = {"LogicalName", "PhysicalName", "Type", "FileGroupName", "Size", "MaxSize", "FileId"};
    const QStringList types = {"NVARCHAR(128)", "NVARCHAR(260)", "CHAR(1)", "NVARCHAR(128)", "NUMERIC(20,0)",
                               "NUMERIC(20,0)", "BIGINT"};
    for (int i = 0; i < names.size(); ++i) {
        SqlColumn c;
        c.Name = names[i];
        const SqlTypeInfo info = SqlTypeOf(types[i]);
        c.TypeName = info.name;
        c.Size = info.size;
        c.Precision = info.precision;
        r.Columns.push_back(c);
    }
    const double size = double(QFileInfo(path).size());
    r.Rows.push_back({Variant(b.logicalData), Variant(b.origin), Variant("D"), Variant("PRIMARY"), Variant(size),
                      Variant(35184372080640.0), Variant(int64_t(1))});
    r.Rows.push_back({Variant(b.logicalLog), Variant(b.origin.isEmpty() ? QString() : b.origin + QStringLiteral("-wal")),
                      Variant("L"), Variant::Null(), Variant(0.0), Variant(2199023255552.0), Variant(int64_t(2))});
    return r;
}

// All the checks on names and moves come before the first change, so a refused restore leaves the
// existing database open and untouched. The copy is then built in a file of its own and takes the
// place of the old one at the end.
void FolderState::Restore(const QString& name, const QString& file, bool replace,
                          const QList<QPair<QString, QString>>& moves, int64_t ownSpid)
{
    QMutexLocker lock(&EngineMutex());
    CheckCatalogName(name);
    if (IsVirtualCatalog(name))
        Unsupported(QStringLiteral("RESTORE de la base de datos del sistema ") + name);
    const QString source = ResolveFile(file);
    const BackupInfo b = ReadBackup(source, file);
    QString target = ExistingCatalogFile(name);
    const bool exists = !target.isEmpty();
    const QString canonical = exists ? QFileInfo(target).completeBaseName() : name;
    if (!exists)
        target = QDir(m_path).filePath(CatalogFileName(name));
    // Without REPLACE, an existing database is overwritten just by a backup of the same logical
    // data name, compared without regard to case.
    if (exists && !replace) {
        const CatalogInfo current = ReadCatalogInfo(canonical);
        if (current.logicalData.compare(b.logicalData, Qt::CaseInsensitive) != 0)
            Fail(QStringLiteral("El conjunto de copia de seguridad contiene una copia de una base de datos distinta de "
                                "la base de datos '%1' existente.")
                     .arg(canonical));
    }
    // The data file may be moved only to the place where this database lives anyway. For the log a
    // non-empty target is accepted but not used, because SQLite keeps the log beside the data
    // file. An unknown logical name is an error.
    for (const auto& [logical, to] : moves) {
        if (logical.compare(b.logicalData, Qt::CaseInsensitive) == 0) {
            if (to.trimmed().isEmpty())
                Fail(QStringLiteral("No se puede restaurar el archivo '%1' en '': el nombre de archivo no es válido.")
                         .arg(logical));
            if (ResolveFile(to) != QFileInfo(target).absoluteFilePath())
                Unsupported(QStringLiteral("RESTORE ... MOVE a un archivo distinto del de la base de datos (%1)").arg(to));
        } else if (logical.compare(b.logicalLog, Qt::CaseInsensitive) == 0) {
            if (to.trimmed().isEmpty())
                Fail(QStringLiteral("No se puede restaurar el archivo '%1' en '': el nombre de archivo no es válido.")
                         .arg(logical));
        } else {
            Fail(QStringLiteral("El archivo lógico '%1' no forma parte de la base de datos '%2'. Use RESTORE "
                                "FILELISTONLY para ver los nombres lógicos.")
                     .arg(logical, canonical));
        }
    }
    if (exists)
        ReleaseExclusive(canonical, ownSpid);
    // restored beside the database first: the old file stays whole until the copy is complete
    const QString temp = target + QStringLiteral(".restaurando");
    RemoveDatabaseFiles(temp);
    {
        const bool created = CreateDataFile(temp);
        FileHandle src(source, SQLITE_OPEN_READONLY);
        FileHandle dst(temp, SQLITE_OPEN_READWRITE);
        // The reason is taken as a text before the temporary files are removed, and the call does
        // not return.
        auto fail = [&](const QString& why) {
            RemoveDatabaseFiles(temp);
            Fail(QStringLiteral("No se puede restaurar la base de datos '%1': %2").arg(canonical, why));
        };
        if (!created || !src.Ok() || !dst.Ok())
            fail(dst.Error());
        sqlite3_backup* bk = sqlite3_backup_init(dst.Db(), "main", src.Db(), "main");
        if (!bk)
            fail(dst.Error());
        const int rc = sqlite3_backup_step(bk, -1);
        sqlite3_backup_finish(bk);
        if (rc != SQLITE_DONE)
            fail(dst.Error());
        // The copy takes the name of the database it is restored as, and loses the two marks that
        // Backup added. The logical names stay those of the backup. The chain stops at the first
        // failure, so the error shown belongs to the step that failed.
        const bool ok =
            dst.Exec(QString::fromLatin1(kInternalTables).arg(QString())) &&
            dst.Exec(QStringLiteral("DELETE FROM \"_quorix_basedatos\" WHERE clave IN ('archivo_origen', 'copia')")) &&
            dst.Exec(QStringLiteral("INSERT OR REPLACE INTO \"_quorix_basedatos\" (clave, valor) VALUES ('nombre', ") +
                     QuoteString(canonical) + u')') &&
            dst.Exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (!ok)
            fail(dst.Error());
    }
    // The old catalog stays until the restored one replaces it in one rename;
    // its log is folded into it first, so none is left to remove.
    if (exists) {
        FileHandle old(target, SQLITE_OPEN_READWRITE);
        if (old.Ok())
            old.Exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    // Both handles on the temporary file are closed by now, as their block has ended, so it can be
    // moved into place.
    if (!ReplaceDataFile(temp, target)) {
        RemoveDatabaseFiles(temp);
        Fail(QStringLiteral("No se puede restaurar la base de datos '%1': no se puede escribir su archivo.").arg(canonical));
    }
}
