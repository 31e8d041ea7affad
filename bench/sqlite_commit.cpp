// The cost of a committed single-row insert: through the engine, whose
// catalogs sync every commit to disk, beside raw SQLite on the same kind of
// file with a full sync and with the lighter sync (synchronous=NORMAL) the
// engine used before; and the same insert inside an explicit transaction.
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

struct Timing {
    double median = 0, p95 = 0;
};

template <typename F>
Timing Measure(int runs, F&& run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run(i);
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))]};
}

void Print(const char* what, const Timing& t, const Timing& normal)
{
    std::printf("%-52s mediana %7.3f ms  p95 %7.3f ms  (x%.1f de NORMAL)\n", what, t.median, t.p95,
                normal.median > 0 ? t.median / normal.median : 0.0);
}

// Raw SQLite in WAL with the given sync: one autocommitted insert per run.
Timing RawInserts(const QString& folder, const char* name, const char* synchronous, int runs)
{
    sqlite3* db = nullptr;
    const QByteArray file = QDir(folder).filePath(QString::fromLatin1(name)).toUtf8();
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, synchronous, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE T (Codigo INTEGER PRIMARY KEY, Texto TEXT)", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?1, 'linea de pedido')", -1, &st, nullptr);
    const Timing t = Measure(runs, [&](int i) {
        sqlite3_bind_int(st, 1, i);
        sqlite3_step(st);
        sqlite3_reset(st);
    });
    sqlite3_finalize(st);
    sqlite3_close(db);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // sqlite_commit [folder]: the folder's disk is the one measured
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path();
    const int runs = 300;
    try {
        const Timing normal = RawInserts(folder, "NORMAL.sqlite", "PRAGMA synchronous=NORMAL", runs);
        const Timing full = RawInserts(folder, "FULL.sqlite", "PRAGMA synchronous=FULL", runs);
        const QString base = QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=").arg(folder);
        {
            SqliteSession master;
            master.Open(base + QStringLiteral("master"));
            master.Execute(QStringLiteral("CREATE DATABASE BENCHCOMMIT"));
        }
        SqliteSession s;
        s.Open(base + QStringLiteral("BENCHCOMMIT"));
        s.Execute(QStringLiteral("CREATE TABLE T (Codigo INT PRIMARY KEY, Texto VARCHAR(40))"));
        const Timing engine = Measure(runs, [&](int i) {
            s.Execute(QStringLiteral("INSERT INTO T VALUES (%1, 'linea de pedido')").arg(i));
        });
        // An explicit transaction also notes its lock in the connection registry.
        const Timing tran = Measure(runs, [&](int i) {
            s.Execute(QStringLiteral("BEGIN TRAN; INSERT INTO T VALUES (%1, 'linea de pedido'); COMMIT").arg(runs + i));
        });
        std::printf("INSERT de una fila confirmado, %d veces, carpeta %s\n", runs, folder.toLocal8Bit().constData());
        Print("SQLite WAL synchronous=NORMAL (antes)", normal, normal);
        Print("SQLite WAL synchronous=FULL", full, normal);
        Print("motor (WAL, synchronous=FULL)", engine, normal);
        Print("motor, BEGIN TRAN + INSERT + COMMIT", tran, normal);
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "error: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
