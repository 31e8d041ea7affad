// Hostile and unlucky use of the engine: statements built to break the
// translator, restores killed halfway, and the modes of the files it creates.
#include "SqliteTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <csignal>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Runs statements against catalogs on disk and judges the engine by what they leave behind: the
// one row of CANARIO, the permission bits of the files, or the rows of T read through plain
// sqlite3. The cases of a table-driven test on the Hostile fixture share one session and one
// database, so a case that changed something could disturb those after it. The kill test needs two
// processes: the parent starts this same program filtered to RestoreKilled.Child, kills it, and
// lets CheckCatalog judge the file and put the old data back for the next round.
class Hostile : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        m_s = Connect("EMPRESA1");
        m_s->Execute("CREATE TABLE CANARIO (Codigo INT PRIMARY KEY, Texto VARCHAR(20))");
        m_s->Execute("INSERT INTO CANARIO VALUES (1, 'vivo')");
    }
    std::unique_ptr<SqliteSession> m_s;
};

QString Repeat(const char* s, int n)
{
    return QString::fromLatin1(s).repeated(n);
}

TEST_F(Hostile, RefusedWithAMessageAndNothingChanged)
{
    const QString deep = "anidada a demasiada profundidad";
    const QString tooBig = "tamaño máximo permitido";
    // Chains without parentheses nest too: 0 + 1 + 1 groups from the left, so 20000 terms make a
    // tree about as deep. The minus signs are repeated with a space because two together begin a
    // comment in SQL. The size cases ask for over a thousand million characters: 200 * 1000 * 8000
    // is 1,600,000,000, and REPLACE turns 8000 letters into 128,000 each, 1,024,000,000 in all.
    const struct {
        const char* name;
        QString sql;
        QString message;
    } cases[] = {
        {"parentheses", "SELECT " + Repeat("(", 20000) + "1" + Repeat(")", 20000), deep},
        {"NOT in a row", "SELECT 1 FROM CANARIO WHERE " + Repeat("NOT ", 20000) + "Codigo = 1", deep},
        {"NOT and parentheses",
         "DELETE FROM CANARIO WHERE " + Repeat("NOT (", 20000) + "Codigo = 2" + Repeat(")", 20000), deep},
        {"signs in a row", "SELECT " + Repeat("- ", 20000) + "1", deep},
        {"long sum", "SELECT 0" + Repeat(" + 1", 20000), deep},
        {"long decimal sum", "SELECT CAST(0 AS DECIMAL(10,2))" + Repeat(" + 1.5", 20000), deep},
        {"long OR", "SELECT COUNT(*) FROM CANARIO WHERE Codigo = 0" + Repeat(" OR Codigo = 1", 20000), deep},
        {"deep in CREATE TABLE", "CREATE TABLE T (X INT DEFAULT " + Repeat("(", 20000) + "1" + Repeat(")", 20000) + ")",
         deep},
        {"DEFAULT with a sign only", "CREATE TABLE T (X INT DEFAULT -)", "falta el valor de DEFAULT"},
        {"DEFAULT with nothing", "CREATE TABLE T (X INT DEFAULT)", "falta el valor de DEFAULT"},
        {"CONSTRAINT without a name", "CREATE TABLE T (X INT, CONSTRAINT)", "falta el nombre de la restricción"},
        {"nested REPLICATE", "SELECT REPLICATE(REPLICATE(REPLICATE('x', 200), 1000), 8000)", tooBig},
        {"REPLICATE in an UPDATE", "UPDATE CANARIO SET Texto = REPLICATE(REPLICATE(REPLICATE(Texto, 40), 1000), 8000)",
         tooBig},
        {"REPLACE that grows", "SELECT REPLACE(REPLICATE('a', 8000), 'a', REPLICATE(REPLICATE('b', 8000), 16))",
         tooBig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = ErrorOf([&] { m_s->Execute(c.sql); });
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        EXPECT_EQ(RowsText(m_s->Execute("SELECT Codigo, Texto FROM CANARIO")), "1|vivo");
        // Four of the cases create a table of this same name. One left behind by a refused CREATE
        // TABLE would make the next fail for the wrong reason.
        EXPECT_EQ(RowsText(m_s->Execute("SELECT COUNT(*) FROM sysobjects WHERE name = 'T'")), "0");
    }
}

TEST_F(Hostile, NestingAndTextsOfRealStatementsStillRun)
{
    // The negative DEFAULT case is three statements in one batch: X is left out of the INSERT, so
    // the -1 read at the end comes from its default. The large REPLICATE is 2 * 8000 * 100 =
    // 1,600,000 characters.
    const struct {
        const char* name;
        QString sql;
        QString rows;
    } cases[] = {
        {"fifty parentheses", "SELECT " + Repeat("(", 50) + "1" + Repeat(")", 50), "1"},
        {"NOT NOT", "SELECT COUNT(*) FROM CANARIO WHERE NOT NOT Codigo = 1", "1"},
        {"minus a negative", "SELECT 3 - -1", "4"},
        {"a sum of a hundred", "SELECT 0" + Repeat(" + 1", 100), "100"},
        {"a decimal sum of ten", "SELECT CAST(0 AS DECIMAL(10,2))" + Repeat(" + 1.5", 10), "15"},
        {"negative DEFAULT", "CREATE TABLE T (X INT DEFAULT -1, Y INT) INSERT INTO T (Y) VALUES (0) SELECT X FROM T",
         "-1"},
        {"a large REPLICATE", "SELECT LEN(REPLICATE(REPLICATE('ab', 8000), 100))", "1600000"},
        {"REPLACE that grows a little", "SELECT REPLACE('a-b-c', '-', '--')", "a--b--c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString rows;
        const QString error = ErrorOf([&] { rows = RowsText(m_s->Execute(c.sql)); });
        EXPECT_EQ(error, "");
        EXPECT_EQ(rows, c.rows);
    }
}

// ---- file modes ----

mode_t ModeOf(const QString& path)
{
    struct stat st {};
    // A missing file gives 0, which matches no expected mode, so the caller's check fails instead
    // of passing unnoticed.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

TEST_F(SqliteFolder, CatalogAndBackupFilesAreNotReadableByOthers)
{
    // Under this mask a file asked for with 0660 is created as 0640, so finding 0660 on disk shows
    // that the engine does not leave the mode to the mask.
    const mode_t old = ::umask(022);
    CreateDatabase("EMPRESA1");
    auto s = Connect("EMPRESA1");
    s->Execute("CREATE TABLE T (Codigo INT PRIMARY KEY)");
    s->Execute("INSERT INTO T VALUES (1)");
    auto msdb = Connect("msdb");
    const QString backup = QDir(Folder()).filePath("EMPRESA1.bak");
    msdb->Execute("BACKUP DATABASE EMPRESA1 TO DISK = '" + backup + "' WITH FORMAT");
    const QString db = QDir(Folder()).filePath("EMPRESA1.db");
    const struct {
        const char* name;
        QString path;
    } files[] = {{"catalog", db},
                 {"its log", db + "-wal"},
                 {"its shared memory", db + "-shm"},
                 {"backup", backup},
                 {"session registry", QDir(Folder()).filePath(".sesiones.sqlite")}};
    // Session s has to be open still: SQLite normally removes the -wal and -shm files when the
    // last connection closes, and there would be no mode to read.
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(ModeOf(f.path), mode_t(0660));
    }
    s.reset();
    msdb->Execute("RESTORE DATABASE EMPRESA1 FROM DISK = '" + backup + "' WITH REPLACE");
    EXPECT_EQ(ModeOf(db), mode_t(0660)) << "restored catalog";
    ::umask(old);
}

// A folder its group may write in hands that group to every file made in it,
// SQLite's own -wal and -shm included; other folders keep their mode.
TEST_F(SqliteFolder, AFolderItsGroupWritesInPassesTheGroupOn)
{
    const struct {
        mode_t before;
        mode_t after;
    } cases[] = {{0700, 0700}, {0750, 0750}, {0770, 02770}, {02770, 02770}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::number(c.before, 8).toStdString());
        const QString folder = QDir(Folder()).filePath(QString("datos%1").arg(++n));
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.before), 0);
        SqliteSession master;
        master.Open(QString("Provider=SQLite;Initial Catalog=master;Data Source=%1").arg(folder));
        master.Execute("CREATE DATABASE EMPRESA1");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // The mask is 07777 and not the 0777 of ModeOf, because the bit looked for is setgid,
        // 02000: 0770 has group write and becomes 02770, while 0750 lacks it and stays.
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}

// ---- restore killed at any moment ----

// The child: restores the catalog again and again until it is killed.
TEST(RestoreKilled, Child)
{
    const QString folder = qEnvironmentVariable("QUORIX_PRUEBA_RESTAURAR");
    // In an ordinary run the variable is not set and the test is skipped; without this the endless
    // loop below would hang the whole program.
    if (folder.isEmpty())
        GTEST_SKIP() << "only as the child of RestoreKilled.CatalogIsAlwaysWhole";
    SqliteSession msdb;
    msdb.Open("Provider=SQLite;User ID=sa;Password=;Initial Catalog=msdb;Data Source=" + folder);
    const QString backup = QDir(folder).filePath("EMPRESA1.bak");
    for (;;) {
        msdb.Execute("RESTORE DATABASE EMPRESA1 FROM DISK = '" + backup + "' WITH REPLACE");
        std::fputs("restaurada\n", stdout);
        std::fflush(stdout);
    }
}

// The catalog as the next program finds it: "" when whole, or what is wrong.
QString CheckCatalog(const QString& path, int rows)
{
    if (!QFileInfo::exists(path))
        return "no existe";
    sqlite3* db = nullptr;
    QString fault;
    // Without SQLITE_OPEN_CREATE, opening cannot make an empty catalog where there was none. Write
    // access is needed for the UPDATE further down.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fault = "no se abre";
    } else {
        // Gives the first column of the first row. A failed prepare or step leaves "error", which
        // equals none of the accepted answers, so it is reported as a fault.
        auto one = [&](const char* sql) {
            sqlite3_stmt* st = nullptr;
            QString value = "error";
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
            return value;
        };
        // The DISTINCT list must be a single word: a catalog half old and half restored would give
        // both, joined by a comma, and match neither. COLLATE BINARY compares bytes, so this plain
        // connection needs none of the engine's collations for it.
        if (const QString check = one("PRAGMA integrity_check"); check != "ok")
            fault = "integrity_check: " + check;
        else if (const QString count = one("SELECT COUNT(*) FROM T"); count != QString::number(rows))
            fault = "filas: " + count;
        else if (const QString texts = one("SELECT group_concat(DISTINCT Texto COLLATE BINARY) FROM T");
                 texts != "viejo" && texts != "copia")
            fault = "texto: " + texts;
        // the next round starts from the old data again, with its log left beside it
        if (fault.isEmpty()) {
            // Closing the last connection would normally fold the log into the main file and
            // delete it. With that off, and no automatic checkpoint, the 'viejo' rows stay in the
            // -wal file, and the next restore meets a log that belongs to the old data.
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE T SET Texto = 'viejo'",
                         nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(db);
    return fault;
}

TEST_F(SqliteFolder, RestoreKilledLeavesTheCatalogWhole)
{
    const int rows = 3000;
    CreateDatabase("EMPRESA1");
    {
        auto s = Connect("EMPRESA1");
        s->Execute("CREATE TABLE T (Codigo INT PRIMARY KEY, Texto VARCHAR(200))");
        for (int b = 0; b < rows; b += 500) {
            QStringList values;
            for (int i = b; i < b + 500; ++i)
                values << QString("(%1, 'copia')").arg(i);
            s->Execute("INSERT INTO T VALUES " + values.join(','));
        }
        auto msdb = Connect("msdb");
        s.reset();
        msdb->Execute("BACKUP DATABASE EMPRESA1 TO DISK = 'EMPRESA1.bak' WITH FORMAT");
        // restored once here too: this process keeps no handle on the catalog
        msdb->Execute("RESTORE DATABASE EMPRESA1 FROM DISK = 'EMPRESA1.bak' WITH REPLACE");
    }
    const QString path = QDir(Folder()).filePath("EMPRESA1.db");
    // Besides checking the first restore, this call turns the rows into 'viejo', so the rounds
    // start from data that differs from the 'copia' of the backup.
    ASSERT_EQ(CheckCatalog(path, rows), "");
    QStringList faults;
    // A fault ends the rounds, since CheckCatalog puts the old data back only in a catalog it
    // found whole.
    for (int round = 0; round < 30 && faults.isEmpty(); ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORIX_PRUEBA_RESTAURAR", Folder());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestoreKilled.Child"});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        // watched while it restores, then killed at a random moment
        QElapsedTimer timer;
        timer.start();
        const qint64 until = QRandomGenerator::global()->bounded(1, 60);
        // Polls without a pause, so that even a short gap with no file at that path has a chance
        // to be seen.
        while (timer.elapsed() < until && faults.isEmpty())
            if (!QFileInfo::exists(path))
                faults << QString("ronda %1: el catálogo no existe mientras se restaura").arg(round);
        ::kill(pid_t(child.processId()), SIGKILL);
        // The child must be gone, and its locks with it, before the catalog is opened here.
        child.waitForFinished();
        if (const QString fault = CheckCatalog(path, rows); !fault.isEmpty())
            faults << QString("ronda %1: %2").arg(round).arg(fault);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // and the engine still restores it
    auto msdb = Connect("msdb");
    msdb->Execute("RESTORE DATABASE EMPRESA1 FROM DISK = 'EMPRESA1.bak' WITH REPLACE");
    auto s = Connect("EMPRESA1");
    EXPECT_EQ(RowsText(s->Execute("SELECT COUNT(*), MIN(Texto) FROM T")), QString::number(rows) + "|copia");
}

} // namespace
