/*
 * Keeps a table of open database sessions in an SQLite file inside a shared folder, so that
 * separate processes can see one another's sessions. A row belongs to a process by pid, start
 * ticks and host name together, which lets rows of ended processes be told from those of live
 * ones. The constructor opens or creates the file, Register hands out the spid that the later
 * updates take, and the destructor deletes what the process still has listed. Live drops dead rows
 * first and then works out who blocks whom; Kill and DatabaseInUse both decide from its result.
 * When the file cannot be set up, the handle stays null and sessions go into a list in memory.
 */
#include "platform/db/sqlite/ProcessRegistry.h"

#include "platform/db/sqlite/DataFiles.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSysInfo>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Start time of a process in clock ticks since boot (field 22 of its stat
// file), which tells a live process from a later one with the same number.
qint64 StartTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = f.readAll();
    // The second field is the program's name in parentheses and may itself hold spaces or a ")",
    // so splitting is only reliable after the last one.
    const qsizetype close = s.lastIndexOf(')');
    if (close < 0)
        return -1;
    // Skipping ") " makes index 0 the third field of the file, the state, so field 22 sits at
    // index 22 - 3 = 19.
    const QList<QByteArray> fields = s.mid(close + 2).split(' ');
    return fields.size() > 19 ? fields[19].toLongLong() : -1;
}

// Whether the process that started at those ticks still runs (an ended
// child not yet reaped by its parent counts as ended).
bool Running(qint64 pid, qint64 start)
{
    // A missing stat file means that the process is gone. The start must match too: a recorded -1,
    // which StartTicks gives on failure, equals no live process.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = s.mid(close + 2).split(' ');
    return fields.size() > 19 && fields[0] != "Z" && fields[0] != "X" && fields[19].toLongLong() == start;
}

QString OsUserName()
{
    // The record belongs to the C library, so the name is copied out at once; a user id without an
    // entry gives an empty name.
    if (const passwd* pw = getpwuid(getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString();
}

QString NowIso()
{
    return DateTimeToIso(Now());
}

} // namespace

struct ProcessRegistry::Impl {
    // Null means that there is no registry file in use; the methods test this before touching
    // SQLite.
    sqlite3* db = nullptr;
    qint64 pid = 0;
    qint64 start = 0;
    QString host;
    QString user;
    // without a registry file (read-only folder) the process keeps its own list
    std::vector<ProcessEntry> local;
    // Matches the first spid a new registry file gives, whose sequence is seeded with 50.
    int64_t nextLocal = 51;

    bool Exec(const char* sql)
    {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // Returns null when the statement cannot be compiled, for instance when a column is missing;
    // otherwise the caller must finalize it.
    sqlite3_stmt* Prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return nullptr;
        return st;
    }

    static void BindText(sqlite3_stmt* st, int i, const QString& s)
    {
        const QByteArray u = s.toUtf8();
        // SQLITE_TRANSIENT has SQLite copy the bytes, which is needed because the UTF-8 buffer
        // dies when this function returns.
        sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }

    static QString Text(sqlite3_stmt* st, int i)
    {
        // Columns count from 0 while bound parameters count from 1. A NULL column comes back as a
        // null pointer and becomes an empty string, which Live reads as "no catalog".
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
    }

    // Removes sessions whose process ended without unregistering them. Only this host's rows are
    // examined, since /proc says nothing about pids on another machine.
    void Purge()
    {
        sqlite3_stmt* st = Prepare("SELECT DISTINCT pid, arranque FROM sesiones WHERE hostname = ?1");
        if (!st)
            return;
        BindText(st, 1, host);
        std::vector<std::pair<qint64, qint64>> dead;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const qint64 p = sqlite3_column_int64(st, 0), s = sqlite3_column_int64(st, 1);
            if (!Running(p, s))
                dead.push_back({p, s});
        }
        sqlite3_finalize(st);
        // Deleting starts once the reading statement is finalized. Matching the start ticks spares
        // a process that reuses a number: with rows (812, 5000) and (812, 9000) and only the
        // second still running, just the first goes.
        for (const auto& [p, s] : dead) {
            sqlite3_stmt* del = Prepare("DELETE FROM sesiones WHERE pid = ?1 AND arranque = ?2 AND hostname = ?3");
            if (!del)
                continue;
            sqlite3_bind_int64(del, 1, p);
            sqlite3_bind_int64(del, 2, s);
            BindText(del, 3, host);
            sqlite3_step(del);
            sqlite3_finalize(del);
        }
    }
};

ProcessRegistry::ProcessRegistry(const QString& folder) : d(std::make_unique<Impl>())
{
    d->pid = getpid();
    d->start = StartTicks(d->pid);
    d->host = QSysInfo::machineHostName();
    d->user = OsUserName();
    const QByteArray path = QDir(folder).filePath(FileName()).toUtf8();
    // users and hosts are the installation's business: readable by its group only
    CreateDataFile(QString::fromUtf8(path));
    if (sqlite3_open_v2(path.constData(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite normally supplies a handle even when opening fails, and it has to be closed
        // before the fallback to memory.
        sqlite3_close(d->db);
        d->db = nullptr;
        return;
    }
    // Waits up to five seconds for another process's lock instead of failing at once; set before
    // the table is created so that the set-up benefits too.
    sqlite3_busy_timeout(d->db, 5000);
    // Session state only, rebuilt from live processes: a commit need not wait
    // for the disk (under WAL, NORMAL syncs at checkpoints only).
    const bool ok = d->Exec("PRAGMA journal_mode=WAL") && d->Exec("PRAGMA synchronous=NORMAL") &&
                    d->Exec("CREATE TABLE IF NOT EXISTS sesiones (spid INTEGER PRIMARY KEY AUTOINCREMENT, "
                            "pid INTEGER, arranque INTEGER, hostname TEXT, program_name TEXT, nt_username TEXT, "
                            "loginame TEXT, dbname TEXT, login_time TEXT, last_batch TEXT)") &&
                    d->Exec("INSERT INTO sqlite_sequence(name, seq) SELECT 'sesiones', 50 "
                            "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'sesiones')");
    // The seeded sequence makes the first spid 51, and its NOT EXISTS test keeps later openings
    // from resetting the count. If any step failed, the file is given up as a whole.
    if (!ok) {
        sqlite3_close(d->db);
        d->db = nullptr;
        return;
    }
    // registry files of earlier versions lack the lock columns
    for (const char* column : {"espera", "bloqueo"})
        if (sqlite3_stmt* st = d->Prepare((QByteArray("SELECT ") + column + " FROM sesiones LIMIT 0").constData()))
            sqlite3_finalize(st);
        else
            d->Exec((QByteArray("ALTER TABLE sesiones ADD COLUMN ") + column + " TEXT").constData());
}

ProcessRegistry::~ProcessRegistry()
{
    if (d->db) {
        // Clears every row of this process in one go, including sessions that were never
        // unregistered.
        sqlite3_stmt* st = d->Prepare("DELETE FROM sesiones WHERE pid = ?1 AND arranque = ?2 AND hostname = ?3");
        if (st) {
            sqlite3_bind_int64(st, 1, d->pid);
            sqlite3_bind_int64(st, 2, d->start);
            Impl::BindText(st, 3, d->host);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_close(d->db);
    }
}

QString ProcessRegistry::FileName()
{
    return QStringLiteral(".sesiones.sqlite");
}

// Adds a session and returns its spid. An empty login name is replaced by the system user, and the
// login time also serves as the first last_batch.
int64_t ProcessRegistry::Register(const QString& programName, const QString& loginName, const QString& database)
{
    const QString now = NowIso();
    if (d->db) {
        sqlite3_stmt* st = d->Prepare("INSERT INTO sesiones (pid, arranque, hostname, program_name, nt_username, "
                                      "loginame, dbname, login_time, last_batch) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?8)");
        if (st) {
            sqlite3_bind_int64(st, 1, d->pid);
            sqlite3_bind_int64(st, 2, d->start);
            Impl::BindText(st, 3, d->host);
            Impl::BindText(st, 4, programName);
            Impl::BindText(st, 5, d->user);
            Impl::BindText(st, 6, loginName.isEmpty() ? d->user : loginName);
            Impl::BindText(st, 7, database);
            Impl::BindText(st, 8, now);
            const int rc = sqlite3_step(st);
            sqlite3_finalize(st);
            if (rc == SQLITE_DONE)
                return sqlite3_last_insert_rowid(d->db);
        }
    }
    ProcessEntry e;
    e.spid = d->nextLocal++;
    e.pid = d->pid;
    e.hostName = d->host;
    e.programName = programName;
    e.userName = d->user;
    e.loginName = loginName.isEmpty() ? d->user : loginName;
    e.database = database;
    e.loginTime = e.lastBatch = now;
    d->local.push_back(e);
    return e.spid;
}

void ProcessRegistry::Unregister(int64_t spid)
{
    // Done before the test of the handle, because without a file this list is the only place to
    // clean. An unknown spid changes nothing.
    std::erase_if(d->local, [&](const ProcessEntry& e) { return e.spid == spid; });
    if (!d->db)
        return;
    sqlite3_stmt* st = d->Prepare("DELETE FROM sesiones WHERE spid = ?1");
    if (st) {
        sqlite3_bind_int64(st, 1, spid);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

void ProcessRegistry::SetDatabase(int64_t spid, const QString& database)
{
    for (auto& e : d->local)
        if (e.spid == spid)
            e.database = database;
    if (!d->db)
        return;
    sqlite3_stmt* st = d->Prepare("UPDATE sesiones SET dbname = ?2 WHERE spid = ?1");
    if (st) {
        sqlite3_bind_int64(st, 1, spid);
        Impl::BindText(st, 2, database);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

// Lists the sessions by spid, with blocked filled in after the loop, since a holder may come later
// in the order than the session waiting for it.
std::vector<ProcessEntry> ProcessRegistry::Live()
{
    if (!d->db)
        return d->local;
    d->Purge();
    std::vector<ProcessEntry> out;
    sqlite3_stmt* st = d->Prepare("SELECT spid, pid, hostname, program_name, nt_username, loginame, dbname, "
                                  "login_time, last_batch, arranque, espera, bloqueo FROM sesiones ORDER BY spid");
    if (!st)
        return d->local;
    QHash<QString, int64_t> holders; // catalog in lower case -> spid holding its write lock
    QList<QPair<size_t, QString>> waiting;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ProcessEntry e;
        e.spid = sqlite3_column_int64(st, 0);
        e.pid = sqlite3_column_int64(st, 1);
        e.hostName = Impl::Text(st, 2);
        e.programName = Impl::Text(st, 3);
        e.userName = Impl::Text(st, 4);
        e.loginName = Impl::Text(st, 5);
        e.database = Impl::Text(st, 6);
        e.loginTime = Impl::Text(st, 7);
        e.lastBatch = Impl::Text(st, 8);
        e.start = sqlite3_column_int64(st, 9);
        // The entry is appended further down, so the current size is the index it will get.
        if (const QString w = Impl::Text(st, 10); !w.isEmpty())
            waiting.append({out.size(), w.toLower()});
        if (const QString h = Impl::Text(st, 11); !h.isEmpty())
            holders.insert(h.toLower(), e.spid);
        out.push_back(e);
    }
    sqlite3_finalize(st);
    // If spid 51 waits for "Ventas" and 53 holds "VENTAS", both become "ventas" and 51 gets
    // blocked = 53. A catalog without a holder yields 0, and a session is never shown as blocked
    // by itself.
    for (const auto& [index, catalog] : waiting)
        if (const int64_t holder = holders.value(catalog); holder != out[index].spid)
            out[index].blocked = holder;
    return out;
}

// Records the catalog whose write lock the session waits for; an empty name clears it to NULL.
// Live pairs it with what SetHolding stored.
void ProcessRegistry::SetWaiting(int64_t spid, const QString& catalog)
{
    if (!d->db)
        return;
    if (sqlite3_stmt* st = d->Prepare("UPDATE sesiones SET espera = ?2 WHERE spid = ?1")) {
        sqlite3_bind_int64(st, 1, spid);
        if (catalog.isEmpty())
            sqlite3_bind_null(st, 2);
        else
            Impl::BindText(st, 2, catalog);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

// The other half of the pairing: the catalog whose write lock the session has, cleared by an empty
// name once it is released.
void ProcessRegistry::SetHolding(int64_t spid, const QString& catalog)
{
    if (!d->db)
        return;
    if (sqlite3_stmt* st = d->Prepare("UPDATE sesiones SET bloqueo = ?2 WHERE spid = ?1")) {
        sqlite3_bind_int64(st, 1, spid);
        if (catalog.isEmpty())
            sqlite3_bind_null(st, 2);
        else
            Impl::BindText(st, 2, catalog);
        sqlite3_step(st);
        sqlite3_finalize(st);
    }
}

// Ends the whole process behind a spid, and with it any other sessions that process has. Each
// check that fails raises EDatabaseError before a signal is sent.
void ProcessRegistry::Kill(int64_t spid)
{
    const std::vector<ProcessEntry> live = Live();
    const auto it = std::find_if(live.begin(), live.end(), [&](const ProcessEntry& e) { return e.spid == spid; });
    if (it == live.end())
        throw EDatabaseError(QStringLiteral("El Id. de proceso %1 no es un Id. de proceso activo.").arg(spid));
    // Must come before any use of the pid, which on this machine could belong to an unrelated
    // process.
    if (it->hostName != d->host)
        throw EDatabaseError(QStringLiteral("No se puede terminar el proceso %1: se ejecuta en otro equipo (%2).")
                                 .arg(spid)
                                 .arg(it->hostName));
    // Compares pids, not spids, so another session of the calling process is refused as well.
    if (it->pid == d->pid)
        throw EDatabaseError(QStringLiteral("No se puede usar KILL para terminar su propio proceso."));
    // the owner as the system knows it, not as the shared registry says
    struct stat info {};
    const QByteArray proc = QStringLiteral("/proc/%1").arg(it->pid).toLocal8Bit();
    // Running is asked after stat: if the start ticks still match, the owner just read is that of
    // the registered process and not of a later one with its number.
    if (::stat(proc.constData(), &info) != 0 || !Running(it->pid, it->start))
        throw EDatabaseError(QStringLiteral("El Id. de proceso %1 no es un Id. de proceso activo.").arg(spid));
    if (info.st_uid != getuid())
        throw EDatabaseError(
            QStringLiteral("No se puede terminar el proceso %1: pertenece a otro usuario del sistema.").arg(spid));
    if (::kill(pid_t(it->pid), SIGTERM) != 0)
        throw EDatabaseError(QStringLiteral("No se ha podido terminar el proceso %1: %2")
                                 .arg(spid)
                                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    // done when the process has ended and its locks are free, as the server's KILL
    for (int i = 0; i < 250 && Running(it->pid, it->start); ++i)
        QThread::msleep(20);
    // The wait above lasts at most 250 x 20 ms = 5 s. A process still running after that keeps its
    // rows, and no error is raised.
    d->Purge();
}

// Tells whether a session other than exceptSpid is on the database, ignoring case. Sessions on
// other hosts count, as do further sessions of the calling process.
bool ProcessRegistry::DatabaseInUse(const QString& database, int64_t exceptSpid)
{
    for (const ProcessEntry& e : Live())
        if (e.spid != exceptSpid && e.database.compare(database, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
