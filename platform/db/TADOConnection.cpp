/*
 * Keeps one engine session for a connection text and runs transactions and plain statements on it.
 * A session is stored in m_session only after it has opened and taken the session options. Queries
 * register themselves in m_dataSets, and closing or destroying the connection closes them before
 * the session. Transaction calls and Execute need an open session and raise ObjectClosed without
 * one.
 */
#include "platform/db/TADOConnection.h"

#include "platform/db/TADOQuery.h"

#include <algorithm>

namespace ADOText {
QString ParameterNotFound(const QString& name) { return QStringLiteral("Parameter '%1' not found").arg(name); }
} // namespace ADOText

namespace {

std::function<QString()> g_sessionOptions;

// ReadCommitted is also the fallback for a value outside the enum.
SqlIsolation EngineLevel(TIsolationLevel level)
{
    switch (level) {
    case ilReadUncommitted: return SqlIsolation::ReadUncommitted;
    case ilRepeatableRead: return SqlIsolation::RepeatableRead;
    case ilReadCommitted: break;
    }
    return SqlIsolation::ReadCommitted;
}

} // namespace

void SetConnectionSessionOptions(std::function<QString()> options)
{
    g_sessionOptions = std::move(options);
}

TADOConnection::TADOConnection(TComponent* owner) : TNonVisualComponent(owner) {}

TADOConnection::~TADOConnection()
{
    // The loop runs over a copy, so a query that leaves the list while closing cannot invalidate
    // it. Clearing m_connection keeps the query's own destructor from detaching from a destroyed
    // object.
    for (TADOQuery* q : std::vector<TADOQuery*>(m_dataSets)) {
        q->Close();
        q->m_connection = nullptr;
    }
    m_dataSets.clear();
    if (m_session) {
        // An exception leaving a destructor would end the program, so a failing close is dropped
        // here.
        try {
            m_session->Close();
        } catch (...) {
        }
        m_session.reset();
    }
}

void TADOConnection::SetConnectionString(const QString& text)
{
    if (text == m_connectionString)
        return;
    if (Connected())
        DatabaseError(ADOText::ObjectOpen);
    m_connectionString = text;
}

bool TADOConnection::Connected() const { return m_session && m_session->Connected(); }

void TADOConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TADOConnection::Open()
{
    if (Connected())
        return;
    // A session may still be held although it is no longer connected; it is released before a new
    // one is made.
    m_session.reset();
    TConnectionParams params;
    params.ConnectionString = m_connectionString;
    params.Provider = ConnectionStringValue(m_connectionString, QStringLiteral("Provider"));
    params.ConnectionTimeout = m_connectionTimeout;
    std::shared_ptr<TDbSession> session = CreateDbSession(params.Provider);
    session->Open(params);
    // The options run on the local session first. If they fail, that session is closed, the error
    // goes on to the caller and m_session stays null.
    if (const QString options = g_sessionOptions ? g_sessionOptions() : QString(); !options.isEmpty()) {
        try {
            session->Execute(options, {}, m_commandTimeout);
        } catch (...) {
            session->Close();
            throw;
        }
    }
    m_session = std::move(session);
}

void TADOConnection::Close()
{
    for (TADOQuery* q : std::vector<TADOQuery*>(m_dataSets))
        q->Close();
    if (!m_session)
        return;
    // Rows already handed out keep the session object, closed: their
    // write-back then fails instead of reaching a later connection.
    std::shared_ptr<TDbSession> session = std::move(m_session);
    // m_session is already null here, so the component counts as closed even if this call raises.
    session->Close();
}

void TADOConnection::CheckConnected() const
{
    if (!Connected())
        DatabaseError(ADOText::ObjectClosed);
}

int TADOConnection::BeginTrans()
{
    CheckConnected();
    // Applied at each start, which is why a level changed during a transaction waits for the next
    // one.
    m_session->SetIsolation(EngineLevel(m_isolation));
    m_session->BeginTrans();
    return 1;
}

void TADOConnection::CommitTrans()
{
    CheckConnected();
    m_session->CommitTrans();
}

void TADOConnection::RollbackTrans()
{
    CheckConnected();
    m_session->RollbackTrans();
}

bool TADOConnection::InTransaction() const { return Connected() && m_session->InTransaction(); }

qint64 TADOConnection::Execute(const QString& commandText)
{
    CheckConnected();
    return m_session->Execute(commandText, {}, m_commandTimeout).RowsAffected;
}

void TADOConnection::AttachDataSet(TADOQuery* query)
{
    // Attaching twice keeps a single entry.
    if (std::find(m_dataSets.begin(), m_dataSets.end(), query) == m_dataSets.end())
        m_dataSets.push_back(query);
}

void TADOConnection::DetachDataSet(TADOQuery* query)
{
    m_dataSets.erase(std::remove(m_dataSets.begin(), m_dataSets.end(), query), m_dataSets.end());
}
