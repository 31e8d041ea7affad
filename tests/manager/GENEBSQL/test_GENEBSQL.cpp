// The backup form and the status-task form on the embedded engine: the
// agent's statements, the scheduled task through a fake crontab, the
// runner's file, the settings, the backup list and the restore, also when a
// write fails halfway.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "manager/GENEBSQL.h"
#include "manager/GENETVNE.h"
#include "platform/db/odbc/OdbcDbSession.h"
#include "platform/db/sqlite/SqlCollation.h"
#include "platform/os/Sistema.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"

#include "support/CapaEscrituras.h"
#include "tests/platform/db/odbc/FakeTdsServer.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QThread>
#include <deque>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Screenshots of the forms go beside the test programs, for review.
QString Captura(const QString& Nombre)
{
    // The folder is derived from where the test program sits, not from the working directory, and
    // is created here because saving an image does not create missing folders.
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artifacts/manager");
    QDir().mkpath(carpeta);
    return QDir(carpeta).absoluteFilePath(Nombre);
}

// Takes the place of the program's message boxes. Each message is logged in textos as type, colon
// and text, and questions are answered from guion. The members are static so that the plain
// function given to ServicioMensaje can reach them, which means they outlive a test and SetUp has
// to clear them.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        // Only types "C" and "P" receive an answer; for any other type Respuesta is left as it
        // came. Each scripted answer is used up by one question, and once guion is empty the
        // question gets its own default value.
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? ValorDefecto : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// A file that is missing or can't be opened reads as an empty string, so a check that the settings
// do not contain something also holds when no settings file was written.
QString LeerArchivo(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void EscribirArchivo(const QString& ruta, const QByteArray& datos, bool ejecutable = false)
{
    // A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(datos);
    f.close();
    // Permissions are set only when asked for and are not taken away otherwise. Truncating an
    // existing executable keeps its mode, so a test that needs a non-executable file removes the
    // old one first.
    if (ejecutable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Base fixture for the backup form. It points the program's globals at a temporary folder, swaps
// the message service and puts a fake crontab first in PATH, so a test can drive the real form and
// then inspect the files it left.
class Copias : public EntornoEstructura {
protected:
    void SetUp() override
    {
        EntornoEstructura::SetUp();
        // The globals are saved after the base has set itself up, so TearDown gives back the
        // values the base left. The order of this list matters: TearDown restores them by
        // position.
        anteriores = {ArchivoINI, DirectorioEjecutable, CodigoUsuarioSQL, ClaveUsuarioSQL};
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        Respuestas::textos.clear();
        Respuestas::guion.clear();
        // A settings file of the test's own, which does not exist until something writes it, so
        // the form starts from its defaults.
        ArchivoINI = carpeta.filePath("ZAVUVO.INI");
        // The program's folder, with blanks, a quote and "%" in its name.
        bin = carpeta.filePath("Programas d'Ana 100%");
        ASSERT_TRUE(QDir().mkpath(bin));
        DirectorioEjecutable = bin + u'/';
        // A known password, so that the scheduled task's test can look for it in the runner's file
        // both scrambled and in clear.
        CodigoUsuarioSQL = "sa";
        ClaveUsuarioSQL = "ClaveSQL1";
        // The fake crontab keeps its table and logs its arguments.
        const QString cron = carpeta.filePath("cron");
        QDir().mkpath(cron);
        tabla = cron + "/tabla";
        registro = cron + "/registro";
        // With -l the script prints the table, or complains and exits with 1 when there is none,
        // and with "-" it replaces the table with its standard input. The table file therefore
        // exists only after something has been installed, which the tests use to prove that
        // nothing was scheduled.
        EscribirArchivo(cron + "/crontab",
                        "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$CRON_FALSO_REGISTRO\"\n"
                        "case \"$1\" in\n"
                        "  -l) [ -f \"$CRON_FALSO_TABLA\" ] || { echo \"no crontab for x\" >&2; exit 1; }\n"
                        "      cat \"$CRON_FALSO_TABLA\" ;;\n"
                        "  -) cat > \"$CRON_FALSO_TABLA\" ;;\n"
                        "esac\n",
                        true);
        pathAnterior = qgetenv("PATH");
        // Put in front of the old PATH instead of replacing it: the fake is found before a real
        // crontab, while the script can still find cat.
        qputenv("PATH", cron.toUtf8() + ":" + pathAnterior);
        // The script is a separate process and learns where its files are from the environment it
        // inherits.
        qputenv("CRON_FALSO_TABLA", tabla.toUtf8());
        qputenv("CRON_FALSO_REGISTRO", registro.toUtf8());
        // Created last, because the form reads the settings while it is being built; the globals
        // above must already hold the test's values.
        form = new TfGENEBSQL(Application());
    }
    void TearDown() override
    {
        // The form goes first, while the test's PATH, message service and settings path are still
        // in force.
        delete form;
        qputenv("PATH", pathAnterior);
        ServicioMensaje = servicioAnterior;
        ArchivoINI = anteriores[0];
        DirectorioEjecutable = anteriores[1];
        CodigoUsuarioSQL = anteriores[2];
        ClaveUsuarioSQL = anteriores[3];
        EntornoEstructura::TearDown();
    }
    void ElegirTarea(const QString& usuario, const QString& clave)
    {
        form->TareaProgramadaWindows->setChecked(true);
        // In Qt setChecked does not emit clicked, so the handler that reacts to the choice is
        // called by hand.
        form->GestorTareaCopiaClick(form);
        form->edUsuarioWindows->SetText(usuario);
        form->edPasswordWindows->SetText(clave);
    }
    QString Runner() const { return bin + "/QXBACKUP"; }
    QString Ini() const { return LeerArchivo(ArchivoINI); }
    // Reads the session number through the given connection, so that a test can compare it before
    // and after an action and notice that the connection was replaced.
    static int Spid(TADOConnection* c)
    {
        TADOQuery q;
        q.SetConnection(c);
        q.SQL().SetText("SELECT @@SPID");
        q.Open();
        return q.Fields(0)->AsInteger();
    }

    TfGENEBSQL* form = nullptr;
    QStringList anteriores;
    TServicioMensaje servicioAnterior = nullptr;
    QByteArray pathAnterior;
    QString bin, tabla, registro;
};

// Start of every failure message when creating the backup task; the tests append the expected
// reason to it.
const QString kFallo = "A: ¡No ha sido posible crear la tarea de copia de seguridad!. Motivo: ";

TEST(SentenciasAgente, EachWeekdaysJobAsTheServerTakesIt)
{
    // The second name carries a quote and a closing bracket, the characters that need escaping
    // inside a string and inside a bracketed name. It sits in the middle so that the first and
    // last steps keep their plain form.
    const QStringList bases = {"GENERAL", "Em'p]1", "EMPRESA2"};
    const QStringList lunes = TfGENEBSQL::SentenciasAgenteSQL(1, bases, "/srv/copias/", "1:30");
    // Escaping is applied level by level. Em'p]1 becomes Em''p]1 in the step name. In the command
    // the bracket is doubled first, [Em'p]]1], and then the quote, because the whole command is
    // itself a string. The file name is a string within that string, so its quote is doubled twice
    // and appears as four. Every step but the last has success action 3, go on to the next step;
    // the last has 1, finish with success.
    const QStringList esperadas = {
        "USE msdb EXEC sp_delete_job @job_name = 'BackupKVOLunes'",
        "USE msdb EXEC sp_add_job @job_name = 'BackupKVOLunes', @enabled = 1, @description = 'BackupKVOLunes', "
        "@notify_level_eventlog = 2, @notify_level_email = 2, @notify_level_netsend = 2, @notify_level_page = 2",
        "USE msdb EXEC sp_add_jobstep @job_name = 'BackupKVOLunes', @step_name = 'Backup BD GENERAL Lunes', "
        "@subsystem = 'TSQL', @command = 'BACKUP DATABASE [GENERAL] TO DISK = ''/srv/copias/GENERAL_db_Lunes.bak'' "
        "WITH FORMAT', @on_success_action = 3, @retry_attempts = 5, @retry_interval = 5",
        "USE msdb EXEC sp_add_jobstep @job_name = 'BackupKVOLunes', @step_name = 'Backup BD Em''p]1 Lunes', "
        "@subsystem = 'TSQL', @command = 'BACKUP DATABASE [Em''p]]1] TO DISK = ''/srv/copias/Em''''p]1_db_Lunes.bak'' "
        "WITH FORMAT', @on_success_action = 3, @retry_attempts = 5, @retry_interval = 5",
        "USE msdb EXEC sp_add_jobstep @job_name = 'BackupKVOLunes', @step_name = 'Backup BD EMPRESA2 Lunes', "
        "@subsystem = 'TSQL', @command = 'BACKUP DATABASE [EMPRESA2] TO DISK = ''/srv/copias/EMPRESA2_db_Lunes.bak'' "
        "WITH FORMAT', @on_success_action = 1, @retry_attempts = 5, @retry_interval = 5",
        "USE msdb EXEC sp_add_jobserver @job_name = 'BackupKVOLunes', @server_name = N'(local)'",
        "USE msdb EXEC sp_add_jobschedule @job_name = 'BackupKVOLunes', @name = 'Copia de Seguridad MORVALDEN "
        "Programada Lunes', @freq_type = 8, @freq_interval = 2, @freq_subday_type = 1, @freq_recurrence_factor = 1, "
        "@active_start_time = 013000",
    };
    EXPECT_EQ(lunes, esperadas);

    // The weekly schedule takes a bit for each day, with Sunday as 1, so day number d gives 2 to
    // the power d: 1 gives 2 for Monday and 5 gives 32 for Friday. The hours cover one and two
    // digits and a missing seconds part: "0:05" must come out as 000500.
    const struct {
        int dia;
        const char* nombre;
        const char* bit;
        const char* hora;
        const char* inicio;
    } dias[] = {{1, "Lunes", "2", "01:00:00", "010000"},  {2, "Martes", "4", "23:59:59", "235959"},
                {3, "Miercoles", "8", "0:05", "000500"},  {4, "Jueves", "16", "12:00", "120000"},
                {5, "Viernes", "32", "1:30", "013000"}};
    for (const auto& d : dias) {
        SCOPED_TRACE(d.nombre);
        // With a single database the list has five statements: delete, job, one step, server and
        // schedule. That one step is both first and last, so it must carry success action 1. The
        // folder is given without a final slash here and with one above; both must yield a single
        // slash before the file name.
        const QStringList s = TfGENEBSQL::SentenciasAgenteSQL(d.dia, {"A"}, "/c", d.hora);
        ASSERT_EQ(s.size(), 5);
        EXPECT_TRUE(s[0].endsWith(QString("'BackupKVO") + d.nombre + "'"));
        EXPECT_TRUE(s[2].contains(QString("/c/A_db_") + d.nombre + ".bak")) << s[2].toStdString();
        EXPECT_TRUE(s[2].contains("@on_success_action = 1,"));
        EXPECT_TRUE(s[4].contains(QString("@freq_interval = ") + d.bit + ",")) << s[4].toStdString();
        EXPECT_TRUE(s[4].endsWith(QString("@active_start_time = ") + d.inicio)) << s[4].toStdString();
    }
}

// On a server: five jobs, the missing job's delete shrugged off, the
// settings written after the last; a refused step stops the rest.
TEST_F(Copias, TheAgentJobsReachTheServerInOrder)
{
    RegisterOdbcProviders();
    // These globals decide which server the form talks to; they are kept so that each case can put
    // them back.
    const QString servidorAnt = NombreServidorSQL, proveedorAnt = ProviderMSSQL;
    // With two databases each day takes six statements: delete, job, two steps, server and
    // schedule, so a full run is 5 * 6 = 30. When Tuesday's first step is refused the count is
    // Monday's 6 plus Tuesday's delete, job and refused step, 6 + 3 = 9, as the refused statement
    // has also reached the server.
    const struct {
        const char* caso;
        const char* rechazada; // the statement the server refuses (its start)
        int enviadas;
        bool grabada;
    } casos[] = {
        {"todo bien", "", 5 * 6, true},
        {"sin trabajos previos", "USE msdb EXEC sp_delete_job", 5 * 6, true},
        {"paso rechazado el martes", "USE msdb EXEC sp_add_jobstep @job_name = 'BackupKVOMartes'", 6 + 3, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts without settings; otherwise those written by an earlier successful case
        // would still be there when the refused one checks that nothing was saved.
        QFile::remove(ArchivoINI);
        tds::Value spid;
        spid.integer = 60;
        const std::vector<tds::Column> entero = {{QString(), tds::Col::Int, false}};
        // The server's whole behaviour: a fixed session number for @@SPID, an error for the
        // statement the case refuses, and plain success for anything else.
        tds::Server servidor([&](const QString& sql) {
            if (sql == u"SELECT @@SPID")
                return tds::ColMetadata(entero) + tds::Row(entero, {spid}) + tds::Done(tds::DoneCount, 1);
            // The same error answers the refused delete and the refused step, yet only the first
            // may be passed over. What is tolerated thus depends on the statement, not just on the
            // error number.
            if (*c.rechazada && sql.startsWith(QString::fromUtf8(c.rechazada)))
                return tds::Error(14262, "The specified @job_name does not exist.") + tds::Done(tds::DoneError);
            return tds::Done(0);
        });
        ASSERT_GT(servidor.Port(), 0);
        // SQL Server's "host,port" notation, needed because the fake server's port is only known
        // once it is running.
        NombreServidorSQL = QString("127.0.0.1,%1").arg(servidor.Port());
        ProviderMSSQL = "SQLOLEDB.1";
        Respuestas::textos.clear();
        {
            // The form is built after the globals point at the fake server and is destroyed at the
            // end of this block, before they are restored and the batches are read.
            TfGENEBSQL agente(Application());
            // isVisibleTo asks whether the label would show if the form did; the form itself is
            // never shown here, so isVisible would be false in any case.
            EXPECT_FALSE(agente.lbSinAgente->isVisibleTo(&agente));
            agente.edBasesDatos->setPlainText("GENERAL\nEMPRESA1");
            agente.edHoraInicio->SetText("1:30");
            agente.edUbicacionArchivosCopia->SetText("D:/Copias");
            agente.pbEjecutar_CrearCopiaSeguridadClick(&agente);
        }
        // Restored before the checks that can leave the test early, so that a failure does not
        // leave later tests pointing at a stopped server.
        NombreServidorSQL = servidorAnt;
        ProviderMSSQL = proveedorAnt;
        QStringList enviadas;
        // Keeps the agent's statements only; the connection also sends others, such as the session
        // number query.
        for (const QString& sql : servidor.Batches())
            if (sql.startsWith("USE msdb"))
                enviadas << sql.trimmed();
        ASSERT_EQ(enviadas.size(), c.enviadas) << enviadas.join("\n").toStdString();
        // Monday is complete in every case, even when Tuesday is refused: jobs already created are
        // not withdrawn.
        EXPECT_EQ(enviadas.mid(0, 6), TfGENEBSQL::SentenciasAgenteSQL(1, {"GENERAL", "EMPRESA1"}, "D:/Copias", "1:30"));
        if (c.grabada) {
            // Four days of six statements come before it, so Friday's start at position 24.
            EXPECT_EQ(enviadas.mid(24, 6),
                      TfGENEBSQL::SentenciasAgenteSQL(5, {"GENERAL", "EMPRESA1"}, "D:/Copias", "1:30"));
            EXPECT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join("\n").toStdString();
            EXPECT_TRUE(Ini().contains("GestorTareaCopia=AgenteSQLServer"));
            // The settings file keeps one line per key, so the line breaks between databases are
            // stored as a middle dot.
            EXPECT_TRUE(Ini().contains("BasesDatos=GENERAL·EMPRESA1"));
        } else {
            ASSERT_EQ(Respuestas::textos.size(), 1);
            EXPECT_TRUE(Respuestas::textos[0].startsWith(kFallo)) << Respuestas::textos[0].toStdString();
            EXPECT_FALSE(Ini().contains("Backup MS SQL Server"));
        }
    }
}

TEST_F(Copias, TheEmbeddedEnginesRefusalOfTheAgentIsShownAndNothingIsWritten)
{
    EXPECT_TRUE(form->lbSinAgente->isVisibleTo(form));
    form->edBasesDatos->setPlainText("GENERAL\nEMPRESA1");
    form->edHoraInicio->SetText("1:30");
    form->pbEjecutar_CrearCopiaSeguridadClick(form);
    // The reason names sp_add_job although each day's list begins with sp_delete_job: the failure
    // of the delete is passed over here too, and the first statement that counts is the second
    // one.
    EXPECT_EQ(Respuestas::textos,
              QStringList({kFallo + "Construcción T-SQL no soportada por el motor de base de datos embebido: el "
                                    "procedimiento almacenado sp_add_job."}));
    EXPECT_FALSE(Ini().contains("Backup MS SQL Server"));
    // The button has to be usable again after a failure, so that the user can correct the data and
    // retry.
    EXPECT_TRUE(form->pbEjecutar_CrearCopiaSeguridad->isEnabled());
}

TEST_F(Copias, ValidationStopsBeforeAnythingIsCreated)
{
    // Each case has one thing wrong. A bad hour only warns, whichever scheduler is chosen; a blank
    // user or password asks, and the scripted "NO" must stop the work.
    const struct {
        const char* hora;
        bool tarea;
        const char* usuario;
        const char* clave;
        QStringList mensajes;
    } casos[] = {
        {"25:99", false, "", "", {"A: ¡La hora de Hora de Inicio de la copia es incorrecta! Repita por favor."}},
        {"1:30 h", true, "x\\y", "z", {"A: ¡La hora de Hora de Inicio de la copia es incorrecta! Repita por favor."}},
        {"01:00:00", true, "x\\y", "",
         {"C: Su Código de Usuario o Clave de Acceso de Windows están en blanco. ¿Desea continuar en cualquier caso?"}},
        {"01:00:00", true, "", "z",
         {"C: Su Código de Usuario o Clave de Acceso de Windows están en blanco. ¿Desea continuar en cualquier caso?"}},
    };
    // A usable runner is in place so that its absence can't be what stops these cases.
    EscribirArchivo(Runner(), "#!/bin/sh\n", true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.hora);
        Respuestas::textos.clear();
        // Assigned anew for each case: the cases with a bad hour ask nothing and leave their
        // answer unused.
        Respuestas::guion = {"NO"};
        if (c.tarea)
            ElegirTarea(c.usuario, c.clave);
        else
            form->AgenteSQLServer->setChecked(true);
        form->edHoraInicio->SetText(c.hora);
        form->pbEjecutar_CrearCopiaSeguridadClick(form);
        EXPECT_EQ(Respuestas::textos, c.mensajes);
    }
    // Checked once after all the cases, which is enough because nothing in the loop removes these
    // files.
    EXPECT_FALSE(QFile::exists(tabla));
    EXPECT_FALSE(QFile::exists(TfGENEBSQL::ArchivoConfiguracionCopias()));
    EXPECT_FALSE(Ini().contains("Backup MS SQL Server"));
}

TEST_F(Copias, TheScheduledTaskRunsTheRunnerWithItsPrivateFile)
{
    const QString salida = carpeta.filePath("argumentos");
    // This runner writes each argument it receives on a line of its own, so a path broken at a
    // blank would show up as several lines.
    EscribirArchivo(Runner(), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGUMENTOS_SALIDA\"\n", true);
    const QString clave = "Windows-Secreta-7";
    // The machine name before the backslash is free, but the user after it must be the one running
    // the program, or the task is refused.
    ElegirTarea("EQUIPO\\" + NombreUsuarioSistema(), clave);
    EXPECT_TRUE(form->edUsuarioWindows->isEnabled());
    form->edBasesDatos->setPlainText("GENERAL\nEMPRESA1\n");
    form->edHoraInicio->SetText("1:30");
    form->edUbicacionArchivosCopia->SetText("/srv/copias d'Ana");
    form->pbEjecutar_CrearCopiaSeguridadClick(form);
    // The second click must replace the first entry, not add another: the table is expected to
    // hold just a comment line and a command line.
    form->pbEjecutar_CrearCopiaSeguridadClick(form);
    ASSERT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join("\n").toStdString();

    // One entry, at its time, running the runner with its file.
    const QString cfg = TfGENEBSQL::ArchivoConfiguracionCopias();
    const QStringList lineas = LeerArchivo(tabla).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0], "# Tarea programada: Backup Quorix KVO");
    EXPECT_TRUE(lineas[1].startsWith("30 1 * * * ")) << lineas[1].toStdString();
    // Skips the schedule: "30 1 * * * " is 11 characters long, and the rest is the command. Cron
    // reads an unescaped "%" as a line break, which is why the one in the folder's name is stored
    // with a backslash.
    QString comando = lineas[1].mid(11);
    comando.replace("\\%", "%"); // as cron hands it to the shell
    QProcess sh;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("ARGUMENTOS_SALIDA", salida);
    sh.setProcessEnvironment(entorno);
    // A real shell takes the command apart, so the quoting of the blanks and the apostrophe in the
    // program's folder is put to the test and not merely compared as text.
    sh.start("/bin/sh", {"-c", comando});
    ASSERT_TRUE(sh.waitForFinished(10000));
    // Exactly one argument, the path of the runner's file, so neither statements nor passwords
    // appear on the command line.
    EXPECT_EQ(LeerArchivo(salida), cfg + "\n");

    // The runner's file: the connection with its password scrambled, one
    // backup per database; private.
    const QStringList config = LeerArchivo(cfg).split('\n', Qt::SkipEmptyParts);
    // One connection line and two backups: the line break at the end of the list of databases must
    // not produce a third, nameless one.
    ASSERT_EQ(config.size(), 3);
    EXPECT_TRUE(config[0].contains("Password=" + TfGENEINIC::EncriptarTextoKVO("ClaveSQL1") + ";"))
        << config[0].toStdString();
    EXPECT_FALSE(config[0].contains("ClaveSQL1"));
    EXPECT_TRUE(config[0].contains("Initial Catalog=msdb"));
    // The file name ends in the literal DiaSemana instead of a weekday, as this one entry runs
    // every day. The statement is written directly and not inside another string, so the
    // apostrophe in the folder is doubled once, unlike in the agent's commands.
    EXPECT_EQ(config[1], "BACKUP DATABASE [GENERAL] TO DISK = '/srv/copias d''Ana/GENERAL_db_DiaSemana.bak' WITH FORMAT");
    EXPECT_EQ(config[2],
              "BACKUP DATABASE [EMPRESA1] TO DISK = '/srv/copias d''Ana/EMPRESA1_db_DiaSemana.bak' WITH FORMAT");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(cfg).constData(), &st), 0);
    // The mask drops the file type bits. What remains must be read and write for the owner alone,
    // since the file holds the connection's data.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The settings, and the Windows password nowhere.
    EXPECT_TRUE(Ini().contains("GestorTareaCopia=TareaProgramadaWindows"));
    // The hour is saved as it was typed, not in the form the schedule uses.
    EXPECT_TRUE(Ini().contains("HoraInicio=1:30"));
    // Searches every file under the test's folder, hidden ones included: settings, cron table, log
    // of crontab's arguments and runner's file.
    QDirIterator todo(carpeta.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (todo.hasNext()) {
        const QString archivo = todo.next();
        EXPECT_FALSE(LeerArchivo(archivo).contains(clave)) << archivo.toStdString();
    }
}

TEST_F(Copias, ARefusedTaskWritesNothing)
{
    const QString propio = "EQUIPO\\" + NombreUsuarioSistema();
    // In each case the password is filled in and the hour is valid, so no question is asked and
    // the only message is the refusal with its reason.
    const struct {
        const char* caso;
        const char* runner; // null: none
        bool ejecutable;
        QString usuario;
        QString motivo;
    } casos[] = {
        {"sin runner", nullptr, false, propio, "El programa " + bin + "/QXBACKUP no existe o no es ejecutable."},
        {"no ejecutable", "#!/bin/sh\n", false, propio, "El programa " + bin + "/QXBACKUP no existe o no es ejecutable."},
        {"otro usuario", "#!/bin/sh\n", true, "EQUIPO\\otra_persona",
         "La tarea sólo puede programarse para el usuario que ejecuta el programa (" + NombreUsuarioSistema() +
             "), no para «otra_persona»."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Removed first so that no file, nor an execute permission, is left over from the previous
        // case.
        QFile::remove(Runner());
        if (c.runner)
            EscribirArchivo(Runner(), c.runner, c.ejecutable);
        Respuestas::textos.clear();
        ElegirTarea(c.usuario, "x");
        form->edHoraInicio->SetText("02:00");
        form->pbEjecutar_CrearCopiaSeguridadClick(form);
        EXPECT_EQ(Respuestas::textos, QStringList({kFallo + c.motivo}));
    }
    EXPECT_FALSE(QFile::exists(tabla));
    EXPECT_FALSE(QFile::exists(TfGENEBSQL::ArchivoConfiguracionCopias()));
    EXPECT_FALSE(Ini().contains("Backup MS SQL Server"));
}

TEST_F(Copias, SettingsRoundTripWithTheirLineSeparator)
{
    EXPECT_EQ(form->edBasesDatos->toPlainText(), "GENERAL"); // the default
    EXPECT_EQ(form->edHoraInicio->Text(), "01:00:00");
    EXPECT_TRUE(form->AgenteSQLServer->isChecked());
    // The blank lines at the end must not come back: the second form below shows three databases
    // and nothing after them.
    form->edBasesDatos->setPlainText("GENERAL\nEMPRESA1\nEMPRESA2\n\n");
    form->edHoraInicio->SetText("1:30");
    form->edUbicacionArchivosCopia->SetText("/srv/copias");
    form->TareaProgramadaWindows->setChecked(true);
    // Saves the settings without creating any task, so the test needs no scheduler.
    form->GrabarConfiguracionCopias();
    EXPECT_TRUE(Ini().contains("BasesDatos=GENERAL·EMPRESA1·EMPRESA2")) << Ini().toStdString();

    // A second form shares nothing with the first but the settings file, so whatever it shows has
    // been through that file.
    TfGENEBSQL otro(Application());
    EXPECT_EQ(otro.edBasesDatos->toPlainText(), "GENERAL\nEMPRESA1\nEMPRESA2");
    EXPECT_EQ(otro.edHoraInicio->Text(), "1:30");
    EXPECT_EQ(otro.edUbicacionArchivosCopia->Text(), "/srv/copias");
    EXPECT_TRUE(otro.TareaProgramadaWindows->isChecked());
    // The user field must already be enabled by the saved choice, with no click on the option.
    EXPECT_TRUE(otro.edUsuarioWindows->isEnabled());
    // The list of databases to restore is filled from the same setting, one row for each name.
    EXPECT_EQ(otro.edBasesDatosRestaurar->count(), 3);
    otro.show();
    EXPECT_TRUE(otro.grab().save(Captura("CopiasSeguridad.png")));

    // The status task's section, the same way.
    EXPECT_EQ(IniALineas(LineasAIni("1-Uno\n7-Siete\n")), "1-Uno\n7-Siete");
}

TEST_F(Copias, TheBackupListOfADatabaseShowsOnlyItsOwnFiles)
{
    const QString copias = carpeta.filePath("copias");
    QDir().mkpath(copias + "/EMP1_copias.antiguas");
    QDir().mkpath(copias + "/otras");
    // Names chosen to be near misses for EMP1. EMP10 shares its first characters and OTRA_EMP1
    // contains it further on; neither may appear. A folder whose own name begins with EMP1_ is
    // searched, while "otras" is not, even though it holds a file of the right name.
    for (const char* f : {"EMP1_db_Lunes.bak", "EMP10_db_Lunes.bak", "EMP1_db_Martes.bak",
                          "EMP1_copias.antiguas/EMP1_db_Jueves.bak", "EMP1_copias.antiguas/EMP10_db_Jueves.bak",
                          "EMP1_copias.antiguas/notas.txt", "otras/EMP1_db_Viernes.bak", "OTRA_EMP1_db_Lunes.bak"})
        EscribirArchivo(copias + "/" + f, "x");
    form->edBasesDatos->setPlainText("EMP1\nEMP10");
    form->edUbicacionArchivosCopia->SetText(copias);
    form->GrabarConfiguracionCopias();
    form->PageControl1->SetActivePage(form->PagRestaurar); // reads the settings again
    ASSERT_EQ(form->edBasesDatosRestaurar->count(), 2);
    form->edBasesDatosRestaurarClick(form); // none chosen: the first
    // The list is compared as a whole, so the order of the files counts as well as which ones they
    // are.
    QStringList lista;
    for (int i = 0; i < form->edCopiasSeguridad->count(); ++i)
        lista << form->edCopiasSeguridad->item(i)->text();
    // Its files, in its folder and in the folders its mask matches.
    EXPECT_EQ(lista, QStringList({copias + "/EMP1_copias.antiguas/EMP1_db_Jueves.bak", copias + "/EMP1_db_Lunes.bak",
                                  copias + "/EMP1_db_Martes.bak"}));
}

// Adds a company whose only row reads "original" in the backup and "cambiado" in the live
// database, so that reading this one value tells whether a restore took place.
class Restauracion : public Copias {
protected:
    void SetUp() override
    {
        Copias::SetUp();
        Ejecutar("EMPRESA1", "CREATE TABLE DATOS (Texto VARCHAR(20)) INSERT INTO DATOS VALUES ('original')");
        copias = carpeta.filePath("copias");
        QDir().mkpath(copias);
        // The backup is taken between the insert and the update; moved after the update it would
        // hold the same text as the database, and the tests could not tell them apart.
        Ejecutar("master", "BACKUP DATABASE [EMPRESA1] TO DISK = '" + copias + "/EMPRESA1_db_Lunes.bak' WITH FORMAT");
        Ejecutar("EMPRESA1", "UPDATE DATOS SET Texto = 'cambiado'");
        form->edBasesDatos->setPlainText("EMPRESA1");
        form->edUbicacionArchivosCopia->SetText(copias);
        form->GrabarConfiguracionCopias();
        // Opened after the settings are saved, because showing this page reads them again and
        // fills the list of databases.
        form->PageControl1->SetActivePage(form->PagRestaurar);
    }
    // Makes the two choices a restore needs. The click handler fills the list of copies for the
    // chosen database, so it has to run before a copy can be selected.
    void Elegir()
    {
        form->edBasesDatosRestaurar->setCurrentRow(0);
        form->edBasesDatosRestaurarClick(form);
        ASSERT_EQ(form->edCopiasSeguridad->count(), 1);
        form->edCopiasSeguridad->setCurrentRow(0);
    }
    QString copias;
};

TEST_F(Restauracion, NothingSelectedWarnsAndClosesNoConnection)
{
    // The session number is taken before anything is pressed; finding the same one afterwards
    // shows that the connection was not closed and opened again.
    const int spid = Spid(empresa);
    form->pbEjecutar_RestaurarCopiaSeguridadClick(form);
    EXPECT_EQ(Respuestas::textos,
              QStringList({"A: ¡Debe indicar la Base de Datos y la Copia de Seguridad correspondiente!"}));
    EXPECT_EQ(Spid(empresa), spid);
    // A database without a backup chosen, and "NO" to the question.
    form->edBasesDatosRestaurar->setCurrentRow(0);
    form->edBasesDatosRestaurarClick(form);
    // Cleared so that the next count covers only the attempt with a database but no copy.
    Respuestas::textos.clear();
    form->pbEjecutar_RestaurarCopiaSeguridadClick(form);
    EXPECT_EQ(Respuestas::textos.size(), 1);
    // Now both choices are made, so the form gets as far as its question, and it is the "NO" that
    // has to leave data and connection untouched.
    form->edCopiasSeguridad->setCurrentRow(0);
    Respuestas::guion = {"NO"};
    form->pbEjecutar_RestaurarCopiaSeguridadClick(form);
    EXPECT_EQ(Spid(empresa), spid);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Texto FROM DATOS"), QStringList({"cambiado"}));
}

TEST_F(Restauracion, ACompanyComesBackAndTheConnectionsAreAsBefore)
{
    general->Close(); // closed before: stays closed
    Elegir();
    Respuestas::guion = {"SI"};
    form->pbEjecutar_RestaurarCopiaSeguridadClick(form);
    EXPECT_EQ(Respuestas::textos,
              QStringList({"C: ¿Está seguro de querer iniciar la restauración de la copia indicada?"}));
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Texto FROM DATOS"), QStringList({"original"}));
    // The company's connection was open before the restore and must be open again after it, while
    // the general one, closed at the start, must not be opened.
    EXPECT_TRUE(empresa->Connected());
    EXPECT_FALSE(general->Connected());
    // Read through the program's own connection, to prove that it works after the restore and sees
    // the restored rows.
    TADOQuery q;
    q.SetConnection(empresa);
    q.SQL().SetText("SELECT Texto FROM DATOS");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), "original");
    EXPECT_TRUE(form->pbEjecutar_RestaurarCopiaSeguridad->isEnabled());
}

TEST_F(Restauracion, AnotherProcessUsingTheCompanyRefusesIt)
{
    // The two processes signal each other with files: the child creates "listo" once it holds the
    // company, and the parent creates "fin" to let it go.
    const QString listo = carpeta.filePath("listo"), fin = carpeta.filePath("fin");
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("RESTAURACION_CARPETA", carpeta.path());
    hijo.setProcessEnvironment(entorno);
    // The test program starts itself again, limited to the one test that plays the other process.
    hijo.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RestauracionHijo.UsaLaEmpresa"});
    // Waits up to 300 * 50 ms = 15 seconds for the child, which has to start up and open the
    // database.
    for (int i = 0; i < 300 && !QFile::exists(listo); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(listo));
    Elegir();
    Respuestas::guion = {"SI"};
    form->pbEjecutar_RestaurarCopiaSeguridadClick(form);
    // Written before the results are checked, so that a failed check does not leave the child
    // waiting.
    EscribirArchivo(fin, "x");
    hijo.waitForFinished(30000);
    // The question comes first and then the refusal, so the reason is in the second message.
    ASSERT_EQ(Respuestas::textos.size(), 2);
    EXPECT_EQ(Respuestas::textos[1], "A: ¡No ha sido posible restaurar la copia de seguridad!. Motivo: No se ha podido "
                                     "obtener acceso exclusivo porque la base de datos 'EMPRESA1' está en uso.");
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Texto FROM DATOS"), QStringList({"cambiado"}));
    // Both connections were open before the attempt, so both must be open after it, even though
    // the restore failed.
    EXPECT_TRUE(empresa->Connected());
    EXPECT_TRUE(general->Connected());
}

// The child of the test above: holds the company open until told to end.
TEST(RestauracionHijo, UsaLaEmpresa)
{
    // The variable is set only by the parent test. In an ordinary run of the whole program there
    // is nothing to hold open, and the test is skipped.
    const QString carpeta = qEnvironmentVariable("RESTAURACION_CARPETA");
    if (carpeta.isEmpty())
        GTEST_SKIP();
    // This test uses no fixture, so it registers the provider itself before connecting.
    RegisterSqliteProvider();
    TADOConnection c;
    c.SetConnectionString("Provider=SQLite;Initial Catalog=EMPRESA1;Data Source=" + carpeta);
    c.Open();
    // Really reads from the company before announcing that it is in use.
    c.Execute("SELECT COUNT(*) FROM DATOS");
    EscribirArchivo(carpeta + "/listo", "x");
    // Waits at most 600 * 50 ms = 30 seconds, so the child ends by itself even if the parent never
    // writes "fin".
    for (int i = 0; i < 600 && !QFile::exists(carpeta + "/fin"); ++i)
        QThread::msleep(50);
}

// --- The exchange platform's status task ---

TEST_F(Copias, TheStatusTaskListsEveryCompanyAndRunsTheStatusProgram)
{
    // The companies are inserted out of order and with codes of different lengths: 2, 7, 12 is the
    // order by number, whereas as text 12 would come first. The comma in the last name checks that
    // it does not split the saved list. They must exist before the form is built, as it lists them
    // on opening.
    Ejecutar("GENERAL", "CREATE TABLE EMPRESA (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40)) "
                        "INSERT INTO EMPRESA VALUES (7, 'Nombre') INSERT INTO EMPRESA VALUES (12, 'Otra, S.L.') "
                        "INSERT INTO EMPRESA VALUES (2, 'Primera')");
    const QString programa = bin + "/QXSEMAFOROSVNE";
    const QString salida = carpeta.filePath("argumentos");
    EscribirArchivo(programa, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$ARGUMENTOS_SALIDA\"\n",
                    true);
    {
        TfGENETVNE vne(Application());
        // No key yet: every company, in code order.
        EXPECT_EQ(vne.edEmpresas->toPlainText(), "2-Primera\n7-Nombre\n12-Otra, S.L.");
        EXPECT_EQ(vne.edHoraInicio->Text(), "22:00:00");
        EXPECT_TRUE(vne.edUsuarioWindows->Text().endsWith("\\" + NombreUsuarioSistema()));

        // An hour beyond 23 must be refused before the crontab is touched.
        vne.edHoraInicio->SetText("24:10");
        vne.edPasswordWindows->SetText("Windows-Secreta-7");
        vne.pbEjecutar_CrearTareaSemaforosVNEClick(&vne);
        EXPECT_EQ(Respuestas::textos,
                  QStringList({"A: ¡La hora de Hora de Inicio de la tarea es incorrecta! Repita por favor."}));
        EXPECT_FALSE(QFile::exists(tabla));

        Respuestas::textos.clear();
        vne.edEmpresas->setPlainText("7-Nombre\n12-Otra, S.L.");
        vne.edHoraInicio->SetText("21:45");
        vne.pbEjecutar_CrearTareaSemaforosVNEClick(&vne);
        // As with the backup, creating the task twice must leave a single entry.
        vne.pbEjecutar_CrearTareaSemaforosVNEClick(&vne);
        EXPECT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join("\n").toStdString();
    }
    const QStringList lineas = LeerArchivo(tabla).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0], "# Tarea programada: Semaforos VNE");
    ASSERT_TRUE(lineas[1].startsWith("45 21 * * * ")) << lineas[1].toStdString();
    QProcess sh;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert("ARGUMENTOS_SALIDA", salida);
    sh.setProcessEnvironment(entorno);
    // The schedule "45 21 * * * " is 12 characters long, one more than in the backup's test
    // because the hour has two digits.
    sh.start("/bin/sh", {"-c", lineas[1].mid(12).replace("\\%", "%")});
    ASSERT_TRUE(sh.waitForFinished(10000));
    // The status program gets one argument, the settings file after "I=". The companies are not
    // passed to it; they are in that file.
    EXPECT_EQ(LeerArchivo(salida), "I=" + ArchivoINI + "\n");
    EXPECT_TRUE(Ini().contains("EmpresasSemaforosVNE=7-Nombre·12-Otra, S.L.")) << Ini().toStdString();
    EXPECT_TRUE(Ini().contains("HoraInicio=21:45"));

    // The settings come back as they were written.
    TfGENETVNE otra(Application());
    // With a saved list the form shows just those two companies, and no longer all three as it did
    // on first opening.
    EXPECT_EQ(otra.edEmpresas->toPlainText(), "7-Nombre\n12-Otra, S.L.");
    EXPECT_EQ(otra.edHoraInicio->Text(), "21:45");
    otra.show();
    EXPECT_TRUE(otra.grab().save(Captura("TareasVelnaNetExchange.png")));
}

// --- Interrupted: every write of a backup and of a restore fails in turn ---

using namespace capa_escrituras;

// The data source is the folder and the catalogue is the database within it, so the same statement
// can be run on any copy of the folder.
QString Cadena(const QString& carpeta, const QString& catalogo)
{
    return "Provider=SQLite;Initial Catalog=" + catalogo + ";Data Source=" + carpeta;
}

// Every call uses a connection of its own, and an error in the statement leaves as an exception,
// which is how Ejecutar learns that the operation failed.
void Sql(const QString& carpeta, const QString& sql)
{
    TADOConnection c;
    c.SetConnectionString(Cadena(carpeta, "master"));
    c.Open();
    c.Execute(sql);
}

// The rows of the company, read from its file; "ERROR" when unreadable.
QString Contenido(const QString& carpeta)
{
    sqlite3* db = nullptr;
    const QByteArray ruta = QDir(carpeta).filePath("EMP1.db").toUtf8();
    // Opened directly with SQLite, read-only and through its standard "unix" file layer by name,
    // so the check depends neither on the engine being tested nor on whichever layer is the
    // default.
    if (sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READONLY, "unix") != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed all
        // the same.
        sqlite3_close(db);
        return "ERROR";
    }
    // SQLite rejects a statement that needs a collation it does not know, so the engine's own are
    // added to this direct connection as well.
    RegisterCollations(db);
    QStringList filas;
    sqlite3_stmt* st = nullptr;
    // The integrity result comes first and the rows follow, joined by commas: a sound company with
    // two customers reads "ok,1|Ana,2|Luis".
    for (const char* sql : {"PRAGMA integrity_check", "SELECT Codigo || '|' || Nombre FROM CLIENTE ORDER BY Codigo"}) {
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            filas << "ERROR";
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            filas << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return filas.join(',');
}

// Runs a backup and a restore again and again, each time with a different write failing, and
// compares the company's contents before and after. The counter escrituras and the limit limite
// are shared by the whole process, so both are set around each run.
class Interrumpida : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The write layer is in place before the provider is registered and before this fixture
        // opens any database.
        InstalarCapa();
        RegisterSqliteProvider();
    }
    void SetUp() override
    {
        ASSERT_TRUE(plantilla.isValid());
        // A tiny company and a backup of an older state of it.
        Sql(plantilla.path(), "CREATE DATABASE EMP1");
        Sql(plantilla.path(), "USE EMP1 CREATE TABLE CLIENTE (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(20)) "
                              "INSERT INTO CLIENTE VALUES (1, 'Ana') INSERT INTO CLIENTE VALUES (2, 'Luis')");
        Sql(plantilla.path(), "BACKUP DATABASE [EMP1] TO DISK = '" + plantilla.path() + "/EMP1_db_Lunes.bak' WITH FORMAT");
        // Changes one row and adds another after the backup, so the live state and the saved state
        // differ both in content and in number of rows.
        Sql(plantilla.path(), "USE EMP1 UPDATE CLIENTE SET Nombre = 'Eva' WHERE Codigo = 1 "
                              "INSERT INTO CLIENTE VALUES (3, 'Rosa')");
        antes = Contenido(plantilla.path());
    }
    // A test that stops halfway must not leave a failing write armed for the next one.
    void TearDown() override { limite = 0; }

    struct Operacion {
        const char* nombre;
        QString sentencia; // "%1": the folder
        bool cambia;       // the company holds the backup's rows after it
    };
    // A backup must leave the company's rows alone, hence false; the restore replaces them with
    // Monday's.
    QList<Operacion> Operaciones() const
    {
        return {{"copia", "BACKUP DATABASE [EMP1] TO DISK = '%1/EMP1_db_Martes.bak' WITH FORMAT", false},
                {"restauración", "USE msdb RESTORE DATABASE [EMP1] FROM DISK = '%1/EMP1_db_Lunes.bak' WITH REPLACE",
                 true}};
    }
    // Runs the operation on a copy of the fixture, failing write n (0: none);
    // true when it reported success.
    bool Ejecutar(const Operacion& o, long n, QString& carpeta, QTemporaryDir& d)
    {
        // Each run works on a fresh copy, so damage from one failure can't reach the next. The
        // folder belongs to the caller and must outlive this call, because its contents are read
        // afterwards.
        for (const QString& f : QDir(plantilla.path()).entryList(QDir::Files))
            QFile::copy(plantilla.filePath(f), d.filePath(f));
        carpeta = d.path();
        // The count starts here, after the copy, so write number n means the nth write of the
        // operation, counting those made while opening the connection.
        escrituras = 0;
        limite = n;
        bool ok = true;
        try {
            Sql(carpeta, o.sentencia.arg(carpeta));
        } catch (const std::exception&) {
            ok = false;
        }
        // Switched off before returning, whatever the result, so that nothing done afterwards is
        // made to fail.
        limite = 0;
        return ok;
    }
    // Fails one write at a time, every one up to tope and then one in every paso. A first run
    // without failures gives the number of writes and the contents that a successful run must
    // leave.
    void Barrer(long tope, long paso)
    {
        for (const Operacion& o : Operaciones()) {
            // The writes of a whole run, counted once.
            QTemporaryDir completa;
            QString carpeta;
            ASSERT_TRUE(Ejecutar(o, 0, carpeta, completa));
            const long total = escrituras;
            const QString despues = Contenido(carpeta);
            // Without this check, a layer that counted nothing would give an empty loop and a test
            // that passes having tried nothing.
            ASSERT_GT(total, 0);
            ASSERT_EQ(despues, o.cambia ? "ok,1|Ana,2|Luis" : antes);
            // With tope 30 and paso 7 the failing writes are 1, 2, 3 and so on up to 30, then 37,
            // 44, 51 until the total is passed.
            for (long n = 1; n <= total; n += n < tope ? 1 : paso) {
                QTemporaryDir d;
                const bool ok = Ejecutar(o, n, carpeta, d);
                const QString ahora = Contenido(carpeta);
                // A failed run leaves the company as it was; a run that
                // reports success has done all of it.
                EXPECT_EQ(ahora, ok ? despues : antes) << o.nombre << ": falla la escritura " << n << " de " << total;
                // Stops at the first wrong result, as the following writes would probably repeat
                // the same message many times.
                if (HasFailure())
                    return;
            }
        }
    }
    QTemporaryDir plantilla;
    QString antes;
};

TEST_F(Interrumpida, AFailedWriteLosesNothing)
{
    // Confirms the starting state first; the sweep compares every failed run with it.
    EXPECT_EQ(antes, "ok,1|Eva,2|Luis,3|Rosa");
    Barrer(30, 7);
}

// Every write, one by one: slow, so only on demand (QUORIX_PRUEBAS_LENTAS=1).
TEST_F(Interrumpida, EveryFailedWriteLosesNothing_Lenta)
{
    if (qEnvironmentVariable("QUORIX_PRUEBAS_LENTAS") != "1")
        GTEST_SKIP() << "lenta: QUORIX_PRUEBAS_LENTAS=1 la ejecuta";
    // The limit is far above the number of writes expected, so the step stays at 1 and none is
    // skipped.
    Barrer(1L << 30, 1);
}

} // namespace
