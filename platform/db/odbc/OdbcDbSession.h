#pragma once
// SQL Server as a session of the connection components, and its
// registration under the providers an installation names for it. Header
// only: a program that calls RegisterOdbcProviders links platform_db and
// platform_db_odbc.
#include "platform/db/DbSession.h"
#include "platform/db/odbc/OdbcSession.h"

#include <memory>

class OdbcDbSession : public TDbSession {
public:
    void Open(const TConnectionParams& params) override { m_session.Open(params.ConnectionString); }
    void Close() override { m_session.Close(); }
    bool Connected() const override { return m_session.IsOpen(); }
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds) override
    {
        m_session.SetQueryTimeout(timeoutSeconds);
        return m_session.Execute(sql, params);
    }
    SqlResult ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds) override
    {
        m_session.SetQueryTimeout(timeoutSeconds);
        return m_session.ExecuteReadOnly(sql, params);
    }
    void BeginTrans() override { m_session.BeginTransaction(); }
    void CommitTrans() override { m_session.CommitTransaction(); }
    void RollbackTrans() override { m_session.RollbackTransaction(); }
    bool InTransaction() const override { return m_session.InTransaction(); }
    void SetIsolation(SqlIsolation level) override { m_session.SetIsolationLevel(level); }
    QString CurrentCatalog() const override { return m_session.Catalog(); }

private:
    OdbcSession m_session;
};

inline void RegisterOdbcProviders()
{
    for (const char* provider : {"SQLOLEDB", "SQLOLEDB.1", "MSOLEDBSQL*"})
        RegisterDbProvider(QString::fromLatin1(provider), [] { return std::make_unique<OdbcDbSession>(); });
}
