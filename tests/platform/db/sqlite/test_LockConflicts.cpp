// Lock conflicts between processes: sysprocesses names the blocker of a
// connection waiting for the write lock, and KILL ends the blocking process.
#include "SqliteTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace {

// The child's side: "retiene" holds a transaction open until it is ended,
// "espera" inserts a row behind it and says when it is done.
TEST(LockConflictChild, Run)
{
    const QString folder = qEnvironmentVariable("QUORIX_PRUEBA_BLOQUEO");
    const QString role = qEnvironmentVariable("QUORIX_PRUEBA_PAPEL");
    if (folder.isEmpty())
        GTEST_SKIP() << "only as a child of LockConflicts";
    SqliteSession s;
    s.Open("Provider=SQLite;User ID=sa;Password=;Initial Catalog=EMPRESA1;Data Source=" + folder);
    std::printf("spid %s\n", qPrintable(RowsText(s.Execute("SELECT @@SPID"))));
    std::fflush(stdout);
    if (role == "retiene") {
        s.Execute("BEGIN TRANSACTION");
        s.Execute("INSERT INTO T VALUES (1)");
        std::puts("listo");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    s.Execute("INSERT INTO T VALUES (2)");
    std::puts("hecho");
    std::fflush(stdout);
}

class LockConflicts : public SqliteFolder {
protected:
    std::unique_ptr<QProcess> Start(const QString& role)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORIX_PRUEBA_BLOQUEO", Folder());
        env.insert("QUORIX_PRUEBA_PAPEL", role);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=LockConflictChild.Run"});
        p->waitForStarted();
        return p;
    }
    // The next line of the child starting with prefix ("" when it does not come).
    static QString Line(QProcess& p, const QString& prefix)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return line;
            }
            p.waitForReadyRead(200);
        }
        return QString();
    }
    void TearDown() override
    {
        for (QProcess* p : {a.get(), b.get()})
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
    }
    std::unique_ptr<QProcess> a, b;
};

TEST_F(LockConflicts, WaiterShowsItsBlockerAndKillFreesIt)
{
    CreateDatabase("EMPRESA1");
    Connect("EMPRESA1")->Execute("CREATE TABLE T (Codigo INT PRIMARY KEY)");
    auto master = Connect("master");
    const QString blocked = "SELECT spid, blocked FROM master.dbo.sysprocesses WHERE blocked <> 0";
    const QString blockers = "SELECT T1.spid FROM master.dbo.sysprocesses T1 WHERE T1.blocked = 0 AND T1.spid IN "
                             "(SELECT blocked FROM master.dbo.sysprocesses WHERE blocked <> 0)";

    a = Start("retiene");
    const QString spidA = Line(*a, "spid").mid(5);
    ASSERT_FALSE(spidA.isEmpty()) << a->readAllStandardError().toStdString();
    ASSERT_EQ(Line(*a, "listo"), "listo");
    // a transaction nobody waits for blocks no one
    EXPECT_EQ(RowsText(master->Execute(blocked)), "");

    b = Start("espera");
    const QString spidB = Line(*b, "spid").mid(5);
    ASSERT_FALSE(spidB.isEmpty());
    QString rows;
    QElapsedTimer t;
    t.start();
    while ((rows = RowsText(master->Execute(blocked))).isEmpty() && t.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_EQ(rows, spidB + "|" + spidA);
    EXPECT_EQ(RowsText(master->Execute(blockers)), spidA);

    // refusals leave both processes as they are
    const QString ownSpid = RowsText(master->Execute("SELECT @@SPID"));
    const struct {
        QString sql;
        QString error;
    } refused[] = {
        {"KILL " + ownSpid, "propio proceso"},
        {"KILL 999999", "no es un Id. de proceso activo"},
        {"KILL", "Sintaxis incorrecta en KILL"},
        {"KILL 'x'", "Sintaxis incorrecta en KILL"},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(ErrorOf([&] { master->Execute(c.sql); }).contains(c.error)) << c.sql.toStdString();
    EXPECT_EQ(a->state(), QProcess::Running);

    master->Execute("KILL " + spidA);
    EXPECT_TRUE(a->waitForFinished(5000));
    EXPECT_EQ(Line(*b, "hecho"), "hecho");
    EXPECT_TRUE(b->waitForFinished(5000));
    EXPECT_EQ(b->exitCode(), 0);
    // the ended transaction is undone; the waiter's row is there; no one waits
    EXPECT_EQ(RowsText(Connect("EMPRESA1")->Execute("SELECT Codigo FROM T ORDER BY Codigo")), "2");
    EXPECT_EQ(RowsText(master->Execute(blocked)), "");
    EXPECT_EQ(RowsText(master->Execute("SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE spid IN (" + spidA + ", " +
                                       spidB + ")")),
              "0");
}

} // namespace
