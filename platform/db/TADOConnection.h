#pragma once
// The connection component: an OLE DB connection text, opened on the engine
// its Provider names (see DbSession.h), with transactions and the isolation
// level they start with. Queries attached to it are closed when it closes.
#include "platform/component/TComponent.h"
#include "platform/db/DB.h"
#include "platform/db/DbSession.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TADOQuery;

// The session options (as "SET DATEFORMAT dmy") that every connection sends
// as soon as it opens, before anything runs on it: the program sets them from
// its settings. Asked at each opening; an empty text sends nothing.
void SetConnectionSessionOptions(std::function<QString()> options);

enum TIsolationLevel { ilReadCommitted, ilReadUncommitted, ilRepeatableRead };

// Texts of the data layer under the components (the exception handler and
// the table's post retry read some of them).
namespace ADOText {
inline const QString ObjectOpen = QStringLiteral("Operation is not allowed when the object is open.");
inline const QString ObjectClosed = QStringLiteral("Operation is not allowed when the object is closed.");
inline const QString ProviderNotFound = QStringLiteral("Provider cannot be found. It may not be properly installed.");
inline const QString MissingConnection = QStringLiteral("Missing Connection or ConnectionString");
inline const QString NoCommandText = QStringLiteral("Command text was not set for the command object.");
inline const QString NoResultSet = QStringLiteral("CommandText does not return a result set");
inline const QString RowNotFound =
    QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read.");
inline const QString InsufficientKey = QStringLiteral("Insufficient key column information for updating or refreshing.");
inline const QString InsufficientBaseTable =
    QStringLiteral("Insufficient base table information for updating or refreshing.");
QString ParameterNotFound(const QString& name); // Parameter 'X' not found
} // namespace ADOText

class TADOConnection : public TNonVisualComponent {
    Q_OBJECT
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(bool KeepConnection READ KeepConnection WRITE SetKeepConnection)
    Q_PROPERTY(int CommandTimeout READ CommandTimeout WRITE SetCommandTimeout)
    Q_PROPERTY(int ConnectionTimeout READ ConnectionTimeout WRITE SetConnectionTimeout)
public:
    explicit TADOConnection(TComponent* owner = nullptr);
    ~TADOConnection() override;

    QString ConnectionString() const { return m_connectionString; }
    // A different text while connected raises ADOText::ObjectOpen.
    void SetConnectionString(const QString& text);

    bool Connected() const;
    void SetConnected(bool value);
    void Open();
    // Closes the attached queries first; an open transaction is given up.
    void Close();

    // No dialog exists to ask for a login: kept for form descriptions.
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool value) { m_loginPrompt = value; }
    bool KeepConnection() const { return m_keepConnection; }
    void SetKeepConnection(bool value) { m_keepConnection = value; }
    // Seconds; 0 waits without limit.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    int ConnectionTimeout() const { return m_connectionTimeout; }
    void SetConnectionTimeout(int seconds) { m_connectionTimeout = seconds; }

    // Takes effect with the next BeginTrans.
    TIsolationLevel IsolationLevel() const { return m_isolation; }
    void SetIsolationLevel(TIsolationLevel level) { m_isolation = level; }
    int BeginTrans(); // the nesting level reached
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // Runs a statement without rows; the rows it affected (-1 when unknown).
    qint64 Execute(const QString& commandText);

    // The open session (null while closed); write-back keeps it.
    const std::shared_ptr<TDbSession>& Session() const { return m_session; }

private:
    friend class TADOQuery;
    void CheckConnected() const;
    void AttachDataSet(TADOQuery* query);
    void DetachDataSet(TADOQuery* query);

    QString m_connectionString;
    std::shared_ptr<TDbSession> m_session;
    std::vector<TADOQuery*> m_dataSets;
    TIsolationLevel m_isolation = ilReadCommitted;
    bool m_loginPrompt = true;
    bool m_keepConnection = true;
    int m_commandTimeout = 30;
    int m_connectionTimeout = 15;
};
