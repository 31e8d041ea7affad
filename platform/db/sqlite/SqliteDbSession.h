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
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds) override
    {
        return m_session.Execute(sql, params, timeoutSeconds);
    }
    SqlResult ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds) override
    {
        return m_session.ExecuteReadOnly(sql, params, timeoutSeconds);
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
