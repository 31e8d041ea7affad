#pragma once
// The embedded engine as a session of the connection components, and its
// registration as provider "SQLite". Header only, so the engine's library
// needs no link to platform_db: a program or test that calls
// RegisterSqliteProvider links platform_db and platform_db_sqlite.
#include "platform/db/DbSession.h"
#include "platform/db/sqlite/SqliteSession.h"

#include <memory>

class SqliteDbSession : public TDbSession {
public:
    void Open(const TConnectionParams& params) override { m_session.Open(params.ConnectionString); }
    void Close() override { m_session.Close(); }
    bool Connected() const override { return m_session.IsOpen(); }
    // The engine runs in this process: a statement cannot be left waiting
    // on a server, so the time-out has nothing to bound.
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int) override
    {
        return m_session.Execute(sql, params);
    }
    void BeginTrans() override { m_session.BeginTransaction(); }
    void CommitTrans() override { m_session.CommitTransaction(); }
    void RollbackTrans() override { m_session.RollbackTransaction(); }
    bool InTransaction() const override { return m_session.InTransaction(); }
    void SetIsolation(SqlIsolation level) override { m_session.SetIsolationLevel(level); }
    QString CurrentCatalog() const override { return m_session.Catalog(); }

    SqliteSession& Engine() { return m_session; }

private:
    SqliteSession m_session;
};

inline void RegisterSqliteProvider()
{
    RegisterDbProvider(QStringLiteral("SQLite"), [] { return std::make_unique<SqliteDbSession>(); });
}
