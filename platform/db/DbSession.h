#pragma once
// The session a connection component talks to, whatever engine is behind
// it, and the registry that picks the engine by the connection string's
// Provider. Engines register themselves; this library never links them.
#include "platform/db/SqlResult.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct TConnectionParams {
    QString ConnectionString;   // the OLE DB text, as the component holds it
    QString Provider;           // its Provider value
    int ConnectionTimeout = 15; // seconds; 0 waits as long as needed
};

class TDbSession {
public:
    virtual ~TDbSession() = default;

    // Raises EDatabaseError with the engine's text when it cannot connect.
    virtual void Open(const TConnectionParams& params) = 0;
    // Gives up an open transaction's changes.
    virtual void Close() = 0;
    virtual bool Connected() const = 0;

    // One batch: "?" takes the next parameter without name, ":Name" and
    // "@Name" the one of that name. timeoutSeconds 0 waits without limit.
    virtual SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds) = 0;
    // A batch from outside the program that must not change the database:
    // the engine refuses or undoes any write. An engine that cannot
    // guarantee it refuses every batch (the default).
    virtual SqlResult ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds);

    virtual void BeginTrans() = 0;
    virtual void CommitTrans() = 0;
    virtual void RollbackTrans() = 0;
    virtual bool InTransaction() const = 0;
    // For the transactions begun from now on.
    virtual void SetIsolation(SqlIsolation level) = 0;

    // The catalog the session is in now (it follows USE).
    virtual QString CurrentCatalog() const = 0;
};

using TDbSessionFactory = std::function<std::unique_ptr<TDbSession>()>;

// pattern: a provider name, compared without case, that may end in "*"
// ("MSOLEDBSQL*"). Registering a pattern again replaces its factory.
void RegisterDbProvider(const QString& pattern, TDbSessionFactory factory);
void UnregisterDbProvider(const QString& pattern);
bool DbProviderRegistered(const QString& provider);
// A closed session for the provider; raises EDatabaseError when no engine
// serves it.
std::unique_ptr<TDbSession> CreateDbSession(const QString& provider);

// Value of a key of a connection text ("Provider=X;Data Source=Y"), keys
// compared without case, the last one winning; values may be quoted.
QString ConnectionStringValue(const QString& connectionString, const QString& key);
