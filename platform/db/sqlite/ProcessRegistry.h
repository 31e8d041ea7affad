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

    static QString FileName(); // name of the registry file inside the folder

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
