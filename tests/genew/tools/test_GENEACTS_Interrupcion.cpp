// The structure update interrupted at every write: a file layer under the
// engine fails the n-th write (the run goes on) or, in a child process, ends
// the process there. Afterwards every database passes its integrity check
// and each table holds either its old structure and rows or its new
// structure with the same rows.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/tools/GENEACTS.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqlCollation.h"
#include "platform/db/sqlite/SqliteDbSession.h"

#include "support/CapaEscrituras.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace capa_escrituras;

// --- the fixture: three tables of a few rows in two company databases ---

const char* const kEstructura =
    "ARTICULO/D/|20240101\r\n"
    "ARTICULO/C/1/Id/ftAutoInc/0/*\r\n"
    "ARTICULO/C/2/Codigo/ftString/10/\r\n"
    "ARTICULO/C/3/Denominacion/ftString/40/\r\n"
    "ARTICULO/I/1/<Primary>/Id\r\n"
    "ARTICULO/I/2/Clave2/Codigo\r\n"
    "CLIENTE/D/|20240101\r\n"
    "CLIENTE/C/1/Codigo/ftInteger/0/*\r\n"
    "CLIENTE/C/2/Nombre/ftString/60/\r\n"
    "CLIENTE/I/1/<Primary>/Codigo\r\n"
    "IDIOMA/D/|20240101\r\n"
    "IDIOMA/C/1/Codigo/ftString/3/*\r\n"
    "IDIOMA/C/2/Nombre/ftString/30/\r\n"
    "IDIOMA/I/1/<Primary>/Codigo\r\n";

// The folder is the data source, and each catalog is a file in it, such as EMP1.db, which
// ComprobarBasesDatos later opens directly.
QString Texto(const QString& carpeta, const char* catalogo)
{
    return QStringLiteral("Provider=SQLite;User ID=sa;Password=;Initial Catalog=%1;Data Source=%2")
        .arg(QLatin1String(catalogo), carpeta);
}

// Builds the old structure, which differs from the script in a way of its own for each table.
// ARTICULO has Descripcion where the script has Denominacion, and lacks the Clave2 index; CLIENTE
// has a shorter Nombre and an extra column, Baja; IDIOMA differs only in the length of Nombre.
void CrearBasesDatos(const QString& carpeta)
{
    TADOConnection c;
    c.SetConnectionString(Texto(carpeta, "master"));
    c.Open();
    for (const char* bd : {"GENERAL", "EMP1", "EMP2"})
        c.Execute(QStringLiteral("CREATE DATABASE ") + QLatin1String(bd));
    for (const char* bd : {"EMP1", "EMP2"}) {
        const QString use = QStringLiteral("USE ") + QLatin1String(bd) + QStringLiteral("; ");
        c.Execute(use + "CREATE TABLE ARTICULO (Id INTEGER IDENTITY(1,1) NOT NULL, Codigo VARCHAR(10), "
                        "Descripcion VARCHAR(40), CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Id)) "
                        "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Alfa') "
                        "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B', 'Beta') "
                        "INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('C', 'Gamma')");
        c.Execute(use + "CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL, Nombre VARCHAR(20), Baja INTEGER, "
                        "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo)) "
                        "INSERT INTO CLIENTE VALUES (1, 'Ana', 0) INSERT INTO CLIENTE VALUES (2, 'Luis', 1)");
        // The accented letters would show any damage to the text encoding while rows are copied.
        c.Execute(use + "CREATE TABLE IDIOMA (Codigo VARCHAR(3) NOT NULL, Nombre VARCHAR(10), "
                        "CONSTRAINT IDIOMA_Clave1 PRIMARY KEY (Codigo)) "
                        "INSERT INTO IDIOMA VALUES ('ES', 'Español') INSERT INTO IDIOMA VALUES ('EN', 'Inglés')");
    }
}

// One complete run on a connection of its own, used alike for the count, the failing writes and
// the child process. Errors collected by the engine are not looked at, since a run with a failed
// write is expected to have some; the databases are judged afterwards.
void EjecutarActualizacion(const QString& carpeta)
{
    TADOConnection c;
    c.SetConnectionString(Texto(carpeta, "GENERAL"));
    c.Open();
    TfGENEACTS acts;
    acts.Conexion = &c;
    acts.BaseDatosGeneral = QStringLiteral("GENERAL");
    acts.ArchivoCfg = QString::fromUtf8(kEstructura);
    // Pairs the old column with the new one, so that the rows of Descripcion are carried into
    // Denominacion.
    acts.ListaMapeado = {QStringLiteral("ARTICULO=Descripcion,Denominacion")};
    acts.TablasSeleccionadas = {"ARTICULO", "CLIENTE", "IDIOMA"};
    // Both companies are updated in one run, so an interruption can fall while one database is
    // already finished and the other is not yet touched.
    for (const char* bd : {"EMP1", "EMP2"})
        acts.EjecutarActualizacionTablas(QLatin1String(bd));
}

// Rows of a query on the file itself, "|" between fields; an error as text.
QString Consulta(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    // The error text can match no expected value, so a query that cannot be prepared fails the
    // comparison and shows why.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return QStringLiteral("ERROR ") + QString::fromUtf8(sqlite3_errmsg(db));
    QStringList filas;
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList campos;
        // For an SQL NULL the column text is a null pointer, which fromUtf8 turns into an empty
        // field.
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            campos << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        filas << campos.join(u'|');
    }
    // The statement must be released before the database is closed, because sqlite3_close refuses
    // while one is still open.
    sqlite3_finalize(st);
    return filas.join(u'\n');
}

// One acceptable state of a table. The query belongs to the state because a column may have
// another name before and after.
struct Estado {
    const char* columnas; // the table's columns, in order
    const char* filas;    // the copied columns' rows
    const char* consulta;
};

// Each table either as it was or as it is to be, with the same rows.
void ComprobarBasesDatos(const QString& carpeta, const QString& caso)
{
    struct Tabla {
        const char* nombre;
        Estado antes, despues;
    };
    // Only columns present in both states are compared, so Baja is left out for CLIENTE. IDIOMA
    // has the same column names in both, so its check rests on the rows. The queries sort by
    // Codigo, which puts EN before ES although ES was inserted first.
    const Tabla tablas[] = {
        {"ARTICULO",
         {"Id,Codigo,Descripcion", "A|Alfa\nB|Beta\nC|Gamma", "SELECT Codigo, Descripcion FROM ARTICULO ORDER BY Codigo"},
         {"Id,Codigo,Denominacion", "A|Alfa\nB|Beta\nC|Gamma",
          "SELECT Codigo, Denominacion FROM ARTICULO ORDER BY Codigo"}},
        {"CLIENTE",
         {"Codigo,Nombre,Baja", "1|Ana\n2|Luis", "SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo"},
         {"Codigo,Nombre", "1|Ana\n2|Luis", "SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo"}},
        {"IDIOMA",
         {"Codigo,Nombre", "EN|Inglés\nES|Español", "SELECT Codigo, Nombre FROM IDIOMA ORDER BY Codigo"},
         {"Codigo,Nombre", "EN|Inglés\nES|Español", "SELECT Codigo, Nombre FROM IDIOMA ORDER BY Codigo"}},
    };
    for (const char* bd : {"EMP1", "EMP2"}) {
        SCOPED_TRACE(caso.toStdString() + " " + bd);
        sqlite3* db = nullptr;
        const QByteArray ruta = QDir(carpeta).filePath(QLatin1String(bd) + QStringLiteral(".db")).toUtf8();
        // SQLite's own "unix" file layer is named so that the check does not depend on which layer
        // is the default. The file is opened for writing because a journal left by an ended
        // process has to be rolled back before the data can be read.
        ASSERT_EQ(sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
        RegisterCollations(db); // the engine's orderings, which its indexes follow
        EXPECT_EQ(Consulta(db, "PRAGMA integrity_check"), "ok");
        // No working table with a TEMP name may remain, whichever state the real tables are in.
        EXPECT_EQ(Consulta(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name LIKE 'TEMP%'"), "0");
        for (const Tabla& t : tablas) {
            // Gives the column names joined by commas, for example Id,Codigo,Descripcion. A table
            // that does not exist gives an empty text, which matches neither state. The temporary
            // byte array lives until the whole expression ends, so the pointer stays valid during
            // the query.
            const QString columnas =
                Consulta(db, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1')")
                                 .arg(QLatin1String(t.nombre))
                                 .toUtf8()
                                 .constData());
            const Estado* e = columnas == QLatin1String(t.antes.columnas) ? &t.antes
                              : columnas == QLatin1String(t.despues.columnas) ? &t.despues
                                                                               : nullptr;
            // A mixture of old and new columns or a missing table ends here, before e is used.
            ASSERT_NE(e, nullptr) << t.nombre << ": " << columnas.toStdString();
            EXPECT_EQ(Consulta(db, e->consulta), QString::fromUtf8(e->filas)) << t.nombre;
        }
        sqlite3_close(db);
    }
}

// Takes the files of the folder itself, not subfolders. QFile::copy does not overwrite, so the
// destination has to be a fresh folder.
void CopiarCarpeta(const QString& origen, const QString& destino)
{
    for (const QString& archivo : QDir(origen).entryList(QDir::Files))
        QFile::copy(QDir(origen).filePath(archivo), QDir(destino).filePath(archivo));
}

// Builds the old databases once per test in plantilla, and every run works on a copy, so each
// interruption starts from the same state. The layer is steered through shared variables:
// escrituras counts the writes, limite names the one to interrupt, with 0 for none, and terminar
// chooses between failing it and ending the process.
class Interrupcion : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The layer is installed before the provider is registered and before any test opens a
        // database.
        InstalarCapa();
        RegisterSqliteProvider();
    }
    void SetUp() override
    {
        servicioAnterior = ServicioMensaje;
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = QStringLiteral("GENERAL");
        ServicioMensaje = [](const QString&, const QString&, const QString&, QString& r) { r.clear(); };
        ASSERT_TRUE(plantilla.isValid());
        CrearBasesDatos(plantilla.path());
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        AliasBaseDatosGeneral = aliasAnterior;
        // Creating the databases for the next test also writes, and must not meet a limit left by
        // this one.
        limite = 0;
    }
    // The writes of a whole run.
    long Escrituras()
    {
        QTemporaryDir d;
        CopiarCarpeta(plantilla.path(), d.path());
        limite = 0;
        // Set to zero just before the run, so that the total covers the update alone. The check
        // that follows also proves that an uninterrupted run passes, without which the sweeps
        // would mean little.
        escrituras = 0;
        EjecutarActualizacion(d.path());
        ComprobarBasesDatos(d.path(), QStringLiteral("completa"));
        return escrituras;
    }
    // Every n up to the cap, then every k-th.
    static QList<long> Barrido(long total, long tope, long paso)
    {
        QList<long> n;
        // With a total of 60, a cap of 40 and a step of 7 this gives 1 to 40, then 47 and 54. A
        // total of 0 gives an empty list.
        for (long i = 1; i <= total; i += i < tope ? 1 : paso)
            n << i;
        return n;
    }
    QTemporaryDir plantilla;
    TServicioMensaje servicioAnterior = nullptr;
    QString aliasAnterior;
};

TEST_F(Interrupcion, AFailedWriteLosesNothing)
{
    const long total = Escrituras();
    // With no writes counted the loop would be empty and the test would pass without trying
    // anything.
    ASSERT_GT(total, 0);
    for (long n : Barrido(total, 40, 7)) {
        QTemporaryDir d;
        CopiarCarpeta(plantilla.path(), d.path());
        // Counter and limit are set after the copy and right before the run, so n means the n-th
        // write of the update, as in the count above.
        escrituras = 0;
        limite = n;
        terminar = false;
        EjecutarActualizacion(d.path());
        limite = 0;
        ComprobarBasesDatos(d.path(), QStringLiteral("falla la escritura %1 de %2").arg(n).arg(total));
        // An ASSERT that fails inside the check leaves only that function, so the sweep is stopped
        // here at the first n that breaks a database.
        if (HasFatalFailure())
            return;
    }
}

TEST_F(Interrupcion, AProcessEndedAtAWriteLosesNothing)
{
    const long total = Escrituras();
    ASSERT_GT(total, 0);
    // Fewer points than in the test above, since each one starts a new process.
    for (long n : Barrido(total, 20, 13)) {
        QTemporaryDir d;
        CopiarCarpeta(plantilla.path(), d.path());
        QProcess hijo;
        // Starts from the parent's environment, so the child keeps the settings it needs to run,
        // and adds the folder and the write number.
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("ACTS_CARPETA"), d.path());
        entorno.insert(QStringLiteral("ACTS_LIMITE"), QString::number(n));
        hijo.setProcessEnvironment(entorno);
        // The child is this same program, limited to the Hijo test.
        hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Interrupcion.Hijo")});
        ASSERT_TRUE(hijo.waitForFinished(60000));
        // This exit code tells that the child was ended at the chosen write. Any other means that
        // it finished or failed in another way, and the interruption was not tried.
        EXPECT_EQ(hijo.exitCode(), kTerminado) << "the child did not reach write " << n;
        ComprobarBasesDatos(d.path(), QStringLiteral("termina en la escritura %1 de %2").arg(n).arg(total));
        if (HasFatalFailure())
            return;
    }
}

// The child of the test above; it does nothing when run on its own.
TEST_F(Interrupcion, Hijo)
{
    // The variable is set only by the parent test, so its absence marks an ordinary run.
    const QString carpeta = qEnvironmentVariable("ACTS_CARPETA");
    if (carpeta.isEmpty())
        GTEST_SKIP();
    // The child's own SetUp has already created databases and written to them. Starting again from
    // zero here makes n count the same writes as in the parent.
    escrituras = 0;
    limite = qEnvironmentVariableIntValue("ACTS_LIMITE");
    terminar = true;
    EjecutarActualizacion(carpeta);
}

} // namespace
