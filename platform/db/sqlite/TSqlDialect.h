#pragma once
// The T-SQL dialect on the embedded engine: a batch is cut into statements,
// and each statement is rewritten, on its tokens, into SQLite's dialect or
// into a command the engine carries out itself (USE, CREATE DATABASE,
// BACKUP ...). Constructs outside the supported set fail with a message that
// names them; only locking hints such as NOLOCK are dropped.
#include "platform/db/sqlite/SqlFunctions.h"
#include "platform/db/sqlite/SqlTokens.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One statement of a batch, still as tokens.
struct RawStatement {
    std::vector<SqlToken> tokens;
    QString text; // original text, for messages
    // IF: tokens hold the condition; body and alternative follow.
    std::shared_ptr<RawStatement> body;
    std::shared_ptr<RawStatement> elseBody;
};

// Cuts a batch ("USE master CREATE DATABASE X COLLATE ...") into statements.
std::vector<RawStatement> SplitBatch(const QString& sql);

struct DialectColumn {
    QString name;
    QString type; // declared type, e.g. "VARCHAR(40)"
    QString collation; // text columns: the collation they were declared with
};

// What the dialect layer asks of the database a statement runs on.
class DialectCatalog {
public:
    virtual ~DialectCatalog() = default;
    // Schema name in SQLite of a catalog named by a statement: "main" for the
    // connection's own catalog; other catalogs of the folder are attached
    // when needed. Raises EDatabaseError for a catalog that does not exist.
    virtual QString SchemaOfCatalog(const QString& catalog) = 0;
    // Columns of a table (or system view, see SystemViewColumns); nothing
    // when the table is not known.
    virtual std::optional<std::vector<DialectColumn>> TableColumns(const QString& schema, const QString& table) = 0;
    // Collation of new text columns in that schema.
    virtual QString DatabaseCollation(const QString& schema) = 0;
    // The statements that made a table as the engine keeps them: its CREATE
    // TABLE first, then its indexes and triggers; nothing when it is not known.
    virtual QStringList TableSchemaSql(const QString& schema, const QString& table)
    {
        Q_UNUSED(schema)
        Q_UNUSED(table)
        return {};
    }
    // Kind of a named object of a schema: "table", "view", "trigger",
    // "index", "function" (one the engine provides and a CREATE FUNCTION
    // recorded); "" when there is none.
    virtual QString ObjectType(const QString& schema, const QString& name)
    {
        Q_UNUSED(schema)
        Q_UNUSED(name)
        return {};
    }
    // Order of day, month and year in the date literals being translated.
    virtual DateOrder LiteralDateOrder() { return SqlDateOrder(); }
};

enum class StatementKind {
    Query,          // SQLite statements in sqls
    Use,            // name
    SetIsolation,   // name: READ UNCOMMITTED ...
    SetDateFormat,  // dateOrder
    Ignored,        // accepted, nothing to do on this engine (SET NOCOUNT, ALTER DATABASE ... SET RECOVERY)
    CreateDatabase, // name, collation
    DropDatabase,   // names
    AlterCollation, // name, collation
    SetRecovery,    // name, recovery model in collation (nothing else changes on this engine)
    ModifyFile,     // name, logical name, new logical name
    CompatLevel,    // name, level
    HelpIndex,      // schema, table
    Backup,         // name, file
    RestoreFileList,// file
    Restore,        // name, file, moves
    BeginTran,
    Commit,
    Rollback,
    If,             // condition in sqls[0]; then/else bodies
    Declare,        // names, types; thenBody assigns the initial values
    Assign,         // the last row of sqls[0] goes to the variables in names, one per column
    Kill,           // level: the spid whose process ends
};

// One view of the server's catalog that a statement reads; the engine fills
// its table before the statement runs.
struct SystemViewUse {
    QString schema; // "" for the server-wide views
    QString view;   // lower case: sysobjects, syscolumns, sysindexes, sysindexkeys, objects,
                    // columns, systypes, sysdatabases, databases, sysaltfiles, sysprocesses
    bool operator==(const SystemViewUse& o) const { return schema == o.schema && view == o.view; }
};

// Type class and name rule of one column of a SELECT's result.
struct ColumnHint {
    SqlClass cls = SqlClass::Unknown;
    bool unnamed = false; // an expression without alias: the server gives no name
    QString decl;         // the expression's declared type ("DECIMAL(38,18)"), "" when not known
};

struct Statement {
    StatementKind kind = StatementKind::Query;
    QString text;
    // Query / If condition
    QStringList sqls;
    int rowsetIndex = -1; // which of sqls gives the result rows
    std::vector<SystemViewUse> views;
    std::vector<ColumnHint> hints;
    // The rows of sqls[rowsetIndex] come in the opposite order of the
    // statement's: the engine reverses them after reading.
    bool reverseRows = false;
    bool schemaChange = false;
    // Translation by shape (literal slots, see SqlToken): literal slots a
    // keyset rewrite dropped, each with the slot of the same text it kept;
    // and the values of the "$q<slot>" parameters of the statement.
    std::vector<std::pair<int, int>> sameLiterals;
    std::vector<Variant> literals;
    QStringList attach; // other catalogs the statement reads (filled by the engine)
    // commands
    QString name;
    QStringList names;
    QStringList types; // Declare: declared type of each variable
    QString collation;
    QString file;
    QString logicalName, newLogicalName;
    QList<QPair<QString, QString>> moves;
    bool replace = false; // RESTORE ... WITH REPLACE
    bool overwrite = false; // BACKUP ... WITH FORMAT or INIT
    int level = 0;
    DateOrder dateOrder = DateOrder::MDY;
    QString schema, table;
    std::vector<Statement> thenBody, elseBody;
};

// Translates one statement for a database. Raises EDatabaseError.
Statement TranslateStatement(const RawStatement& raw, DialectCatalog& catalog);

// Names of the system views as their temporary tables in the engine.
QString SystemViewTable(const SystemViewUse& use);
// Columns of a system view, with their declared types.
std::vector<DialectColumn> SystemViewColumns(const QString& view);
// Error for a construct the embedded engine does not support.
[[noreturn]] void Unsupported(const QString& construct);
