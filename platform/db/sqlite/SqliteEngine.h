#pragma once
// The embedded engine's shared state: one SQLite handle per catalog and
// process, shared by every connection to that catalog, with its caches, its
// attached catalogs and its reference-counted transaction; the catalogs of a
// data folder and the commands that create, drop, back up and restore them.
#include "platform/db/sqlite/ProcessRegistry.h"
#include "platform/db/sqlite/SqlFunctions.h"
#include "platform/db/SqlResult.h"
#include "platform/db/sqlite/TSqlDialect.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <list>
#include <map>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class FolderState;
struct LiteralShape;

// What one connection carries while its statements run on a shared handle.
struct SessionState {
    int64_t spid = 0;
    QString application;
    QString login; // SYSTEM_USER
    QString catalog;
    int64_t lastIdentity = 0;  // @@IDENTITY
    int64_t scopeIdentity = 0; // SCOPE_IDENTITY(), for the running batch
    int64_t lastRowCount = 0;
    int txDepth = 0;
    quint64 txGeneration = 0;
    std::optional<DateOrder> dateOrder; // SET DATEFORMAT; until then the process default
    // The running command's time-out: its statements stop when it expires.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
    // The running batch may only read: a statement that would write is
    // refused before it runs.
    bool readOnly = false;

    DateOrder DateOrderOfTexts() const { return dateOrder ? *dateOrder : SqlDateOrder(); }
};

// The variables a batch declares, by lower-case name without "@"; they live
// until the batch ends.
struct BatchVariable {
    QString type; // declared type, e.g. "VARCHAR(10)"
    Variant value;
};
using BatchVariables = QHash<QString, BatchVariable>;

// Parameters of one batch, handed out to its statements in order, and its
// variables (@name binds a variable first, then a parameter of that name).
struct ParamCursor {
    const std::vector<SqlParam>* params = nullptr;
    size_t next = 0;
    BatchVariables* variables = nullptr;
};

struct CatalogInfo {
    QString name;
    int dbid = 0;
    QString path; // empty for the virtual catalogs
    int level = 90;
    QString collation;
    QString recovery = QStringLiteral("SIMPLE");
    QString logicalData, logicalLog;
    QString created;
};

class CatalogHandle : public SqlFunctionHost, public DialectCatalog {
public:
    CatalogHandle(FolderState* folder, const QString& catalog, const QString& path);
    ~CatalogHandle() override;
    CatalogHandle(const CatalogHandle&) = delete;
    CatalogHandle& operator=(const CatalogHandle&) = delete;

    const QString& Catalog() const { return m_catalog; }
    const QString& Path() const { return m_path; }
    bool IsVirtual() const { return m_path.isEmpty(); }
    sqlite3* Db() const { return m_db; }
    FolderState* Folder() const { return m_folder; }

    // Translation of one statement, cached by its text; date literals are
    // read in the given order (the running session's).
    std::shared_ptr<const Statement> Translate(const RawStatement& raw, DateOrder order);
    // Runs a translated query; rows go to out when it is the batch's first rowset.
    void RunQuery(const Statement& st, ParamCursor& params, SessionState& s, SqlResult& out);
    bool RunCondition(const Statement& st, ParamCursor& params, SessionState& s);
    // A value converted to a declared type, as CAST does.
    Variant ConvertValue(const QString& type, const Variant& value, SessionState& s);
    SqlResult HelpIndex(const QString& schema, const QString& table);
    QStringList TableNames();
    QString DatabaseCollation(const QString& schema) override;

    // The reference-counted transaction shared by the connections of the handle.
    void Begin(SessionState& s);
    void Commit(SessionState& s);
    void Rollback(SessionState& s);
    bool InTransaction(const SessionState& s) const;
    bool HandleInTransaction() const { return m_txCount > 0; }
    // Ends the note that a connection of the handle waits for another
    // process's write lock (its statement is over).
    void EndWait();

    // Connections using the handle.
    int users = 0;

    void InvalidateSchema();
    bool DetachCatalog(const QString& catalog); // false while it cannot be detached
    bool HasAttached(const QString& catalog) const;
    void Exec(const QString& sql); // raises EDatabaseError

    // SqlFunctionHost
    int64_t CurrentSpid() const override;
    QString CurrentCatalog() const override { return m_catalog; }
    QString CurrentApplication() const override;
    QString CurrentLogin() const override;
    int64_t LastIdentity() const override;
    int64_t ScopeIdentity() const override;
    void SetLastIdentity(int64_t value) override;
    int64_t LastRowCount() const override;
    int DatabaseId(const QString& name) const override;
    QString DatabaseName(int id) const override;
    int64_t TransactionCount() const override;
    DateOrder CurrentDateOrder() const override;

    // DialectCatalog
    QString SchemaOfCatalog(const QString& catalog) override;
    std::optional<std::vector<DialectColumn>> TableColumns(const QString& schema, const QString& table) override;
    QStringList TableSchemaSql(const QString& schema, const QString& table) override;
    QString ObjectType(const QString& schema, const QString& name) override;
    DateOrder LiteralDateOrder() override { return m_literalOrder; }

    [[noreturn]] void ThrowError(int rc);

private:
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool metaReady = false;
        // prepared before the last change of structure: its columns may be
        // the old ones until it is stepped, so it is prepared again
        bool stale = false;
        std::vector<SqlColumn> columns;
        std::vector<int> kinds;
        std::list<QString>::iterator lru;
    };
    // Statements that differ only in literals the translation copies unchanged
    // share one translation, with those literals as parameters ($q<slot>).
    // A shape is kept the second time it is seen, once its translation with
    // the literals written back is the statement's own translation.
    enum ShapeState { ShapeSeen = 1, ShapeKept, ShapeRefused };
    struct Shape {
        std::shared_ptr<const Statement> statement;
        std::vector<std::pair<int, QString>> fixed; // slots written into it, with their texts
    };
    std::shared_ptr<Statement> TranslateNew(const RawStatement& raw);
    std::shared_ptr<const Statement> FromShape(const RawStatement& raw, const LiteralShape& shape) const;
    // plain: the statement's own translation, to check the shape against; none
    // once the shape has been checked with other values of its fixed slots.
    std::shared_ptr<const Statement> AddShape(const RawStatement& raw, const LiteralShape& shape,
                                              const Statement* plain);
    CachedStatement* Prepare(const QString& sql);
    void FinalizeAll();
    void CheckSchemaVersion();
    int SchemaVersionOf(const QString& schema);
    void RefreshView(const SystemViewUse& use);
    void ComputeMeta(CachedStatement& cs, const Statement& st);
    void BindParams(sqlite3_stmt* stmt, ParamCursor& params, const std::vector<Variant>& literals);
    void EnsureInternalTables(const QString& schema);
    // Rebuilds the indexes of a catalog built under older comparison rules.
    void UpgradeCollations(const QString& schema);
    QString AliasOf(const QString& catalog) const;
    // Waits for a lock held by another process, noting the wait in the
    // registry so sysprocesses shows who blocks whom.
    static int BusyWait(void* self, int count);
    void ReleaseHold();
    int64_t m_beginSpid = 0;   // the connection running BEGIN
    int64_t m_holderSpid = 0;  // the connection whose transaction holds the write lock
    int64_t m_waitingSpid = 0; // the connection noted as waiting
    qint64 m_waitStart = 0;    // ms since epoch when the wait began

    FolderState* m_folder;
    QString m_catalog;
    QString m_path;
    sqlite3* m_db = nullptr;
    SessionState* m_current = nullptr;
    int m_txCount = 0;
    quint64 m_txGeneration = 1;
    DateOrder m_literalOrder = DateOrder::MDY; // the order the cached translations were made in
    int m_schemaVersion = -1;
    std::vector<int> m_attachedVersions; // of m_attached, in order

    struct Attached {
        QString catalog;
        QString alias;
        quint64 lastUse = 0;
    };
    std::vector<Attached> m_attached;
    quint64 m_useCounter = 0;
    QStringList* m_recording = nullptr; // catalogs named by the statement being translated
    QSet<QString> m_pinned;             // catalogs the running statement needs

    QHash<QString, CachedStatement*> m_statements;
    std::list<QString> m_statementLru;
    QHash<QString, std::shared_ptr<const Statement>> m_translations;
    QHash<QString, std::vector<Shape>> m_shapes;
    QHash<QString, int> m_shapeStates; // ShapeState by shape
    QHash<QString, std::vector<DialectColumn>> m_columns;
    QHash<QString, int> m_viewVersions;
    QHash<QString, QString> m_collations;
    QHash<QString, QString> m_identities; // identity column by "schema|table"
};

// A data folder: its catalogs, its shared handles and its process registry.
class FolderState {
public:
    explicit FolderState(const QString& folder);
    ~FolderState();

    const QString& Path() const { return m_path; }
    ProcessRegistry& Registry();

    // Shares the handle of a catalog, opening it when needed; raises the
    // server's "Cannot open database" error for a catalog without file.
    std::shared_ptr<CatalogHandle> Acquire(const QString& catalog);
    void Release(const std::shared_ptr<CatalogHandle>& handle);

    // Catalog files: the existing file of a name (any letter case), or "".
    QString ExistingCatalogFile(const QString& name) const;
    QString CanonicalCatalogName(const QString& name) const;
    std::vector<CatalogInfo> Catalogs(bool withDetails) const;
    int DatabaseId(const QString& name) const;
    CatalogInfo ReadCatalogInfo(const QString& name) const;
    void WriteCatalogInfo(const QString& name, const QList<QPair<QString, QString>>& values);

    // Commands
    void CreateDatabase(const QString& name, const QString& collation);
    void DropDatabase(const QString& name, int64_t ownSpid);
    void Backup(const QString& name, const QString& file, bool overwrite);
    SqlResult FileListOnly(const QString& file);
    void Restore(const QString& name, const QString& file, bool replace, const QList<QPair<QString, QString>>& moves,
                 int64_t ownSpid);
    void RequireCatalog(const QString& name);

    QString ResolveFile(const QString& file) const;
    std::vector<CatalogHandle*> OpenHandles() const;

private:
    void CloseIdle(const QString& catalogKey);
    void ReleaseExclusive(const QString& name, int64_t ownSpid);

    QString m_path;
    std::unique_ptr<ProcessRegistry> m_registry;
    std::map<QString, std::weak_ptr<CatalogHandle>> m_handles;
    std::list<std::shared_ptr<CatalogHandle>> m_idle;
};

// Engine-wide registry of data folders.
FolderState& FolderOf(const QString& folder);

// Catalog names: identifier characters only; "master", "msdb", "tempdb" and
// "model" are the virtual catalogs.
bool IsValidCatalogName(const QString& name);
void CheckCatalogName(const QString& name); // raises EDatabaseError
bool IsVirtualCatalog(const QString& name);
QString CatalogFileName(const QString& name); // "<name>.db"
QString CannotOpenDatabaseText(const QString& name);
// The refusal of a statement of a read-only batch that would write.
[[noreturn]] void RefuseWriteInReadOnly();
