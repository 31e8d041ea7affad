#pragma once
// One connection to the embedded engine, opened from the OLE DB connection
// text with provider "SQLite". Connections of a process to one catalog share
// a single SQLite handle and its transaction: the outermost commit commits,
// any rollback rolls back the work of all of them, and they see each other's
// uncommitted rows without waiting. @@SPID stays per connection.
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlResult.h"

#include <QStringList>
#include <memory>
#include <vector>

class CatalogHandle;
struct SessionState;

class SqliteSession {
public:
    SqliteSession();
    ~SqliteSession(); // closes; an open transaction is rolled back
    SqliteSession(const SqliteSession&) = delete;
    SqliteSession& operator=(const SqliteSession&) = delete;

    // Raises EDatabaseError: provider other than "SQLite", a data folder that
    // does not exist, a catalog name that is not an identifier, or a catalog
    // without its file ("Cannot open database ..."); no file is created.
    void Open(const QString& connectionString);
    void Open(const ConnectionString& connection);
    void Close();
    bool IsOpen() const;

    QString DataFolder() const;
    QString Catalog() const; // the current catalog (USE changes it)
    QString ApplicationName() const;
    int64_t Spid() const;

    // Runs a T-SQL batch. The result holds the first rowset of the batch,
    // the rows affected by its last changing statement and the identity value
    // the batch generated last (SCOPE_IDENTITY(), 0 when none). A connection
    // and its twins are used from one thread. A batch running longer than
    // timeoutSeconds (0: no limit) stops with the client's time-out error.
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params = {}, int timeoutSeconds = 0);
    SqlResult Execute(const QString& sql, const std::vector<Variant>& positional);
    // The same for a batch from outside the program that may only read:
    // each statement is refused, before it runs, unless the engine finds it
    // reads only; commands other than queries, IF and variables are refused.
    SqlResult ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params = {}, int timeoutSeconds = 0);

    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const;
    int TransactionLevel() const;

    void SetIsolationLevel(SqlIsolation level);
    SqlIsolation IsolationLevel() const;

    int64_t LastIdentity() const; // @@IDENTITY: the last one of the connection
    // User tables and views of the current catalog, by name.
    QStringList TableNames() const;

private:
    void RequireOpen() const;
    void ExecuteStatement(const struct Statement& st, struct ParamCursor& params, SqlResult& out);
    void SwitchCatalog(const QString& catalog);
    // The connection's transaction spans every catalog USE reached inside it.
    void TxBegin();
    void TxCommit();
    void TxRollback();
    void ReleaseEnlisted(bool rollback);

    QString m_folder;
    std::shared_ptr<CatalogHandle> m_handle;
    std::unique_ptr<SessionState> m_state;
    SqlIsolation m_isolation = SqlIsolation::ReadCommitted;
    // Catalogs left by a USE inside the open transaction: each keeps its own
    // transaction (and nesting) until the connection's one ends.
    struct EnlistedCatalog {
        std::shared_ptr<CatalogHandle> handle;
        int txDepth = 0;
        quint64 txGeneration = 0;
    };
    std::vector<EnlistedCatalog> m_enlisted;
};
