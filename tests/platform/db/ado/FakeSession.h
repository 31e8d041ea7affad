/*
 * Runs the SQL of the components under test on a SQLite file and records what they asked for in
 * one log. FakeDatabase registers the provider, creates the file, builds the connection text and
 * clears the log; a component that opens that text then works through a FakeSession. Execute takes
 * a batch one statement at a time, binds the values, describes the first rowset and reads its rows
 * by those descriptions. SQLite failures surface as EDatabaseError. Scalar goes around both
 * session and log, with a connection of its own, to see what reached the file.
 */
#pragma once
// A stand-in engine for the connection and query components: plain SQLite
// on a file (Data Source), with the column origins and key flags SQLite
// reports, registered as provider "FakeSql". Every statement, its values,
// its time-out and every transaction call go to a log the tests read.
#include "platform/db/DbSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Statements, Values and Timeouts grow together: entries at the same index belong to one Execute.
// Calls is a separate sequence and does not show where statements fell between transaction calls.
struct FakeLog {
    QStringList Statements;
    std::vector<std::vector<Variant>> Values;
    std::vector<int> Timeouts;
    QStringList Calls; // "open", "begin:<level>", "commit", "rollback", "close"
    void Clear()
    {
        Statements.clear();
        Values.clear();
        Timeouts.clear();
        Calls.clear();
    }
};

// A static inside an inline function is one object for the whole program, so sessions and tests
// share it. It outlives each test, which is why FakeDatabase clears it in SetUp.
inline FakeLog& Log()
{
    static FakeLog log;
    return log;
}

class FakeSession : public TDbSession {
public:
    // A session dropped while open still closes its file and logs "close".
    ~FakeSession() override { Close(); }

    void Open(const TConnectionParams& params) override
    {
        const QString file = ConnectionStringValue(params.ConnectionString, QStringLiteral("Data Source"));
        if (file.isEmpty())
            throw EDatabaseError(QStringLiteral("Falta la carpeta de datos (Data Source)."));
        // Without the create flag a missing file is an error instead of a new, empty database.
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails, and it has to be closed.
            // Setting the pointer to null keeps Connected false.
            sqlite3_close(m_db);
            m_db = nullptr;
            throw EDatabaseError(QStringLiteral("Cannot open database \"%1\"").arg(file));
        }
        // Waits up to two seconds for a lock held by another connection before reporting the
        // database as busy.
        sqlite3_busy_timeout(m_db, 2000);
        Log().Calls << QStringLiteral("open");
    }

    void Close() override
    {
        // Closing twice does nothing, so each successful open has at most one "close" in the log.
        if (!m_db)
            return;
        sqlite3_close(m_db);
        m_db = nullptr;
        m_inTransaction = false;
        Log().Calls << QStringLiteral("close");
    }

    bool Connected() const override { return m_db != nullptr; }

    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds) override
    {
        if (!m_db)
            throw EDatabaseError(QStringLiteral("closed"));
        // Logged before running, so a statement that fails is on record too; one sent to a closed
        // session is not.
        Log().Statements << sql;
        std::vector<Variant> values;
        for (const SqlParam& p : params)
            values.push_back(p.Value);
        Log().Values.push_back(values);
        Log().Timeouts.push_back(timeoutSeconds);

        SqlResult out;
        // tail points into this buffer during the whole loop, so the buffer must live as long.
        const QByteArray text = sql.toUtf8();
        const char* tail = text.constData();
        // Counts across the whole batch: in "INSERT ... VALUES (?, ?); SELECT ?" the second
        // statement takes the third value.
        size_t nextParam = 0;
        bool first = true;
        while (tail && *tail) {
            sqlite3_stmt* st = nullptr;
            // Compiles one statement and moves tail to the text after it, which is how the loop
            // gets through the batch.
            if (sqlite3_prepare_v2(m_db, tail, -1, &st, &tail) != SQLITE_OK)
                Fail();
            // Blank text or a comment compiles to no statement; tail has already moved past it.
            if (!st)
                continue;
            for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i) {
                const char* name = sqlite3_bind_parameter_name(st, i);
                const Variant* v = nullptr;
                // SQLite returns null for a plain "?" and the name with its prefix for a named
                // parameter: ":Codigo" is compared as "Codigo", in any case. If two values share a
                // name, the later one is used.
                if (name && name[0] != '?') {
                    for (const SqlParam& p : params)
                        if (p.Name.compare(QString::fromUtf8(name + 1), Qt::CaseInsensitive) == 0)
                            v = &p.Value;
                } else if (nextParam < params.size()) {
                    v = &params[nextParam++].Value;
                }
                // A missing value raises an error instead of binding NULL unnoticed. The statement
                // is finalized first, since an open one would keep sqlite3_close from closing the
                // file.
                if (!v) {
                    sqlite3_finalize(st);
                    throw EDatabaseError(QStringLiteral("Falta el valor del parámetro %1").arg(i));
                }
                Bind(st, i, *v);
            }
            const int n = sqlite3_column_count(st);
            const bool wantRows = n > 0 && first; // the batch's first rowset only
            if (wantRows) {
                // Must come before the rows are read, because Read looks up each column's type
                // name in out.Columns.
                Describe(st, out);
                first = false;
            }
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                // Later rowsets are still stepped to the end, so the statement runs completely,
                // but their rows are dropped.
                if (!wantRows)
                    continue;
                SqlRow row;
                for (int i = 0; i < n; ++i)
                    row.push_back(Read(st, i, out.Columns[size_t(i)].TypeName));
                out.Rows.push_back(std::move(row));
            }
            if (rc != SQLITE_DONE) {
                // Finalizing first releases the statement, and SQLite's message still describes
                // the failed step afterwards.
                sqlite3_finalize(st);
                Fail();
            }
            // Only statements that write and return no columns set these results, so in a batch
            // the last of them decides. An identity is taken just for text starting with INSERT;
            // the first client added to the four sample rows gets 5.
            if (n == 0 && !sqlite3_stmt_readonly(st)) {
                out.RowsAffected = sqlite3_changes(m_db);
                if (QString::fromUtf8(sqlite3_sql(st)).trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
                    out.LastIdentity = sqlite3_last_insert_rowid(m_db);
            }
            sqlite3_finalize(st);
        }
        return out;
    }

    // The flag and the log entry follow the SQL, so a BEGIN that fails leaves neither. The
    // isolation level appears in the log but is not passed to SQLite.
    void BeginTrans() override
    {
        Exec("BEGIN");
        m_inTransaction = true;
        Log().Calls << QStringLiteral("begin:%1").arg(static_cast<int>(m_isolation));
    }
    void CommitTrans() override
    {
        Exec("COMMIT");
        m_inTransaction = false;
        Log().Calls << QStringLiteral("commit");
    }
    void RollbackTrans() override
    {
        Exec("ROLLBACK");
        m_inTransaction = false;
        Log().Calls << QStringLiteral("rollback");
    }
    bool InTransaction() const override { return m_inTransaction; }
    // Kept until the next BeginTrans, which writes its number to the log.
    void SetIsolation(SqlIsolation level) override { m_isolation = level; }
    // The same name Describe gives as the origin catalog and FakeDatabase writes in the connection
    // text.
    QString CurrentCatalog() const override { return QStringLiteral("TEST"); }

private:
    // Reads the connection's latest error, so it has to be called before another SQLite call
    // replaces that message.
    [[noreturn]] void Fail() { throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    void Exec(const char* sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail();
    }

    // Binds a value to parameter i, counted from 1. SQLite has no boolean or date type, so
    // booleans go in as 1 or 0 and dates as ISO text, the form the sample rows use.
    static void Bind(sqlite3_stmt* st, int i, const Variant& v)
    {
        switch (v.VarType()) {
        case TVarType::Empty:
        case TVarType::Null: sqlite3_bind_null(st, i); break;
        case TVarType::Integer: sqlite3_bind_int64(st, i, v.AsInteger()); break;
        case TVarType::Boolean: sqlite3_bind_int(st, i, v.AsBoolean() ? 1 : 0); break;
        case TVarType::Float: sqlite3_bind_double(st, i, v.AsFloat()); break;
        case TVarType::DateTime: {
            const QByteArray t = DateTimeToQDateTime(v.AsDateTime()).toString(Qt::ISODate).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text; t is gone before the statement runs.
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.AsString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }

    // Columns as a server describes them: type name, size, origin, key.
    void Describe(sqlite3_stmt* st, SqlResult& out)
    {
        // Splits a declared type into name, size and scale: "DECIMAL(12,2)" gives DECIMAL, 12 and
        // 2, and "VARCHAR(40)" gives VARCHAR and 40. Without parentheses both numbers stay empty
        // and read as 0.
        static const QRegularExpression typeRe(QStringLiteral("^\\s*(\\w+)\\s*(?:\\((\\d+)\\s*(?:,\\s*(\\d+))?\\))?"));
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            SqlColumn c;
            c.Name = QString::fromUtf8(sqlite3_column_name(st, i));
            if (c.Name.startsWith(u'?'))
                c.Name.clear(); // an expression without alias
            // An expression has no declared type. The text is then empty, the pattern does not
            // match and TypeName stays as it was.
            QString decl = QString::fromUtf8(sqlite3_column_decltype(st, i));
            const char* db = sqlite3_column_database_name(st, i);
            const char* table = sqlite3_column_table_name(st, i);
            const char* origin = sqlite3_column_origin_name(st, i);
            // SQLite reports an origin only for a column taken straight from a table; an
            // expression keeps the default key and origin values.
            if (db && table && origin) {
                c.OriginCatalog = QStringLiteral("TEST");
                c.OriginTable = QString::fromUtf8(table);
                c.OriginColumn = QString::fromUtf8(origin);
                const char* type = nullptr;
                int notNull = 0, pk = 0, autoinc = 0;
                if (sqlite3_table_column_metadata(m_db, db, table, origin, &type, nullptr, &notNull, &pk, &autoinc) ==
                    SQLITE_OK) {
                    // A key column counts as not nullable even when SQLite reports no NOT NULL, as
                    // for CLIENTE.Codigo, which comes out as key and identity. LINEA.Pedido is a
                    // key without identity.
                    c.Nullable = !notNull && !pk;
                    c.Key = pk != 0;
                    c.Identity = autoinc != 0;
                }
            }
            const auto m = typeRe.match(decl);
            if (m.hasMatch()) {
                QString name = m.captured(1).toLower();
                if (name == u"integer")
                    name = QStringLiteral("int");
                c.TypeName = name;
                c.Size = m.captured(2).toInt();
                // A decimal has its digits in Precision and Scale, 12 and 2 for Importe, and the
                // Size set from the same number just above is replaced by 9.
                if (name == u"decimal") {
                    c.Precision = m.captured(2).toInt();
                    c.Scale = m.captured(3).toInt();
                    c.Size = 9;
                }
            }
            out.Columns.push_back(c);
        }
    }

    static Variant Read(sqlite3_stmt* st, int i, const QString& typeName)
    {
        // Goes by how each value is stored, not by the column's type, so rows of one column can
        // differ: in Importe, 10.5 comes back as a float and 7 as an integer.
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: return Variant::Null();
        case SQLITE_INTEGER: return Variant(int64_t(sqlite3_column_int64(st, i)));
        case SQLITE_FLOAT: return Variant(sqlite3_column_double(st, i));
        default: {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            // A decimal that was stored as text is turned into a number, so callers do not get a
            // string for it.
            if (typeName == u"decimal")
                return Variant(s.toDouble());
            return Variant(s); // dates stay ISO text, as some drivers give them
        }
        }
    }

    sqlite3* m_db = nullptr;
    bool m_inTransaction = false;
    SqlIsolation m_isolation = SqlIsolation::ReadCommitted;
};

// A database file with CLIENTE (identity key), LINEA (two-column key),
// NOTAS (no key) and a few rows; the connection text of it.
class FakeDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterDbProvider(QStringLiteral("FakeSql"), [] { return std::make_unique<FakeSession>(); });
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("test.db"));
        sqlite3* db = nullptr;
        // This call creates the file; a session's Open would refuse to.
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // The identity numbers the clients 1 to 4 in this order. Carmen, number 3, has neither
        // amount nor date, which gives the tests NULLs to read.
        const char* schema =
            "CREATE TABLE CLIENTE (Codigo INTEGER PRIMARY KEY AUTOINCREMENT, Nombre VARCHAR(40) NOT NULL,"
            " Importe DECIMAL(12,2), Alta DATETIME);"
            "CREATE TABLE LINEA (Pedido INTEGER NOT NULL, Linea INTEGER NOT NULL, Articulo VARCHAR(20),"
            " Cantidad DECIMAL(10,3), PRIMARY KEY (Pedido, Linea));"
            "CREATE TABLE NOTAS (Texto VARCHAR(80));"
            "INSERT INTO CLIENTE (Nombre, Importe, Alta) VALUES ('Ana', 10.5, '2024-01-02T00:00:00'),"
            " ('Bruno', 20.25, '2024-02-03T10:30:00'), ('Carmen', NULL, NULL), ('Dario', 7, '2024-03-04T00:00:00');"
            "INSERT INTO LINEA VALUES (1, 1, 'A', 2), (1, 2, 'B', 3.5), (2, 1, 'C', 1);"
            "INSERT INTO NOTAS VALUES ('x'), ('y');";
        ASSERT_EQ(sqlite3_exec(db, schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Closed before any session opens the file, so the set-up holds no lock on it.
        sqlite3_close(db);
        connectionString = QStringLiteral("Provider=FakeSql;Data Source=%1;Initial Catalog=TEST").arg(path);
        Log().Clear();
    }

    // One value read straight from the file.
    QString Scalar(const QString& sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt* st = nullptr;
        QString out = QStringLiteral("<error>");
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            out = QStringLiteral("<none>");
            if (sqlite3_step(st) == SQLITE_ROW)
                out = sqlite3_column_type(st, 0) == SQLITE_NULL
                          ? QStringLiteral("NULL")
                          : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        // Finalizing a null statement does nothing, so the path where the SQL did not compile can
        // pass through here too.
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    // The message of what fn raises, or "" when it raises nothing.
    template <typename F>
    static QString ErrorOf(F fn)
    {
        try {
            fn();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // Deletes the folder and the database in it when the fixture is destroyed, so each test starts
    // from its own file.
    QTemporaryDir dir;
    QString path;
    QString connectionString;
};
