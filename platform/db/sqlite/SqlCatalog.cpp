#include "platform/db/sqlite/SqlCatalog.h"

#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/rtl/Exceptions.h"

#include <optional>
#include <sqlite3.h>

namespace {

// Owns one prepared statement and finalizes it in the destructor; a copy would finalize the same
// handle twice, hence the deleted copy operations.
class Stmt {
public:
    // A failed prepare leaves m_st null, so throwing here leaks nothing although the destructor
    // will not run.
    Stmt(sqlite3* db, const QString& sql) : m_db(db)
    {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK)
            throw EDatabaseError(QStringLiteral("Error leyendo el catálogo: %1")
                                     .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int i, const QString& s)
    {
        const QByteArray u = s.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; the UTF-8 buffer dies when this method
        // returns, before Step reads it.
        sqlite3_bind_text(m_st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& Bind(int i, const Variant& v)
    {
        switch (v.VarType()) {
        case TVarType::Empty:
        case TVarType::Null: sqlite3_bind_null(m_st, i); break;
        case TVarType::Integer: sqlite3_bind_int64(m_st, i, v.AsInteger()); break;
        case TVarType::Float: sqlite3_bind_double(m_st, i, v.AsFloat()); break;
        case TVarType::Boolean: sqlite3_bind_int(m_st, i, v.AsBoolean() ? 1 : 0); break;
        // Types without a case of their own, such as strings, are bound as text through the
        // QString overload.
        default: Bind(i, v.AsString()); break;
        }
        return *this;
    }
    // True while there is a row to read, false once the statement is done. Any other result code
    // becomes an exception, so a loop over Step cannot mistake an error for the end of the data.
    bool Step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw EDatabaseError(QStringLiteral("Error leyendo el catálogo: %1")
                                     .arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        return false;
    }
    void Reset()
    {
        sqlite3_reset(m_st);
        // sqlite3_reset keeps the bound values, so they are cleared apart; a value of one row can
        // then not reappear in the next.
        sqlite3_clear_bindings(m_st);
    }
    QString Text(int i) const
    {
        // A NULL column comes out as an empty string; where the difference matters, IsNull has to
        // be asked.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i)),
                                 sqlite3_column_bytes(m_st, i));
    }
    qint64 Int(int i) const { return sqlite3_column_int64(m_st, i); }
    bool IsNull(int i) const { return sqlite3_column_type(m_st, i) == SQLITE_NULL; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

void Exec(sqlite3* db, const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied into a QString before sqlite3_free releases the buffer that SQLite
        // allocated for it.
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw EDatabaseError(QStringLiteral("Error preparando el catálogo: %1").arg(msg));
    }
}

// Inserts rows into a view table.
class Inserter {
public:
    // Prepares one INSERT with a numbered mark per column, for three columns VALUES (?1,?2,?3),
    // and reuses it for each row. The view's table must exist by then, or the prepare throws.
    Inserter(sqlite3* db, const SystemViewUse& use) : m_columns(SystemViewColumns(use.view))
    {
        QStringList marks;
        for (size_t i = 0; i < m_columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        m_stmt = std::make_unique<Stmt>(db, QStringLiteral("INSERT INTO ") + SystemViewTable(use) +
                                                QStringLiteral(" VALUES (") + marks.join(u',') + u')');
    }
    void Row(const std::vector<Variant>& values)
    {
        // Walks the columns, not the values: a short row is filled up with NULL, and values beyond
        // the last column are ignored.
        for (size_t i = 0; i < m_columns.size(); ++i)
            m_stmt->Bind(int(i + 1), i < values.size() ? values[i] : Variant::Null());
        m_stmt->Step();
        m_stmt->Reset();
    }

private:
    std::vector<DialectColumn> m_columns;
    std::unique_ptr<Stmt> m_stmt;
};

// The rows of one view of a schema's pass, kept only when that view is the
// one being filled.
class ViewRows {
public:
    ViewRows(sqlite3* db, const SystemViewUse& use, const QString& filling)
    {
        // Nothing is prepared for the other views, whose temporary tables may not have been
        // created on this connection.
        if (use.view == filling)
            m_inserter.emplace(db, use);
    }
    // Lets the fill skip reading columns or indexes that would only be thrown away by Row.
    explicit operator bool() const { return m_inserter.has_value(); }
    void Row(const std::vector<Variant>& values)
    {
        if (m_inserter)
            m_inserter->Row(values);
    }

private:
    std::optional<Inserter> m_inserter;
};

struct TypeCode {
    const char* name;
    int xtype;
};
// The type names with their codes in the server's catalog. XTypeOf searches this table and
// FillServerView turns each entry into a row of systypes, so an entry added here also shows up
// there. Names are in lower case, and nvarchar and sysname share the code 231.
const TypeCode kTypes[] = {{"image", 34},        {"text", 35},      {"uniqueidentifier", 36}, {"tinyint", 48},
                           {"smallint", 52},     {"int", 56},       {"smalldatetime", 58},    {"real", 59},
                           {"money", 60},        {"datetime", 61},  {"float", 62},            {"sql_variant", 98},
                           {"ntext", 99},        {"bit", 104},      {"decimal", 106},         {"numeric", 108},
                           {"smallmoney", 122},  {"bigint", 127},   {"varbinary", 165},       {"varchar", 167},
                           {"binary", 173},      {"char", 175},     {"timestamp", 189},       {"nvarchar", 231},
                           {"sysname", 231},     {"nchar", 239},    {"xml", 241},             {"date", 40}};

int XTypeOf(const QString& name)
{
    for (const TypeCode& t : kTypes)
        if (name == QLatin1String(t.name))
            return t.xtype;
    // Zero stands for a type name that is not in the table; the comparison is exact, so the name
    // must already be in lower case.
    return 0;
}

// Storage length in bytes, as the server's catalog gives it.
int StorageLength(const SqlTypeInfo& t)
{
    // The size of these types counts characters of two bytes, so nvarchar(50) gives 100. A size at
    // the limit means "max" and is reported as -1.
    if (t.name == QLatin1String("nvarchar") || t.name == QLatin1String("nchar"))
        return t.size >= 1073741823 ? -1 : t.size * 2;
    if (t.name == QLatin1String("varchar") || t.name == QLatin1String("char") ||
        t.name == QLatin1String("varbinary") || t.name == QLatin1String("binary"))
        return t.size >= 2147483647 ? -1 : t.size;
    if (t.name == QLatin1String("text") || t.name == QLatin1String("ntext") || t.name == QLatin1String("image"))
        return 16;
    return t.size;
}

bool IsTextType(const QString& n)
{
    // Searching for "char" covers char, varchar, nchar and nvarchar at once; the other names do
    // not contain it and are listed.
    return n.contains(QLatin1String("char")) || n == QLatin1String("text") || n == QLatin1String("ntext") ||
           n == QLatin1String("sysname");
}

QString ServerDefault(const QString& dflt)
{
    if (dflt.isEmpty())
        return QString();
    // Writes a default the way the server shows it: a number gets two pairs of parentheses, 0
    // becoming ((0)), and other text one pair, 'A' becoming ('A').
    bool number = false;
    dflt.toDouble(&number);
    if (number)
        return QStringLiteral("((") + dflt + QStringLiteral("))");
    // Text that already opens with a parenthesis is left as it stands, so it does not gain another
    // pair.
    if (dflt.startsWith(u'('))
        return dflt;
    return u'(' + dflt + u')';
}

QString SchemaSql(const QString& schema)
{
    // A schema name in front of a table cannot be a bound parameter, so it goes into the SQL text
    // as a quoted identifier.
    return QuoteName(schema);
}

struct ColumnRow {
    int cid;
    QString name, type, dflt;
    bool notNull;
    int pk;
};

std::vector<ColumnRow> ColumnsOf(sqlite3* db, const QString& schema, const QString& table)
{
    std::vector<ColumnRow> cols;
    Stmt st(db, QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1, ?2)"));
    st.Bind(1, table).Bind(2, schema);
    while (st.Step())
        cols.push_back({int(st.Int(0)), st.Text(1), st.Text(2), st.IsNull(4) ? QString() : st.Text(4), st.Int(3) != 0,
                        int(st.Int(5))});
    return cols;
}

QString CollationOf(sqlite3* db, const QString& schema, const QString& table, const QString& column)
{
    const char* coll = nullptr;
    const QByteArray s = schema.toUtf8(), t = table.toUtf8(), c = column.toUtf8();
    // SQLite answers this call with an error for a view, so the columns of views end up without a
    // collation, which the callers write as NULL.
    if (sqlite3_table_column_metadata(db, s.constData(), t.constData(), c.constData(), nullptr, &coll, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !coll)
        return QString();
    // A name the server would not know, such as BINARY, has no canonical form and is passed on as
    // SQLite gives it.
    const QString canonical = CanonicalCollationName(QString::fromUtf8(coll));
    return canonical.isEmpty() ? QString::fromUtf8(coll) : canonical;
}

} // namespace

// Safe to repeat, since both statements use IF NOT EXISTS; a table that is already there keeps its
// rows, and emptying it is left to the fill functions. The default collation has to be registered
// on the connection, because the indexes over text columns compare with it.
void EnsureViewTable(sqlite3* db, const SystemViewUse& use)
{
    QStringList defs;
    for (const DialectColumn& c : SystemViewColumns(use.view)) {
        QString d = QuoteName(c.name) + u' ' + c.type;
        // Gives text columns the server's default collation, so that a condition on a name matches
        // whatever its case or accents.
        if (SqlClassOfType(c.type) == SqlClass::Text)
            d += QStringLiteral(" COLLATE ") + QuoteName(DefaultCollationName());
        defs << d;
    }
    const QString table = SystemViewTable(use);
    // mid(5) drops the schema prefix, which has to be five characters long as in "temp."; the
    // index below needs the bare name too, as CREATE INDEX allows no schema before its table.
    Exec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + table.mid(5) + QStringLiteral(" (") +
                 defs.join(QLatin1String(", ")) + u')');
    // Only views that are searched by id or name get an index. It is not unique, so repeated keys
    // do not make an insert fail.
    QString keys;
    if (use.view == QLatin1String("syscolumns"))
        keys = QStringLiteral("id, colid");
    else if (use.view == QLatin1String("sysobjects") || use.view == QLatin1String("objects"))
        keys = QStringLiteral("name");
    else if (use.view == QLatin1String("sysindexes"))
        keys = QStringLiteral("id, indid");
    else if (use.view == QLatin1String("sysindexkeys"))
        keys = QStringLiteral("id, indid, keyno");
    else if (use.view == QLatin1String("columns"))
        keys = QStringLiteral("TABLE_NAME, ORDINAL_POSITION");
    if (!keys.isEmpty()) {
        // The name carries schema and view because the indexes of all attached schemas live
        // together in temp and would otherwise collide.
        const QString index = QuoteName(QStringLiteral("qx_") + use.schema + u'_' + use.view + QStringLiteral("_i"));
        Exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS temp.") + index + QStringLiteral(" ON ") + table.mid(5) +
                     QStringLiteral(" (") + keys + u')');
    }
}

// Finds the table's stored spelling first, as the name given to the primary key is built from it.
// It then reads each index with its key columns, adds a primary key that has no index, and sorts
// the rest by creation. FillSchemaView numbers indexes in the order returned here.
std::vector<IndexDescription> TableIndexes(sqlite3* db, const QString& schema, const QString& table, bool* exists)
{
    std::vector<IndexDescription> out;
    QString realName;
    {
        // Looks only at tables, so the name of a view counts as not existing. NOCASE ignores case
        // for ASCII letters only.
        Stmt st(db, QStringLiteral("SELECT name FROM ") + SchemaSql(schema) +
                        QStringLiteral(".sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
        st.Bind(1, table);
        if (st.Step())
            realName = st.Text(0);
    }
    // Callers that already know the table exists may pass a null pointer.
    if (exists)
        *exists = !realName.isEmpty();
    if (realName.isEmpty())
        return out;
    const auto cols = ColumnsOf(db, schema, realName);
    bool pkIndexSeen = false;
    std::vector<IndexDescription> others;
    Stmt list(db, QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2)"));
    list.Bind(1, realName).Bind(2, schema);
    struct Row {
        QString name;
        bool unique;
        QString origin;
    };
    std::vector<Row> rows;
    while (list.Step())
        rows.push_back({list.Text(0), list.Int(1) != 0, list.Text(2)});
    for (const Row& r : rows) {
        IndexDescription d;
        // SQLite marks the index behind a PRIMARY KEY clause with the origin "pk". Its generated
        // name is replaced by the one the server's users expect.
        d.primary = r.origin == QLatin1String("pk");
        d.unique = r.unique;
        d.name = d.primary ? realName + QStringLiteral("_Clave1") : r.name;
        Stmt info(db, QStringLiteral("SELECT name, \"desc\", key FROM pragma_index_xinfo(?1, ?2) ORDER BY seqno"));
        // The lookup needs SQLite's own name, r.name; d.name may be the replacement, which SQLite
        // does not know.
        info.Bind(1, r.name).Bind(2, schema);
        while (info.Step()) {
            // index_xinfo also lists the columns SQLite appends to find the table row, with key =
            // 0. An index on (A, B) of an ordinary table gives three rows, of which the third is
            // skipped here.
            if (info.Int(2) == 0)
                continue;
            d.columns << info.Text(0);
            d.descending << (info.Int(1) != 0);
        }
        if (d.primary) {
            pkIndexSeen = true;
            out.insert(out.begin(), d);
        } else {
            others.push_back(d);
        }
    }
    if (!pkIndexSeen) {
        // the primary key of a single INTEGER column is the rowid: no index of its own
        std::vector<std::pair<int, QString>> pk;
        for (const ColumnRow& c : cols)
            if (c.pk > 0)
                pk.push_back({c.pk, c.name});
        // Sorts by place in the key, not by place in the table: PRIMARY KEY (B, A) must list B
        // first. A table without a primary key leaves pk empty and gets no primary entry.
        std::sort(pk.begin(), pk.end());
        if (!pk.empty()) {
            IndexDescription d;
            d.primary = d.unique = true;
            d.name = realName + QStringLiteral("_Clave1");
            for (const auto& p : pk) {
                d.columns << p.second;
                d.descending << false;
            }
            out.insert(out.begin(), d);
        }
    }
    // creation order for the others
    std::vector<std::pair<qint64, IndexDescription>> ordered;
    for (auto& d : others) {
        Stmt st(db, QStringLiteral("SELECT rowid FROM ") + SchemaSql(schema) +
                        QStringLiteral(".sqlite_schema WHERE type = 'index' AND name = ?1"));
        st.Bind(1, d.name);
        ordered.push_back({st.Step() ? st.Int(0) : 0, d});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& o : ordered)
        out.push_back(o.second);
    return out;
}

// Makes a single pass over the schema and offers each row to seven ViewRows, of which only the one
// for the requested view keeps it. The table is a snapshot, so it must be filled again after the
// schema changes.
void FillSchemaView(sqlite3* db, const QString& schema, const QString& catalog, const QString& view)
{
    // Only the view asked for: each costs a pass over every table, and a
    // statement names one or two of them.
    EnsureViewTable(db, {schema, view});
    // Without this a second fill would add the same objects again.
    Exec(db, QStringLiteral("DELETE FROM ") + SystemViewTable({schema, view}));
    ViewRows objects(db, {schema, "sysobjects"}, view), columns(db, {schema, "syscolumns"}, view),
        indexes(db, {schema, "sysindexes"}, view), keys(db, {schema, "sysindexkeys"}, view),
        sysObjects(db, {schema, "objects"}, view), infoColumns(db, {schema, "columns"}, view),
        infoTables(db, {schema, "tables"}, view);
    // sysindexkeys needs the columns as well, to translate the column names of an index into
    // column numbers.
    const bool wantColumns = columns || infoColumns || keys;
    // The two object views need the indexes because each primary key is listed as an object of its
    // own.
    const bool wantIndexes = indexes || keys || objects || sysObjects;

    QHash<QString, QString> identities;
    {
        // The bookkeeping table may be missing from a database, and preparing a SELECT on a
        // missing table throws, so its presence is checked first. The same is done below for the
        // other two bookkeeping tables.
        Stmt has(db, QStringLiteral("SELECT 1 FROM ") + SchemaSql(schema) +
                         QStringLiteral(".sqlite_schema WHERE name = '_quorix_identidad'"));
        if (has.Step()) {
            Stmt st(db, QStringLiteral("SELECT tabla, columna FROM ") + SchemaSql(schema) +
                            QStringLiteral(".\"_quorix_identidad\""));
            while (st.Step())
                identities.insert(st.Text(0).toLower(), st.Text(1).toLower());
        }
    }
    QString created;
    {
        Stmt has(db, QStringLiteral("SELECT 1 FROM ") + SchemaSql(schema) +
                         QStringLiteral(".sqlite_schema WHERE name = '_quorix_basedatos'"));
        if (has.Step()) {
            Stmt st(db, QStringLiteral("SELECT valor FROM ") + SchemaSql(schema) +
                            QStringLiteral(".\"_quorix_basedatos\" WHERE clave = 'creada'"));
            if (st.Step())
                created = st.Text(0);
        }
    }
    // SQLite keeps no creation time per object, so all objects of the schema show the date
    // recorded for the database, or NULL when there is none.
    const Variant crdate = created.isEmpty() ? Variant::Null() : Variant(created);

    struct Obj {
        qint64 rowid;
        QString name, type;
    };
    std::vector<Obj> objs;
    {
        // Leaves out SQLite's internal tables and the bookkeeping ones. substr is used because in
        // LIKE the underscores of the prefix would match any character.
        Stmt st(db, QStringLiteral("SELECT rowid, name, type FROM ") + SchemaSql(schema) +
                        QStringLiteral(".sqlite_schema WHERE type IN ('table', 'view') AND substr(name, 1, 7) <> "
                                       "'sqlite_' AND substr(name, 1, 8) <> '_quorix_' ORDER BY rowid"));
        while (st.Step())
            objs.push_back({st.Int(0), st.Text(1), st.Text(2)});
    }
    for (const Obj& o : objs) {
        // Steps of eight leave room for ids derived from an object: +1 for its primary key and +2
        // for functions. Rowid 5 gives 1040 with key 1041, and rowid 6 gives 1048. The same
        // formula is repeated for triggers and parents below and has to change together with this
        // one.
        const qint64 id = 1000 + o.rowid * 8;
        // Inside this loop the flag hides the parameter of the same name, which holds the name of
        // the view being filled.
        const bool view = o.type == QLatin1String("view");
        objects.Row({id, o.name, view ? "V " : "U ", view ? "V " : "U ", 1, 0, crdate, 0});
        sysObjects.Row({o.name, id, Variant::Null(), 1, 0, view ? "V " : "U ", view ? "VIEW" : "USER_TABLE", crdate,
                        crdate, 0, 0, 0});
        infoTables.Row({catalog, "dbo", o.name, view ? "VIEW" : "BASE TABLE"});
        // Ends the work early when the rows above were all that was wanted, as for "tables", or
        // when only indexes are wanted and the object is a view.
        if (!wantColumns && (view || !wantIndexes))
            continue;
        const auto cols = ColumnsOf(db, schema, o.name);
        const QString identity = identities.value(o.name.toLower());
        QHash<QString, int> colidOf;
        for (const ColumnRow& c : cols) {
            // SQLite counts columns from 0, the server from 1.
            const int colid = c.cid + 1;
            colidOf.insert(c.name.toLower(), colid);
            // For sysindexkeys only the name-to-number map is needed, so the type work is skipped.
            if (!columns && !infoColumns)
                continue;
            const SqlTypeInfo t = SqlTypeOf(c.type);
            const bool isIdentity = !identity.isEmpty() && identity == c.name.toLower();
            // Key and identity columns count as not nullable even when declared without NOT NULL,
            // which SQLite accepts.
            const bool nullable = !c.notNull && c.pk == 0 && !isIdentity;
            const QString collation = IsTextType(t.name) ? CollationOf(db, schema, o.name, c.name) : QString();
            const int xtype = XTypeOf(t.name);
            const int length = StorageLength(t);
            const bool numeric = t.name == QLatin1String("decimal") || t.name == QLatin1String("numeric");
            // Text types report their size in characters here: nvarchar(50) gives 50 and
            // decimal(10,2) gives 10.
            const int prec = numeric ? t.precision : (IsTextType(t.name) ? t.size : t.precision);
            // The status value is 128 for an identity column, else 8 for a nullable one, else 0.
            // The two need not be combined, since an identity column is never nullable here.
            columns.Row({id, c.name, colid, xtype, length, numeric || !IsTextType(t.name) ? t.precision : 0,
                         t.scale, nullable ? 1 : 0, colid,
                         collation.isEmpty() ? Variant::Null() : Variant(collation), xtype, 0,
                         isIdentity ? 128 : (nullable ? 8 : 0), 0, prec, numeric ? Variant(t.scale) : Variant::Null(), 0,
                         0});
            const bool text = IsTextType(t.name);
            const bool isDate = t.name.contains(QLatin1String("date"));
            // The two lengths are characters first and bytes second: nvarchar(50) gives 50 and
            // 100, varchar(50) gives 50 twice, and "max" gives -1 in both. Date types leave the
            // numeric columns NULL and put their scale in the date precision column. The radix is
            // 10 for decimal, numeric and the int types, and 2 for others with a precision. A type
            // that SqlTypeOf does not name falls back on the declared type in lower case.
            infoColumns.Row({catalog, "dbo", o.name, c.name, colid,
                             c.dflt.isEmpty() ? Variant::Null() : Variant(ServerDefault(c.dflt)),
                             nullable ? "YES" : "NO", t.name.isEmpty() ? c.type.toLower() : t.name,
                             text || t.name.contains(QLatin1String("binary")) || t.name == QLatin1String("image")
                                 ? Variant(length < 0 ? -1 : (t.name.startsWith(u'n') ? length / 2 : t.size))
                                 : Variant::Null(),
                             text || t.name.contains(QLatin1String("binary")) || t.name == QLatin1String("image")
                                 ? Variant(length < 0 ? -1 : (t.name == QLatin1String("text") ? 2147483647 : length))
                                 : Variant::Null(),
                             !text && !isDate && t.precision > 0 ? Variant(t.precision) : Variant::Null(),
                             !text && !isDate && t.precision > 0 ? Variant(numeric || t.name.contains(QLatin1String("int")) ? 10 : 2)
                                                                 : Variant::Null(),
                             !text && !isDate && t.precision > 0 ? Variant(t.scale) : Variant::Null(),
                             isDate ? Variant(t.scale) : Variant::Null(),
                             text ? Variant(QStringLiteral("iso_1")) : Variant::Null(),
                             collation.isEmpty() ? Variant::Null() : Variant(collation)});
        }
        if (view || !wantIndexes)
            continue;
        const auto idx = TableIndexes(db, schema, o.name, nullptr);
        // The primary key takes number 1 whether or not it exists, so the other indexes start at
        // 2. As they arrive in creation order, a new index does not renumber the older ones.
        int nextIndid = 2;
        bool hasPk = false;
        for (const IndexDescription& d : idx) {
            const int indid = d.primary ? 1 : nextIndid++;
            hasPk = hasPk || d.primary;
            // The values are bits: 2 for unique, with 2048 and 16 added for the primary key, so a
            // primary key shows 2 + 2048 + 16 = 2066.
            int status = d.unique ? 2 : 0;
            if (d.primary)
                status |= 2048 | 16;
            indexes.Row({id, indid, d.name, int(d.columns.size()), status, 1, 0, 0, 0});
            // Key positions count from 1. Names are looked up in lower case, as the map was built,
            // and a name without a column gives column number 0.
            for (qsizetype k = 0; k < d.columns.size(); ++k)
                keys.Row({id, indid, colidOf.value(d.columns[k].toLower()), int(k + 1)});
            if (d.primary) {
                // The key's parent is the table's id, so a query can go from the constraint to its
                // table.
                objects.Row({id + 1, d.name, "PK", "K ", 1, id, crdate, 0});
                sysObjects.Row({d.name, id + 1, Variant::Null(), 1, id, "PK", "PRIMARY_KEY_CONSTRAINT", crdate, crdate,
                                0, 0, 0});
            }
        }
        // A table without a primary key gets a row numbered 0 with no name, so it still appears in
        // sysindexes.
        if (!hasPk)
            indexes.Row({id, 0, Variant::Null(), 0, 0, 1, 0, 0, 0});
    }
    // triggers made by CREATE TRIGGER (not the engine's own) and the
    // functions a CREATE FUNCTION recorded
    if (objects || sysObjects) {
        // Triggers name their table in text, so the parent id is found by lower-case name. Views
        // are in the map too, as a trigger may belong to one; an unknown name gives parent 0.
        QHash<QString, qint64> tableIds;
        for (const Obj& o : objs)
            tableIds.insert(o.name.toLower(), 1000 + o.rowid * 8);
        Stmt tr(db, QStringLiteral("SELECT rowid, name, tbl_name FROM ") + SchemaSql(schema) +
                        QStringLiteral(".sqlite_schema WHERE type = 'trigger' AND substr(name, 1, 8) <> '_quorix_' "
                                       "ORDER BY rowid"));
        while (tr.Step()) {
            const qint64 id = 1000 + tr.Int(0) * 8;
            const qint64 parent = tableIds.value(tr.Text(2).toLower());
            objects.Row({id, tr.Text(1), "TR", "TR", 1, parent, crdate, 0});
            sysObjects.Row({tr.Text(1), id, Variant::Null(), 1, parent, "TR", "SQL_TRIGGER", crdate, crdate, 0, 0, 0});
        }
        Stmt has(db, QStringLiteral("SELECT 1 FROM ") + SchemaSql(schema) +
                         QStringLiteral(".sqlite_schema WHERE name = '_quorix_funciones'"));
        if (has.Step()) {
            Stmt fn(db, QStringLiteral("SELECT rowid, nombre FROM ") + SchemaSql(schema) +
                            QStringLiteral(".\"_quorix_funciones\" ORDER BY rowid"));
            while (fn.Step()) {
                // These rowids come from the functions' own table and may repeat those of
                // sqlite_schema. The +2 keeps them apart: function 5 gets 1042, beside table 1040
                // and its key 1041.
                const qint64 id = 1000 + fn.Int(0) * 8 + 2;
                objects.Row({id, fn.Text(1), "FN", "FN", 1, 0, crdate, 0});
                sysObjects.Row({fn.Text(1), id, Variant::Null(), 1, 0, "FN", "SQL_SCALAR_FUNCTION", crdate, crdate, 0,
                                0, 0});
            }
        }
    }
}

// Works from the lists passed in, so the rows are as fresh as those lists. A view name with no
// branch below leaves its table empty.
void FillServerView(sqlite3* db, const QString& view, const std::vector<CatalogInfo>& catalogs,
                    const std::vector<ProcessEntry>& processes)
{
    const SystemViewUse use{QString(), view};
    EnsureViewTable(db, use);
    Exec(db, QStringLiteral("DELETE FROM ") + SystemViewTable(use));
    Inserter ins(db, use);
    auto created = [](const CatalogInfo& c) { return c.created.isEmpty() ? Variant::Null() : Variant(c.created); };
    if (view == QLatin1String("systypes")) {
        for (const TypeCode& t : kTypes) {
            const SqlTypeInfo info = SqlTypeOf(QString::fromLatin1(t.name));
            const QString name = QString::fromLatin1(t.name);
            const bool text = IsTextType(name);
            // sysname shares its base code with nvarchar, so this second code is what tells the
            // two rows apart.
            const int xusertype = name == QLatin1String("sysname") ? 256 : t.xtype;
            const int length = text || name.contains(QLatin1String("binary"))
                                   ? (name.startsWith(u'n') || name == QLatin1String("sysname") ? 8000 : 8000)
                                   : StorageLength(info);
            ins.Row({name, t.xtype, 0, xusertype, length, info.precision, info.scale, 0,
                     text || name.contains(QLatin1String("var")) ? 1 : 0, name == QLatin1String("sysname") ? 0 : 1, 0,
                     info.precision, info.scale,
                     text ? Variant(DefaultCollationName()) : Variant::Null()});
        }
    } else if (view == QLatin1String("sysdatabases")) {
        for (const CatalogInfo& c : catalogs)
            ins.Row({c.name, c.dbid, Variant::Null(), 0, 0, created(c), c.level, c.path});
    } else if (view == QLatin1String("databases")) {
        for (const CatalogInfo& c : catalogs)
            ins.Row({c.name, c.dbid, created(c), c.level,
                     c.collation.isEmpty() ? Variant::Null() : Variant(c.collation), "MULTI_USER", "ONLINE",
                     c.recovery});
    } else if (view == QLatin1String("sysaltfiles")) {
        for (const CatalogInfo& c : catalogs) {
            // A catalog without a path has no file on disk to list.
            if (c.path.isEmpty())
                continue;
            ins.Row({1, 1, 0, -1, 10, 2, 0, c.dbid, c.logicalData, c.path});
            // The log file shown is SQLite's write-ahead log, which sits beside the database under
            // the same name plus "-wal".
            ins.Row({2, 0, 0, -1, 10, 0x42, 0, c.dbid, c.logicalLog, c.path + QStringLiteral("-wal")});
        }
    } else if (view == QLatin1String("sysprocesses")) {
        // Processes carry the name of their database, so it is translated to the dbid without
        // regard to case; a name not among the catalogs gives 0.
        QHash<QString, int> ids;
        for (const CatalogInfo& c : catalogs)
            ids.insert(c.name.toLower(), c.dbid);
        // A connection counts as suspended exactly when its blocked field names another one; the
        // remaining ones are shown as sleeping.
        for (const ProcessEntry& p : processes)
            ins.Row({p.spid, 0, p.blocked, ids.value(p.database.toLower(), 0), 1, 0, 0, 0,
                     p.loginTime.isEmpty() ? Variant::Null() : Variant(p.loginTime),
                     p.lastBatch.isEmpty() ? Variant::Null() : Variant(p.lastBatch), 0, 0,
                     p.blocked ? "suspended" : "sleeping", p.hostName,
                     p.programName, QString::number(p.pid), "AWAITING COMMAND", QString(), p.userName, QString(),
                     "LPC", p.loginName});
    }
}
