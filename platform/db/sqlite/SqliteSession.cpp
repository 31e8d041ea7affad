/*
 * Runs T-SQL batches for one connection: a batch is cut into statements, the current catalog's
 * handle translates each one just before it runs, and the work then goes to that handle or to the
 * folder state shared by the catalogs. Open must come first; from then until Close the handle and
 * the session state exist together. The transaction counters in the session state describe the
 * current catalog, while catalogs left by a USE inside a transaction wait in a list with counters
 * of their own. Begin, commit and rollback act on the current catalog and then on that list.
 */
#include "platform/db/sqlite/SqliteSession.h"

#include "platform/db/sqlite/SqliteEngine.h"
#include "platform/rtl/Exceptions.h"

#include <QFileInfo>
#include <algorithm>
#include <QHash>
#include <QMutex>

namespace {

// Batches cut into statements, by their text.
std::shared_ptr<const std::vector<RawStatement>> SplitCached(const QString& sql)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const std::vector<RawStatement>>> cache;
    {
        // The lock covers the lookup alone, so a long batch is split without holding up other
        // threads. Two threads may split the same text at once; the later insert replaces the
        // earlier entry and both callers hold an equal result.
        QMutexLocker lock(&mutex);
        auto it = cache.find(sql);
        if (it != cache.end())
            return it.value();
    }
    auto split = std::make_shared<const std::vector<RawStatement>>(SplitBatch(sql));
    QMutexLocker lock(&mutex);
    // At 512 texts the whole cache is emptied. Batches still running keep their statements through
    // the shared pointer they were given.
    if (cache.size() >= 512)
        cache.clear();
    cache.insert(sql, split);
    return split;
}

// Compares with the upper-case words, joined by one space, that the translator stores for SET
// TRANSACTION. READ COMMITTED has no test of its own: it is the answer for whatever matches no
// other level.
SqlIsolation IsolationOf(const QString& name)
{
    if (name == QLatin1String("READ UNCOMMITTED"))
        return SqlIsolation::ReadUncommitted;
    if (name == QLatin1String("REPEATABLE READ"))
        return SqlIsolation::RepeatableRead;
    if (name == QLatin1String("SERIALIZABLE"))
        return SqlIsolation::Serializable;
    if (name == QLatin1String("SNAPSHOT"))
        return SqlIsolation::Snapshot;
    return SqlIsolation::ReadCommitted;
}

} // namespace

SqliteSession::SqliteSession() = default;

SqliteSession::~SqliteSession()
{
    try {
        Close();
    } catch (...) {
    }
}

void SqliteSession::Open(const QString& connectionString)
{
    Open(ParseConnectionString(connectionString));
}

void SqliteSession::Open(const ConnectionString& cs)
{
    // The checks come before a catalog is acquired, so a refused connection string leaves nothing
    // to give back.
    if (IsOpen())
        throw EDatabaseError(QStringLiteral("La conexión ya está abierta."));
    if (!cs.IsEmbedded())
        throw EDatabaseError(QStringLiteral("El proveedor '%1' no es el del motor embebido (SQLite).").arg(cs.Provider));
    if (cs.DataSource.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Falta la carpeta de datos (Data Source) en la cadena de conexión."));
    const QString folder = QFileInfo(cs.DataSource.trimmed()).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        throw EDatabaseError(QStringLiteral("La carpeta de datos '%1' no existe.").arg(cs.DataSource));
    const QString catalog = cs.InitialCatalog.trimmed().isEmpty() ? QStringLiteral("master") : cs.InitialCatalog.trimmed();
    FolderState& fs = FolderOf(folder);
    std::shared_ptr<CatalogHandle> handle = fs.Acquire(catalog);
    auto state = std::make_unique<SessionState>();
    state->application = cs.ApplicationName;
    // A connection without a login of its own runs as the system's user, as
    // an integrated login does.
    state->login = cs.UserId.trimmed().isEmpty() ? qEnvironmentVariable("USER") : cs.UserId.trimmed();
    state->catalog = handle->Catalog();
    try {
        // Registering can fail after the catalog was acquired. The members are still untouched at
        // that point, so the handle is released here and the session stays closed, ready for
        // another Open.
        state->spid = fs.Registry().Register(cs.ApplicationName, cs.UserId, handle->Catalog());
    } catch (...) {
        fs.Release(handle);
        throw;
    }
    m_folder = folder;
    m_handle = std::move(handle);
    m_state = std::move(state);
    m_isolation = SqlIsolation::ReadCommitted;
}

void SqliteSession::Close()
{
    // A second Close, or the destructor after one, finds no handle and does nothing.
    if (!m_handle)
        return;
    FolderState& fs = *m_handle->Folder();
    // The other catalogs go first, because ReleaseEnlisted reaches the folder through the current
    // handle, which is reset further down.
    ReleaseEnlisted(true);
    // A rollback that fails is swallowed, so that the process number and the handle are still
    // given back.
    if (m_state->txDepth > 0 && m_handle->InTransaction(*m_state)) {
        try {
            m_handle->Rollback(*m_state);
        } catch (...) {
        }
    }
    fs.Registry().Unregister(m_state->spid);
    fs.Release(m_handle);
    m_handle.reset();
    m_state.reset();
}

bool SqliteSession::IsOpen() const
{
    return m_handle != nullptr;
}

void SqliteSession::RequireOpen() const
{
    if (!m_handle)
        throw EDatabaseError(QStringLiteral("La conexión no está abierta."));
}

QString SqliteSession::DataFolder() const
{
    return m_folder;
}

QString SqliteSession::Catalog() const
{
    return m_handle ? m_handle->Catalog() : QString();
}

QString SqliteSession::ApplicationName() const
{
    return m_state ? m_state->application : QString();
}

int64_t SqliteSession::Spid() const
{
    return m_state ? m_state->spid : 0;
}

int64_t SqliteSession::LastIdentity() const
{
    return m_state ? m_state->lastIdentity : 0;
}

QStringList SqliteSession::TableNames() const
{
    RequireOpen();
    return m_handle->TableNames();
}

void SqliteSession::SetIsolationLevel(SqlIsolation level)
{
    m_isolation = level;
}

SqlIsolation SqliteSession::IsolationLevel() const
{
    return m_isolation;
}

void SqliteSession::BeginTransaction()
{
    RequireOpen();
    TxBegin();
}

void SqliteSession::CommitTransaction()
{
    RequireOpen();
    TxCommit();
}

void SqliteSession::RollbackTransaction()
{
    RequireOpen();
    TxRollback();
}

namespace {

// Runs f with the session's transaction counters set to those of another
// catalog's handle, and keeps what f left in them.
template <typename F>
void WithCounters(SessionState& s, int& depth, quint64& generation, F&& f)
{
    // The handle's transaction calls read and write the counters in the session state. For a
    // catalog at depth 1 while the session stands at depth 2, the 1 is put in place, f runs, the
    // new value goes back to that catalog and the session's 2 returns, also when f throws.
    const int ownDepth = s.txDepth;
    const quint64 ownGeneration = s.txGeneration;
    s.txDepth = depth;
    s.txGeneration = generation;
    auto restore = [&] {
        depth = s.txDepth;
        generation = s.txGeneration;
        s.txDepth = ownDepth;
        s.txGeneration = ownGeneration;
    };
    try {
        f();
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace

void SqliteSession::TxBegin()
{
    // Each nested BEGIN is repeated in the catalogs left behind, so that their depth moves
    // together with the current one and the outermost COMMIT closes them too.
    m_handle->Begin(*m_state);
    for (EnlistedCatalog& e : m_enlisted)
        WithCounters(*m_state, e.txDepth, e.txGeneration, [&] { e.handle->Begin(*m_state); });
}

void SqliteSession::TxCommit()
{
    // The current catalog commits first. If that fails and its depth has dropped to 0, the
    // transaction is over and the others are rolled back; with a depth above 0 they stay enlisted.
    // After an inner commit they stay as well, and are released when the depth reaches 0.
    try {
        m_handle->Commit(*m_state);
    } catch (...) {
        // Nothing of this transaction is kept in the other catalogs either.
        if (m_state->txDepth == 0)
            ReleaseEnlisted(true);
        throw;
    }
    for (EnlistedCatalog& e : m_enlisted)
        WithCounters(*m_state, e.txDepth, e.txGeneration, [&] { e.handle->Commit(*m_state); });
    if (m_state->txDepth == 0)
        ReleaseEnlisted(false);
}

void SqliteSession::TxRollback()
{
    // The current catalog's part may already be gone (undone with a twin's):
    // the other catalogs still roll back.
    if (m_state->txDepth > 0 || m_enlisted.empty())
        m_handle->Rollback(*m_state);
    ReleaseEnlisted(true);
}

void SqliteSession::ReleaseEnlisted(bool rollback)
{
    if (m_enlisted.empty())
        return;
    FolderState& fs = *m_handle->Folder();
    // A failed rollback in one catalog does not stop the rest: every handle is released and the
    // list ends empty. Without the rollback flag the handles are just given back, as after a
    // commit that already ended their work.
    for (EnlistedCatalog& e : m_enlisted) {
        if (rollback && e.txDepth > 0) {
            try {
                WithCounters(*m_state, e.txDepth, e.txGeneration, [&] { e.handle->Rollback(*m_state); });
            } catch (...) {
            }
        }
        fs.Release(e.handle);
    }
    m_enlisted.clear();
}

bool SqliteSession::InTransaction() const
{
    return m_handle && m_handle->InTransaction(*m_state);
}

int SqliteSession::TransactionLevel() const
{
    // The stored depth counts only while the handle still has this session in a transaction;
    // otherwise the level is 0, whatever the counter holds.
    return InTransaction() ? m_state->txDepth : 0;
}

void SqliteSession::SwitchCatalog(const QString& catalog)
{
    if (catalog.compare(m_handle->Catalog(), Qt::CaseInsensitive) == 0)
        return;
    FolderState& fs = *m_handle->Folder();
    m_handle->EndWait(); // a wait of this batch ended on the catalog it leaves
    // With no transaction open, the new catalog is acquired before the old one is released, so a
    // name that cannot be opened leaves the session on its present catalog.
    if (!InTransaction()) {
        ReleaseEnlisted(true);
        std::shared_ptr<CatalogHandle> next = fs.Acquire(catalog);
        fs.Release(m_handle);
        m_handle = std::move(next);
        m_state->catalog = m_handle->Catalog();
        m_state->txDepth = 0;
        fs.Registry().SetDatabase(m_state->spid, m_handle->Catalog());
        return;
    }
    // As on SQL Server the transaction goes on in the new catalog: the one
    // left keeps its transaction open until the connection's ends.
    EnlistedCatalog next;
    const auto found = std::find_if(m_enlisted.begin(), m_enlisted.end(), [&](const EnlistedCatalog& e) {
        return e.handle->Catalog().compare(catalog, Qt::CaseInsensitive) == 0;
    });
    // Coming back to a catalog left earlier in the same transaction takes its own handle and
    // counters again, so its uncommitted work goes on where it stood.
    if (found != m_enlisted.end()) {
        next = *found;
        m_enlisted.erase(found);
    } else {
        next.handle = fs.Acquire(catalog);
        try {
            // A catalog reached for the first time gets as many Begins as the session is deep: at
            // depth 2 it starts two levels, so two commits close it. If one of them fails, what
            // was begun is rolled back and the handle returned, and the session stays where it
            // was.
            for (int level = 0; level < m_state->txDepth; ++level)
                WithCounters(*m_state, next.txDepth, next.txGeneration, [&] { next.handle->Begin(*m_state); });
        } catch (...) {
            if (next.txDepth > 0)
                WithCounters(*m_state, next.txDepth, next.txGeneration, [&] { next.handle->Rollback(*m_state); });
            fs.Release(next.handle);
            throw;
        }
    }
    // The counters in the session state still belong to the catalog being left, so they are stored
    // with its handle before those of the new one replace them.
    m_enlisted.push_back({m_handle, m_state->txDepth, m_state->txGeneration});
    m_handle = std::move(next.handle);
    m_state->txDepth = next.txDepth;
    m_state->txGeneration = next.txGeneration;
    m_state->catalog = m_handle->Catalog();
    fs.Registry().SetDatabase(m_state->spid, m_handle->Catalog());
}

SqlResult SqliteSession::Execute(const QString& sql, const std::vector<Variant>& positional)
{
    // Positional values become parameters with an empty name, and the batch runs with no time
    // limit.
    std::vector<SqlParam> params;
    params.reserve(positional.size());
    for (const Variant& v : positional)
        params.push_back({QString(), v});
    return Execute(sql, params);
}

SqlResult SqliteSession::Execute(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds)
{
    RequireOpen();
    // The deadline belongs to this batch: 3 seconds become 3000 ms, zero or less means no limit.
    // The destructor lifts it on every way out, so an exception cannot leave an old limit for the
    // next batch.
    struct Deadline {
        SessionState& s;
        Deadline(SessionState& state, int seconds) : s(state)
        {
            s.deadline = seconds > 0 ? QDeadlineTimer(qint64(seconds) * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
        }
        ~Deadline() { s.deadline = QDeadlineTimer(QDeadlineTimer::Forever); }
    } deadline(*m_state, timeoutSeconds);
    SqlResult out;
    const auto statements = SplitCached(sql);
    ParamCursor cursor;
    cursor.params = &params;
    BatchVariables variables;
    cursor.variables = &variables;
    m_state->scopeIdentity = 0;
    try {
        for (const RawStatement& raw : *statements) {
            // Translation waits until the statements before have run, since they can change its
            // outcome: a CREATE TABLE adds columns, a USE changes the handle, SET DATEFORMAT
            // changes how date texts are read.
            const std::shared_ptr<const Statement> st = m_handle->Translate(raw, m_state->DateOrderOfTexts());
            ExecuteStatement(*st, cursor, out);
        }
    } catch (...) {
        // The wait is ended on the handle that is current now, which a USE in the batch may have
        // changed; SwitchCatalog ends it on the one it leaves.
        m_handle->EndWait();
        throw;
    }
    m_handle->EndWait();
    out.LastIdentity = m_state->scopeIdentity;
    return out;
}

SqlResult SqliteSession::ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params, int timeoutSeconds)
{
    RequireOpen();
    // The flag is lowered by the destructor, so a batch that throws does not leave the session
    // read-only.
    struct ReadOnly {
        SessionState& s;
        explicit ReadOnly(SessionState& state) : s(state) { s.readOnly = true; }
        ~ReadOnly() { s.readOnly = false; }
    } readOnly(*m_state);
    return Execute(sql, params, timeoutSeconds);
}

void SqliteSession::ExecuteStatement(const Statement& st, ParamCursor& params, SqlResult& out)
{
    FolderState& fs = *m_handle->Folder();
    // Queries are checked statement by statement as they are prepared; every
    // command changes the database or the connection.
    if (m_state->readOnly && st.kind != StatementKind::Query && st.kind != StatementKind::If &&
        st.kind != StatementKind::Declare && st.kind != StatementKind::Assign)
        RefuseWriteInReadOnly();
    switch (st.kind) {
    case StatementKind::Query: m_handle->RunQuery(st, params, *m_state, out); break;
    case StatementKind::If: {
        const bool value = m_handle->RunCondition(st, params, *m_state);
        // The chosen branch runs through this same method with the same parameters and result, so
        // the read-only check applies to its statements too.
        for (const Statement& b : value ? st.thenBody : st.elseBody)
            ExecuteStatement(b, params, out);
        break;
    }
    case StatementKind::Declare: {
        BatchVariables& variables = *params.variables;
        // Variables are keyed in lower case and start as NULL. They are all declared before the
        // initial values in thenBody run, so those assignments find their names.
        for (qsizetype k = 0; k < st.names.size(); ++k) {
            const QString key = st.names[k].toLower();
            if (variables.contains(key))
                throw EDatabaseError(QStringLiteral("El nombre de variable '@%1' ya se ha declarado. Los nombres de "
                                                    "variable deben ser únicos en un lote de consulta o un "
                                                    "procedimiento almacenado.")
                                         .arg(st.names[k]));
            variables.insert(key, {st.types.value(k), Variant::Null()});
        }
        for (const Statement& b : st.thenBody)
            ExecuteStatement(b, params, out);
        break;
    }
    case StatementKind::Assign: {
        // the last row's values; no row leaves the variables as they were
        BatchVariables& variables = *params.variables;
        for (const QString& name : st.names)
            if (!variables.contains(name.toLower()))
                throw EDatabaseError(QStringLiteral("Debe declarar la variable escalar \"@%1\".").arg(name));
        // The query's rows go to a result of their own, so an assignment adds no rowset to the
        // batch's answer. The values are then converted to each variable's declared type.
        SqlResult rows;
        m_handle->RunQuery(st, params, *m_state, rows);
        if (!rows.Rows.empty())
            for (qsizetype k = 0; k < st.names.size() && size_t(k) < rows.Rows.back().size(); ++k) {
                BatchVariable& v = variables[st.names[k].toLower()];
                v.value = m_handle->ConvertValue(v.type, rows.Rows.back()[size_t(k)], *m_state);
            }
        break;
    }
    case StatementKind::Use: SwitchCatalog(st.name); break;
    case StatementKind::SetIsolation: m_isolation = IsolationOf(st.name); break;
    case StatementKind::SetDateFormat: m_state->dateOrder = st.dateOrder; break;
    case StatementKind::Ignored:
        if (!st.name.isEmpty())
            fs.RequireCatalog(st.name);
        break;
    case StatementKind::CreateDatabase: fs.CreateDatabase(st.name, st.collation); break;
    case StatementKind::DropDatabase:
        for (const QString& n : st.names)
            fs.DropDatabase(n, m_state->spid);
        break;
    case StatementKind::AlterCollation:
        fs.RequireCatalog(st.name);
        if (!IsVirtualCatalog(st.name))
            fs.WriteCatalogInfo(st.name, {{QStringLiteral("intercalacion"), st.collation}});
        break;
    case StatementKind::SetRecovery:
        fs.RequireCatalog(st.name);
        if (!IsVirtualCatalog(st.name))
            fs.WriteCatalogInfo(st.name, {{QStringLiteral("recuperacion"), st.collation}});
        break;
    case StatementKind::ModifyFile: {
        fs.RequireCatalog(st.name);
        if (IsVirtualCatalog(st.name))
            break;
        const CatalogInfo info = fs.ReadCatalogInfo(st.name);
        if (info.logicalData.compare(st.logicalName, Qt::CaseInsensitive) == 0)
            fs.WriteCatalogInfo(st.name, {{QStringLiteral("logico_datos"), st.newLogicalName}});
        else if (info.logicalLog.compare(st.logicalName, Qt::CaseInsensitive) == 0)
            fs.WriteCatalogInfo(st.name, {{QStringLiteral("logico_registro"), st.newLogicalName}});
        else
            throw EDatabaseError(QStringLiteral("No se encuentra el archivo lógico '%1' en la base de datos '%2'.")
                                     .arg(st.logicalName, st.name));
        break;
    }
    case StatementKind::CompatLevel:
        fs.RequireCatalog(st.name);
        if (st.level < 60 || st.level > 160)
            throw EDatabaseError(QStringLiteral("Nivel de compatibilidad %1 no válido.").arg(st.level));
        if (!IsVirtualCatalog(st.name))
            fs.WriteCatalogInfo(st.name, {{QStringLiteral("nivel"), QString::number(st.level)}});
        break;
    case StatementKind::HelpIndex:
        // A batch returns its first rowset, so the index list is made only if no earlier statement
        // gave one.
        if (!out.HasRowset())
            out = m_handle->HelpIndex(st.schema, st.table);
        break;
    case StatementKind::Backup: fs.Backup(st.name, st.file, st.overwrite); break;
    case StatementKind::RestoreFileList:
        if (!out.HasRowset())
            out = fs.FileListOnly(st.file);
        break;
    case StatementKind::Restore: fs.Restore(st.name, st.file, st.replace, st.moves, m_state->spid); break;
    case StatementKind::BeginTran: TxBegin(); break;
    case StatementKind::Commit: TxCommit(); break;
    case StatementKind::Rollback: TxRollback(); break;
    case StatementKind::Kill: fs.Registry().Kill(st.level); break;
    }
}
