#pragma once
// The live connections of every process that uses a data folder, kept in a
// small database file of that folder: what master.dbo.sysprocesses shows and
// where @@SPID comes from. Entries of processes that have ended are dropped
// when the list is read, so counts of users and sessions stay true.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

struct ProcessEntry {
    int64_t spid = 0;
    int64_t pid = 0;
    QString hostName;
    QString programName;
    QString userName; // login name of the operating-system user
    QString loginName;
    QString database;
    QString loginTime; // ISO text
    QString lastBatch;
    int64_t blocked = 0; // the connection whose transaction it waits for
    int64_t start = 0;   // start of the process, in clock ticks since boot
};

class ProcessRegistry {
public:
    explicit ProcessRegistry(const QString& folder);
    ~ProcessRegistry();
    ProcessRegistry(const ProcessRegistry&) = delete;
    ProcessRegistry& operator=(const ProcessRegistry&) = delete;

    // A new connection of this process; returns its SPID, unique across the
    // processes of the folder.
    int64_t Register(const QString& programName, const QString& loginName, const QString& database);
    void Unregister(int64_t spid);
    void SetDatabase(int64_t spid, const QString& database);

    // Connections of live processes (entries of ended processes are removed).
    std::vector<ProcessEntry> Live();
    // Whether a connection other than exceptSpid uses the database.
    bool DatabaseInUse(const QString& database, int64_t exceptSpid);

    // While a connection waits for the write lock of a catalog, and while a
    // connection's transaction holds it (empty catalog: no longer); the
    // waiter's "blocked" is the holder's spid.
    void SetWaiting(int64_t spid, const QString& catalog);
    void SetHolding(int64_t spid, const QString& catalog);

    // Ends the process of a connection (its transaction rolls back): only a
    // process of the same operating-system user on this host, never this
    // process itself. Raises EDatabaseError with the reason otherwise.
    void Kill(int64_t spid);

    static QString FileName(); // name of the registry file inside the folder

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
