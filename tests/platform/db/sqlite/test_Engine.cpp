// Connections, shared transactions, catalogs of the data folder, backup and
// restore.
#include "SqliteTestSupport.h"

#include <QFile>
#include <QSysInfo>
#include <sqlite3.h>
#include <unistd.h>

// Drives SQLite-backed sessions with T-SQL text and checks that they behave like connections to a
// database server whose catalogs are files in one folder. A test creates its catalogs, opens
// sessions on them by name, and compares either the rows flattened to text, with '|' between
// columns and a line break between rows, or the text of the error raised. Sessions on the same
// catalog share one transaction, while a three-part name reaches into another catalog.
// Server-level work such as CREATE DATABASE, BACKUP and RESTORE goes through sessions on master or
// msdb. The order of steps matters, because an open session on a catalog blocks dropping or
// restoring it.
TEST_F(SqliteFolder, TwinConnectionsShareOneTransaction)
{
    CreateDatabase("EMPRESA1");
    auto a = Connect("EMPRESA1"); // the frame's Database
    auto b = Connect("EMPRESA1"); // and its plain twin
    a->Execute("CREATE TABLE dbo.T (Codigo INTEGER DEFAULT 0, Texto VARCHAR(10) DEFAULT '' NULL, "
               "CONSTRAINT T_Clave1 PRIMARY KEY (Codigo))");
    // Sharing a transaction does not merge identities: each of the two sessions keeps its own
    // process id.
    EXPECT_NE(a->Spid(), b->Spid());

    a->BeginTransaction();
    b->BeginTransaction();
    a->Execute("INSERT INTO T (Codigo, Texto) VALUES (1, 'a')");
    b->Execute("INSERT INTO T (Codigo, Texto) VALUES (2, 'b')"); // does not wait for a
    // b reads the row a has not committed, which works only because both inserts went into the
    // same transaction.
    EXPECT_EQ(RowsText(b->Execute("SELECT Codigo FROM T ORDER BY Codigo")), "1\n2");
    EXPECT_EQ(RowsText(a->Execute("SELECT COUNT(*) FROM T")), "2");
    // another process sees nothing yet: a separate handle stands in for it
    {
        auto other = Connect("master");
        EXPECT_EQ(RowsText(other->Execute("SELECT COUNT(*) FROM EMPRESA1.dbo.T")), "0");
    }
    // one rollback undoes both
    a->RollbackTransaction();
    // Only a asked for the rollback, yet b's level must end too, or b would go on believing its
    // insert could still be committed.
    EXPECT_FALSE(a->InTransaction());
    EXPECT_FALSE(b->InTransaction());
    // This call must not throw, since an exception escaping here would fail the test. Code holding
    // the twin can therefore roll back without first asking whether the other side already did.
    b->RollbackTransaction(); // the twin's rollback finds nothing left to undo
    EXPECT_EQ(RowsText(b->Execute("SELECT COUNT(*) FROM T")), "0");

    // the outermost commit commits
    a->BeginTransaction();
    b->BeginTransaction();
    b->Execute("INSERT INTO T (Codigo) VALUES (3)");
    a->CommitTransaction();
    // a's commit only gives up its own level; the work stays pending until b, the last one inside,
    // commits as well.
    EXPECT_TRUE(b->InTransaction());
    b->CommitTransaction();
    {
        auto other = Connect("master");
        // Only 3 comes back, seen from a session on another catalog: rows 1 and 2 went with the
        // earlier rollback and row 3 is now committed.
        EXPECT_EQ(RowsText(other->Execute("SELECT Codigo FROM EMPRESA1.dbo.T")), "3");
    }
    // a commit after the twin rolled back reports the lost work
    a->BeginTransaction();
    b->BeginTransaction();
    b->Execute("INSERT INTO T (Codigo) VALUES (4)");
    b->RollbackTransaction();
    // b's rollback already discarded row 4, so a quiet success here would tell the caller that
    // lost data was saved.
    EXPECT_FALSE(ErrorOf([&] { a->CommitTransaction(); }).isEmpty());
    // The single row is 3, from the commit above; 4 is gone.
    EXPECT_EQ(RowsText(a->Execute("SELECT COUNT(*) FROM T")), "1");
    // statements as text use the same transaction
    a->Execute("BEGIN TRANSACTION");
    a->Execute("INSERT INTO T (Codigo) VALUES (5)");
    // @@TRANCOUNT counts the levels of the asking session, not of the shared transaction: a has
    // opened one, b none.
    EXPECT_EQ(RowsText(b->Execute("SELECT @@TRANCOUNT")), "0");
    EXPECT_EQ(RowsText(a->Execute("SELECT @@TRANCOUNT")), "1");
    a->Execute("ROLLBACK");
    EXPECT_EQ(RowsText(b->Execute("SELECT COUNT(*) FROM T")), "1");
    // closing a connection with an open transaction rolls it back
    a->BeginTransaction();
    a->Execute("INSERT INTO T (Codigo) VALUES (6)");
    a->Close();
    // Still the one row with code 3, so row 6 was undone by Close and b can go on working.
    EXPECT_EQ(RowsText(b->Execute("SELECT COUNT(*) FROM T")), "1");
}

// Three-part names are resolved to the other catalog for reads, joins and updates, from a session
// that stays on its own catalog.
TEST_F(SqliteFolder, CrossCatalogQueries)
{
    CreateDatabase("GENERAL");
    CreateDatabase("EMPRESA1");
    auto general = Connect("GENERAL");
    general->Execute("CREATE TABLE dbo.USUARIO (Codigo VARCHAR(10) DEFAULT '', Nombre VARCHAR(40) DEFAULT '' NULL, "
                     "CONSTRAINT USUARIO_Clave1 PRIMARY KEY (Codigo))");
    general->Execute("INSERT INTO USUARIO (Codigo, Nombre) VALUES ('ADMIN', 'Administrador')");
    general->Execute("CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(40) DEFAULT '', OrdenCampo INTEGER DEFAULT 0, "
                     "NombreCampo VARCHAR(40) DEFAULT '' NULL, TipoCampo VARCHAR(20) DEFAULT '' NULL, "
                     "LongitudCampo INTEGER DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, "
                     "OrdenCampo))");
    general->Execute("INSERT INTO CAMPOUSR VALUES ('CLIENTE', 3, 'Zona', 'Alfanumerico', 10)");
    auto company = Connect("EMPRESA1");
    company->Execute("CREATE TABLE dbo.PEDIDO (Numero INTEGER DEFAULT 0, Usuario VARCHAR(10) DEFAULT '' NULL, "
                     "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (Numero))");
    // The user is stored in lower case here and as 'ADMIN' in USUARIO, so the join below finds its
    // row only if text compares without case.
    company->Execute("INSERT INTO PEDIDO VALUES (1, 'admin')");
    EXPECT_EQ(RowsText(company->Execute("SELECT Nombre FROM GENERAL.dbo.USUARIO WHERE Codigo = 'ADMIN'")),
              "Administrador");
    EXPECT_EQ(RowsText(company->Execute("SELECT P.Numero, U.Nombre FROM PEDIDO P JOIN GENERAL.dbo.USUARIO U ON "
                                        "U.Codigo = P.Usuario")),
              "1|Administrador");
    EXPECT_EQ(RowsText(company->Execute("SELECT OrdenCampo, NombreCampo, TipoCampo, LongitudCampo   FROM "
                                        "GENERAL.dbo.CAMPOUSR   WHERE NombreTabla = 'CLIENTE'")),
              "3|Zona|Alfanumerico|10");
    // An empty schema between the two dots is accepted in place of dbo, and so are bracketed
    // names.
    EXPECT_EQ(RowsText(company->Execute("SELECT COUNT(*) FROM [GENERAL]..[USUARIO]")), "1");
    const SqlResult r = company->Execute("SELECT Nombre FROM GENERAL.dbo.USUARIO");
    // The result carries the catalog and table a column came from, here the other catalog and not
    // the session's own EMPRESA1.
    EXPECT_EQ(r.Columns[0].OriginCatalog, "GENERAL");
    EXPECT_EQ(r.Columns[0].OriginTable, "USUARIO");
    // writes reach the other catalog too
    company->Execute("UPDATE GENERAL.dbo.USUARIO SET Nombre = 'Admin' WHERE Codigo = 'ADMIN'");
    // Read through general's own session, so the update made by company was committed at once and
    // did not stay private to company.
    EXPECT_EQ(RowsText(general->Execute("SELECT Nombre FROM USUARIO")), "Admin");
    // A missing catalog and a missing table give different messages. The first names just the
    // catalog, the second repeats the whole name as written in the query.
    EXPECT_EQ(ErrorOf([&] { company->Execute("SELECT * FROM NOHAY.dbo.USUARIO"); }),
              "La base de datos 'NOHAY' no existe. Asegúrese de que el nombre se ha escrito correctamente.");
    EXPECT_EQ(ErrorOf([&] { company->Execute("SELECT * FROM GENERAL.dbo.NOHAY"); }),
              "El nombre de objeto 'GENERAL.dbo.NOHAY' no es válido.");
}

// SQLite attaches 10 databases at most by default, so a session that visits eleven others has to
// let some go along the way.
TEST_F(SqliteFolder, OtherCatalogsAreAttachedWithinTheLimit)
{
    auto master = Connect("master");
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("HIST%1").arg(i);
        master->Execute(QStringLiteral("CREATE DATABASE %1").arg(name));
        auto s = Connect(name);
        // Two statements run as one batch with no separator between them. Table N holds the number
        // of its catalog, so a wrong catalog would show up in the sum below.
        s->Execute(QStringLiteral("CREATE TABLE dbo.T (N INTEGER DEFAULT 0) INSERT INTO T VALUES (%1)").arg(i));
    }
    auto s = Connect("HIST1");
    // twelve catalogs, one at a time: the least recently used is detached
    int sum = 0;
    // The second round returns to catalogs that had to be detached during the first, which proves
    // that they can be attached again.
    for (int round = 0; round < 2; ++round)
        for (int i = 2; i <= 12; ++i)
            sum += s->Execute(QStringLiteral("SELECT N FROM HIST%1.dbo.T").arg(i)).Rows.at(0).at(0).AsInteger();
    // The numbers 2 to 12 add up to 77, and two rounds make 154.
    EXPECT_EQ(sum, 2 * 77);
    QStringList parts;
    for (int i = 2; i <= 12; ++i)
        parts << QStringLiteral("SELECT N FROM HIST%1.dbo.T").arg(i);
    // One UNION over eleven catalogs needs them attached together, so detaching an old one cannot
    // help and the statement must fail with a readable message.
    const QString message = ErrorOf([&] { s->Execute(parts.join(" UNION ALL ")); });
    EXPECT_NE(message.indexOf("más bases de datos"), -1) << message.toStdString();
}

// Opening a catalog must never create it, although SQLite by default creates a missing file when
// it opens one.
TEST_F(SqliteFolder, MissingCatalogFailsAndCreatesNoFile)
{
    SqliteSession s;
    EXPECT_EQ(ErrorOf([&] { s.Open(ConnectionText("EMPRESA9")); }),
              "Cannot open database \"EMPRESA9\" requested by the login. The login failed.");
    EXPECT_FALSE(s.IsOpen());
    EXPECT_FALSE(CatalogFileExists("EMPRESA9"));
    // The wildcard also catches side files such as a journal or a -wal file that a failed open
    // might leave behind.
    EXPECT_TRUE(QDir(Folder()).entryList({"EMPRESA9*"}).isEmpty());
    // names that are not identifiers never reach the file system
    for (const char* bad : {"../x", "a/b", "..", "a.b", "x y", "a*", "main"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(ErrorOf([&] { s.Open(ConnectionText(QString::fromUtf8(bad))); }).indexOf("no es válido"), -1);
        auto master = Connect("master");
        // The brackets turn the text into one quoted name, so characters such as '/' and '.' do
        // not split it and the name itself has to be refused.
        EXPECT_FALSE(ErrorOf([&] { master->Execute(QStringLiteral("CREATE DATABASE [%1]").arg(QString::fromUtf8(bad))); })
                         .isEmpty());
    }
    const QStringList expected = {".sesiones.sqlite", ".sesiones.sqlite-shm", ".sesiones.sqlite-wal"};
    // Hidden is needed because the registry's names start with a dot. The exact list also shows
    // that the master sessions opened in the loop left no file of their own.
    EXPECT_EQ(QDir(Folder()).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden), expected);
    // only CREATE DATABASE creates the file; names compare without case
    CreateDatabase("EMPRESA9");
    EXPECT_TRUE(CatalogFileExists("EMPRESA9"));
    s.Open(ConnectionText("empresa9"));
    // The session reports the name as it was created, not the lower-case spelling used to open it.
    EXPECT_EQ(s.Catalog(), "EMPRESA9");
    auto master = Connect("master");
    // The clash is found without regard to case, but the message repeats the spelling the caller
    // typed.
    EXPECT_EQ(ErrorOf([&] { master->Execute("CREATE DATABASE Empresa9"); }),
              "La base de datos 'Empresa9' ya existe. Elija otro nombre de base de datos.");
    // in use: not dropped
    EXPECT_NE(ErrorOf([&] { master->Execute("DROP DATABASE EMPRESA9"); }).indexOf("en uso"), -1);
    // s is the session that held the catalog, so the same DROP that failed above succeeds once it
    // is closed.
    s.Close();
    master->Execute("DROP DATABASE EMPRESA9");
    EXPECT_FALSE(CatalogFileExists("EMPRESA9"));
    EXPECT_EQ(ErrorOf([&] { SqliteSession t; t.Open("Provider=SQLOLEDB.1;Data Source=SRV;Initial Catalog=X"); })
                  .indexOf("SQLite") >= 0,
              true);
    // The data source is a folder that must already exist; it is not created on demand.
    EXPECT_NE(ErrorOf([&] { SqliteSession t; t.Open("Provider=SQLite;Data Source=/no/existe;Initial Catalog=X"); })
                  .indexOf("no existe"),
              -1);
}

TEST_F(SqliteFolder, BackupAndRestoreRoundTrip)
{
    CreateDatabase("EMPRESA1");
    CreateDatabase("EMPRESA2");
    {
        auto s = Connect("EMPRESA1");
        s->Execute("CREATE TABLE dbo.T (Codigo INTEGER DEFAULT 0, Texto VARCHAR(10) DEFAULT '' NULL, "
                   "CONSTRAINT T_Clave1 PRIMARY KEY (Codigo))");
        s->Execute("INSERT INTO T VALUES (1, 'uno'), (2, 'dos')");
    }
    auto msdb = Connect("msdb");
    // The apostrophe in the folder name makes the paths in BACKUP and RESTORE depend on correct
    // quoting.
    QDir(Folder()).mkdir("Copias d'Ana");
    const QString file = QDir(Folder()).filePath("Copias d'Ana/dbb_EMPRESA1_20240115103000.bak");
    QString quoted = file;
    // Inside an SQL literal a quote is written twice; the plain path in file is kept for the file
    // system check.
    quoted.replace("'", "''");
    msdb->Execute("BACKUP DATABASE EMPRESA1  TO DISK = '" + quoted + "'  WITH FORMAT");
    EXPECT_TRUE(QFile::exists(file));
    // The target now exists, and without FORMAT it must not be overwritten; the message names the
    // missing option.
    EXPECT_NE(ErrorOf([&] { msdb->Execute("BACKUP DATABASE EMPRESA1  TO DISK = '" + quoted + "'"); }).indexOf("FORMAT"),
              -1);
    {
        // Deleting a row makes the database differ from its backup, so the restore has something
        // visible to bring back. The block ends the session, which would otherwise block that
        // restore.
        auto s = Connect("EMPRESA1");
        s->Execute("DELETE FROM T WHERE Codigo = 1");
    }
    // the restore of the frame: existing files, the backup's files, then RESTORE
    const SqlResult files = msdb->Execute("SELECT * FROM sys.sysaltfiles WHERE dbid = DB_ID('EMPRESA1')");
    // Columns are looked up by name because the query is a SELECT *, whose column order the test
    // does not rely on.
    const int fileid = files.ColumnIndex("fileid"), filename = files.ColumnIndex("filename"), name = files.ColumnIndex("name");
    ASSERT_EQ(files.Rows.size(), 2u);
    QString dataFile, dataName, logFile;
    for (const SqlRow& r : files.Rows) {
        // File id 1 is the data file; the other of the two rows is the log.
        if (r[fileid].AsInteger() == 1) {
            dataFile = r[filename].AsString();
            dataName = r[name].AsString();
        } else {
            logFile = r[filename].AsString();
        }
    }
    EXPECT_EQ(dataName, "EMPRESA1");
    EXPECT_EQ(dataFile, QDir(Folder()).filePath("EMPRESA1.db"));
    const SqlResult list = msdb->Execute("RESTORE FILELISTONLY FROM DISK='" + quoted + "'");
    // The first field of the first line is the logical name of the data file, the name that MOVE
    // has to use later.
    EXPECT_EQ(RowsText(list).section('\n', 0, 0).section('|', 0, 0), "EMPRESA1");
    EXPECT_EQ(list.Rows[0][list.ColumnIndex("Type")].AsString(), "D");
    // No space separates the closing quote from WITH, and the statement must be accepted that way.
    msdb->Execute("RESTORE DATABASE EMPRESA1  FROM DISK = '" + quoted + "'WITH REPLACE ");
    {
        auto s = Connect("EMPRESA1");
        EXPECT_EQ(RowsText(s->Execute("SELECT Codigo, Texto FROM T ORDER BY Codigo")), "1|uno\n2|dos");
        // in use: no restore under a live connection
        EXPECT_NE(ErrorOf([&] { msdb->Execute("RESTORE DATABASE EMPRESA1  FROM DISK = '" + quoted + "'WITH REPLACE "); })
                      .indexOf("en uso"),
                  -1);
    }
    // a backup of another company: both MOVEs, then the logical names are renamed
    const SqlResult target = msdb->Execute("SELECT * FROM sys.sysaltfiles WHERE dbid = DB_ID('EMPRESA2')");
    QString t2data, t2log;
    for (const SqlRow& r : target.Rows)
        (r[fileid].AsInteger() == 1 ? t2data : t2log) = r[filename].AsString();
    QString restore = "RESTORE DATABASE EMPRESA2  FROM DISK = '" + quoted + "'WITH REPLACE \n";
    // MOVE pairs the logical names stored in the backup, still EMPRESA1's, with the physical files
    // of EMPRESA2, so the data lands in the target and not over the source.
    restore += ",  MOVE 'EMPRESA1' TO '" + t2data + "',  MOVE 'EMPRESA1_log' TO '" + t2log + "'";
    msdb->Execute(restore);
    msdb->Execute("ALTER DATABASE EMPRESA2 MODIFY FILE (NAME='EMPRESA1', NEWNAME='EMPRESA2') ");
    msdb->Execute("ALTER DATABASE EMPRESA2 MODIFY FILE (NAME='EMPRESA1_log', NEWNAME='EMPRESA2_log') ");
    EXPECT_EQ(RowsText(msdb->Execute("SELECT name FROM sys.sysaltfiles WHERE dbid = DB_ID('EMPRESA2') ORDER BY fileid")),
              "EMPRESA2\nEMPRESA2_log");
    {
        auto s = Connect("EMPRESA2");
        EXPECT_EQ(RowsText(s->Execute("SELECT COUNT(*) FROM T")), "2");
    }
    // restoring another database without REPLACE, or with empty MOVE targets, is refused
    EXPECT_FALSE(ErrorOf([&] { msdb->Execute("RESTORE DATABASE EMPRESA2 FROM DISK = '" + quoted + "'"); }).isEmpty());
    EXPECT_FALSE(ErrorOf([&] {
                     msdb->Execute("RESTORE DATABASE NUEVA FROM DISK = '" + quoted +
                                   "' WITH REPLACE, MOVE 'EMPRESA1' TO '', MOVE 'EMPRESA1_log' TO ''");
                 }).isEmpty());
    // The refused restore must not leave a half-made catalog behind.
    EXPECT_FALSE(CatalogFileExists("NUEVA"));
    EXPECT_NE(ErrorOf([&] { msdb->Execute("RESTORE DATABASE EMPRESA1 FROM DISK = 'noexiste.bak' WITH REPLACE"); })
                  .indexOf("noexiste.bak"),
              -1);
}

TEST_F(SqliteFolder, ProcessesShowTheLiveConnectionsOfTheFolder)
{
    CreateDatabase("GENERAL");
    CreateDatabase("EMPRESA1");
    // The program name carries the user after '|'. Two sessions belong to ADMIN and one to PEPE,
    // while the last lacks the prefix and must stay out of the lists.
    auto a = Connect("GENERAL", "QuorixERP_ZAVUVO|ADMIN");
    auto b = Connect("EMPRESA1", "QuorixERP_ZAVUVO|ADMIN");
    auto c = Connect("EMPRESA1", "QuorixERP_ZAVUVO|PEPE");
    auto d = Connect("EMPRESA1", "OtraCosa");
    // The user is cut out by length: 'QuorixERP_ZAVUVO|ADMIN' has 22 characters with '|' at 17, so
    // RIGHT takes the last 5, ADMIN. DISTINCT then merges ADMIN's two sessions.
    const QString users =
        "SELECT DISTINCT RIGHT(RTRIM(P.program_name),LEN(P.program_name)-CHARINDEX('|', P.program_name))    FROM "
        "master.dbo.sysprocesses P  JOIN master.dbo.sysdatabases D     ON D.dbid = P.dbid   WHERE P.program_name "
        "LIKE 'QuorixERP_%'    AND RIGHT(RTRIM(P.program_name),LEN(P.program_name)-CHARINDEX('|', "
        "P.program_name)) <> ''    AND (D.name = 'GENERAL'         OR D.name LIKE 'EMPRESA%')  ORDER BY 1";
    EXPECT_EQ(RowsText(a->Execute(users)), "ADMIN\nPEPE");
    const QString sessions =
        "SELECT COUNT(DISTINCT P.hostprocess + RIGHT(RTRIM(P.program_name),LEN(P.program_name)-CHARINDEX('|', "
        "P.program_name)))    FROM master.dbo.sysprocesses P  JOIN master.dbo.sysdatabases D     ON D.dbid = "
        "P.dbid   WHERE P.program_name LIKE 'QuorixERP_%'";
    // The three matching sessions run in one process, so process id plus user gives two distinct
    // values.
    EXPECT_EQ(RowsText(a->Execute(sessions)), "2");
    EXPECT_EQ(RowsText(a->Execute("SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE spid = @@SPID")), "1");
    EXPECT_EQ(RowsText(a->Execute("SELECT hostprocess FROM master.dbo.sysprocesses WHERE spid = @@SPID")),
              QString::number(getpid()));
    c->Close();
    EXPECT_EQ(RowsText(a->Execute(users)), "ADMIN");
    // entries left by a process that has ended are dropped; a live one stays
    {
        // Reads a process's start time on Linux. The process name may hold spaces or parentheses,
        // so counting begins after the last ')'. The first piece there is field 3, which makes
        // index 19 field 22, the start time in clock ticks.
        auto startTicks = [](qint64 pid) {
            QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
            f.open(QIODevice::ReadOnly);
            const QByteArray st = f.readAll();
            return st.mid(st.lastIndexOf(')') + 2).split(' ').value(19).toLongLong();
        };
        sqlite3* reg = nullptr;
        // A raw SQLite handle writes straight into the registry, which allows entries that no
        // session of this test made.
        ASSERT_EQ(sqlite3_open(QDir(Folder()).filePath(".sesiones.sqlite").toUtf8().constData(), &reg), SQLITE_OK);
        const QString host = QSysInfo::machineHostName();
        const QString insert = "INSERT INTO sesiones (pid, arranque, hostname, program_name, dbname) VALUES (%1, %2, "
                               "'%3', 'QuorixERP_OTRO|%4', 'EMPRESA1')";
        // The parent process is running and its true start time is stored, so this entry counts as
        // live.
        sqlite3_exec(reg, insert.arg(getppid()).arg(startTicks(getppid())).arg(host, "VIVO").toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        // This pid is running as well, but the start time is off by one tick, as when a pid has
        // been reused by a later process. The pid alone therefore must not keep an entry alive.
        sqlite3_exec(reg, insert.arg(getpid()).arg(startTicks(getpid()) + 1).arg(host, "MUERTO").toUtf8().constData(),
                     nullptr, nullptr, nullptr);
        sqlite3_close(reg);
    }
    EXPECT_EQ(RowsText(a->Execute(users)), "ADMIN\nVIVO");
    // USE moves the connection to the other catalog in the list
    b->Execute("USE GENERAL");
    EXPECT_EQ(RowsText(a->Execute("SELECT D.name FROM master.dbo.sysprocesses P JOIN master.dbo.sysdatabases D ON "
                                  "D.dbid = P.dbid WHERE P.spid = " + QString::number(b->Spid()))),
              "GENERAL");
}
