// The main menu's administrative actions: the backup folder, one company's
// backup and restore, the lock report with two real processes, the system's
// information and the library entries that do nothing here.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSistema.h"
#include "genew/datamodule/ModuloDatos.h"
#include "manager/GENECSIS.h"
#include "manager/SMQEMENU.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/sqlite/ProcessRegistry.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TCheckBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <deque>
#include <memory>
#include <sqlite3.h>

namespace {

// The service hook is a plain function pointer with no object behind it, so the recorded texts and
// the scripted answers are static. The fixture clears both in SetUp, otherwise one test's
// leftovers would reach the next.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    // Stands in for the message boxes. Every call is logged as type, colon and text, for example
    // "A: ...", and only types C and P get an answer. Answers are taken from the front of guion,
    // one per question. With guion empty, C answers its default value and P an empty string, so an
    // unscripted question doesn't block the test.
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

// What the detail viewer was asked to show.
QStringList detalles;
// SetUp registers this under the name TfGENEDETA, so code that creates the viewer by class name
// gets this recorder. Q_OBJECT and Q_INVOKABLE let MostrarDetalle be called by name through Qt's
// meta-object, which is why the moc output is included further down. The QObject parent stays
// null; the owner is handed to TComponent alone.
class VisorPrueba : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit VisorPrueba(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}
    Q_INVOKABLE void MostrarDetalle(const QString& Texto, const QString& Titulo, const QString&)
    {
        // Title and text are joined by one newline, so an expected report starts with its title
        // line. The third argument isn't recorded.
        detalles << Titulo + QStringLiteral("\n") + Texto;
    }
};

// The company the search answers: empty cancels.
QString empresaElegida;
// Counts searches, which lets a test tell "refused before searching" (0) from "searched and
// cancelled" (1).
int busquedas = 0;
// Replaces the search dialog. A choice comes back as an array of one value together with true; a
// cancel gives Null and false. The count goes up in both cases.
bool BuscarEmpresa(const QString& Tabla, int, const QString&, Variant& Valores)
{
    ++busquedas;
    EXPECT_EQ(Tabla, "EMPRESA");
    if (empresaElegida.isEmpty()) {
        Valores = Variant::Null();
        return false;
    }
    Valores = Variant::Array({Variant(empresaElegida)});
    return true;
}

// Fixture with one normal user, JUAN, and one administrator, JEFA. Tests switch between them by
// assigning CodigoUsuarioActual, with the menu form already built.
class Administracion : public EntornoEstructura {
protected:
    TLanzadorFalso lanzador;
    TDialogosFalsos dialogos;
    std::unique_ptr<TModuloDatos> modulo;
    TfSMQEMENU* form = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
    TBuscarDatosProc busquedaAnterior = nullptr;
    QString archivoINIAnt, usuarioAnt, directorioEjecutableAnt, temporalAnt;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        // These globals outlive the test, so their old values are kept here and put back in
        // TearDown.
        archivoINIAnt = ArchivoINI;
        usuarioAnt = CodigoUsuarioActual;
        directorioEjecutableAnt = DirectorioEjecutable;
        temporalAnt = DirectorioTemporalWindows;
        PathBaseDatosGeneral = CarpetaInstalacion();
        DirectorioTrabajo = carpeta.path() + u'/';
        DirectorioEjecutable = carpeta.path() + QStringLiteral("/bin/");
        DirectorioTemporalWindows = carpeta.path() + QStringLiteral("/tmp/");
        // Built from DirectorioTrabajo, so it has to follow that assignment. EscribirINI writes to
        // this same path.
        ArchivoINI = DirectorioTrabajo + QStringLiteral("ZAVUVO.INI");
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        Respuestas::textos.clear();
        Respuestas::guion.clear();
        detalles.clear();
        RegisterClass("TfGENEDETA", [](TComponent* owner) -> TComponent* { return new VisorPrueba(owner); });
        busquedaAnterior = OnBuscarDatos;
        // The previous search hook was saved just above; assigning first would lose it and
        // TearDown would restore the fake.
        OnBuscarDatos = &BuscarEmpresa;
        busquedas = 0;
        empresaElegida.clear();
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT "
                            "DEFAULT 0, NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                            "(NombreTabla, OrdenCampo))");
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        // The two Categoria values are what separates the refused cases from the permitted ones in
        // the tests below.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JUAN', 'Juan', 'Normal')");
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JEFA', 'Jefa', 'Administrador')");
        // The data module exists before the form and is destroyed after it, so the form never
        // outlives it.
        modulo.reset(new TModuloDatos(Application()));
        CodigoUsuarioActual = QStringLiteral("JEFA");
        form = new TfSMQEMENU(Application());
        // Cleared a second time because creating the tables, the module and the form may have
        // logged messages. Tests compare the whole list and need it to start empty.
        Respuestas::textos.clear();
    }

    // Undoes SetUp roughly in reverse: the form goes first, then the module, then the hooks and
    // globals, and the base fixture last.
    void TearDown() override
    {
        delete form;
        form = nullptr;
        modulo.reset();
        OnBuscarDatos = busquedaAnterior;
        UnRegisterClass("TfGENEDETA");
        ServicioMensaje = servicioAnterior;
        ArchivoINI = archivoINIAnt;
        CodigoUsuarioActual = usuarioAnt;
        DirectorioEjecutable = directorioEjecutableAnt;
        DirectorioTemporalWindows = temporalAnt;
        EntornoEstructura::TearDown();
    }

    // WriteOnly truncates, so each call replaces the whole INI. The file is closed when f leaves
    // scope, which means the content is on disk before the next click reads it.
    void EscribirINI(const QString& texto) const
    {
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    // Runs a menu entry's own click handler by item name, synchronously, so the results can be
    // checked on the next line.
    void Clic(const char* item) { form->Item(QString::fromLatin1(item))->Click(); }
};

TEST_F(Administracion, TheBackupFolderOpensOnlyWhenItIsSetAndExists)
{
    // Only "copias" is created, which leaves "noexiste" as a folder that is set but missing.
    ASSERT_TRUE(QDir().mkpath(carpeta.path() + "/copias"));
    struct Caso {
        const char* ini;
        int errorLanzador;
        QStringList mensajes;
        QStringList abiertas;
    };
    // An absent key and an empty value give the same warning. In the last case the launcher
    // reports error 1: the folder is still passed to it, so the call is recorded and the failure
    // message follows.
    const Caso casos[] = {
        {"", 0, {"A: ¡No está programada la ubicación de las copias en ZAVUVO.INI!"}, {}},
        {"[Backup MS SQL Server]\r\nUbicacionArchivosCopia=\r\n", 0,
         {"A: ¡No está programada la ubicación de las copias en ZAVUVO.INI!"}, {}},
        {"[Backup MS SQL Server]\r\nUbicacionArchivosCopia=noexiste\r\n", 0,
         {"A: ¡El directorio de copias noexiste no existe!"}, {}},
        // a relative folder is the installation's
        {"[Backup MS SQL Server]\r\nUbicacionArchivosCopia=copias\r\n", 0, {}, {carpeta.path() + "/copias"}},
        {"[Backup MS SQL Server]\r\nUbicacionArchivosCopia=copias\r\n", 1, {"A: ¡Imposible ejecutar la aplicación!"},
         {carpeta.path() + "/copias"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini);
        EscribirINI(c.ini);
        // The texts and the launcher's calls pile up across clicks, so both are emptied for each
        // case.
        Respuestas::textos.clear();
        lanzador.llamadas.clear();
        lanzador.error = c.errorLanzador;
        Clic("VerlaUbicacindelosArchivosdeCopiadeSeguridad1");
        EXPECT_EQ(Respuestas::textos, c.mensajes);
        QStringList abiertas;
        for (const auto& l : lanzador.llamadas) {
            EXPECT_EQ(l.programa, "xdg-open");
            // cleanPath removes doubled slashes and the like, so the comparison doesn't depend on
            // how the folder and the relative name were joined. value(0) gives an empty string if
            // there was no argument, which then fails the comparison instead of crashing.
            abiertas << QDir::cleanPath(l.argumentos.value(0));
        }
        EXPECT_EQ(abiertas, c.abiertas);
    }
}

TEST_F(Administracion, LibraryRegistrationsAreNotAvailableAndStartNothing)
{
    const struct {
        const char* item;
        const char* mensaje;
    } casos[] = {
        {"RegistrarunaLibreradeEnlaceDinmicoDLL1",
         "A: Registro de librerías de enlace dinámico no disponible en esta plataforma"},
        {"DesregistrarunaLibreradeEnlaceDinmicoDLL1",
         "A: Desregistro de librerías de enlace dinámico no disponible en esta plataforma"},
        {"RegistrarlasLibrerasdeKVOPDFCreator1",
         "A: Registro de las librerías de enlace a .Net no disponible en esta plataforma"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        Respuestas::textos.clear();
        // The entries stay enabled: the user learns from the message, not from a greyed item, that
        // they do nothing here.
        EXPECT_TRUE(form->Item(c.item)->Enabled());
        Clic(c.item);
        EXPECT_EQ(Respuestas::textos, QStringList({c.mensaje}));
        EXPECT_TRUE(dialogos.dialogosArchivo.isEmpty());
    }
    // Checked once after the loop, because the launcher's calls aren't cleared between entries.
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
}

TEST_F(Administracion, ACompanyBackupRestoresAndACancelledSearchAsksNothing)
{
    // The company code is the suffix of the database name, so choosing "7" in the search leads to
    // EMPRESA7.
    CrearBaseDatos("EMPRESA7");
    Ejecutar("EMPRESA7", "CREATE TABLE T (Codigo INT PRIMARY KEY, Texto VARCHAR(20))");
    Ejecutar("EMPRESA7", "INSERT INTO T VALUES (1, 'antes')");
    const QString copias = carpeta.path() + "/copias";
    ASSERT_TRUE(QDir().mkpath(copias));

    // cancelled search: no question, no dialog
    for (const char* item : {"CopiadeSeguridadInstantneadeunaEmpresa1", "RestaurarCopiadeSeguridadsobreunaEmpresa1"}) {
        Clic(item);
        EXPECT_TRUE(Respuestas::textos.isEmpty()) << item;
    }
    // One search for each entry shows that both got as far as asking for a company and stopped
    // there.
    EXPECT_EQ(busquedas, 2);
    EXPECT_TRUE(dialogos.dialogosArchivo.isEmpty());

    // declined: nothing written
    empresaElegida = "7";
    Respuestas::guion = {"NO"};
    Clic("CopiadeSeguridadInstantneadeunaEmpresa1");
    EXPECT_EQ(Respuestas::textos,
              QStringList({"C: ¿Está seguro de que quiere realizar una copia de seguridad de la empresa 7?"}));
    EXPECT_TRUE(QDir(copias).isEmpty());

    Respuestas::textos.clear();
    Respuestas::guion = {"SI"};
    // Answers the next file dialog. The backup is given a folder and picks the file name itself;
    // the restore further down is given the full path of that file.
    dialogos.elecciones = {copias};
    Clic("CopiadeSeguridadInstantneadeunaEmpresa1");
    // The middle of the name varies, so it is matched by a wildcard. Exactly one file must exist,
    // since the restore uses archivos[0].
    const QStringList archivos = QDir(copias).entryList({"dbb_EMPRESA7_*.bak"}, QDir::Files);
    ASSERT_EQ(archivos.size(), 1) << Respuestas::textos.join('\n').toStdString();

    // Changing the row after the backup is what makes the last check meaningful: "antes" can only
    // come back from the restored copy.
    Ejecutar("EMPRESA7", "UPDATE T SET Texto = 'despues'");
    Respuestas::textos.clear();
    Respuestas::guion = {"SI"};
    dialogos.elecciones = {copias + "/" + archivos[0]};
    Clic("RestaurarCopiadeSeguridadsobreunaEmpresa1");
    // Only the first two messages are pinned, the question and then the warning; value() tolerates
    // a shorter list.
    EXPECT_EQ(Respuestas::textos.value(0),
              "C: ¿Está seguro de que quiere RESTAURAR una copia de seguridad sobre la empresa 7?");
    EXPECT_EQ(Respuestas::textos.value(1), "I: Tenga en cuenta que no será posible restaurar la copia de seguridad si "
                                           "hay usuarios trabajando sobre la empresa 7.");
    EXPECT_EQ(Filas("EMPRESA7", "SELECT Texto FROM T"), QStringList({"antes"}));
}

TEST_F(Administracion, CompanyBackupsAreForAdministratorsOnly)
{
    CodigoUsuarioActual = "JUAN";
    empresaElegida = "7";
    for (const char* item : {"CopiadeSeguridadInstantneadeunaEmpresa1", "RestaurarCopiadeSeguridadsobreunaEmpresa1"}) {
        Respuestas::textos.clear();
        Clic(item);
        EXPECT_EQ(Respuestas::textos,
                  QStringList(
                      {"A: ¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!"}));
    }
    // Zero searches shows that the category is checked before a company is asked for, even though
    // a choice was ready.
    EXPECT_EQ(busquedas, 0);
}

TEST_F(Administracion, SystemInformationShowsThisMachineAndItsFolders)
{
    // another program of the suite, connected for user JUAN
    TADOConnection otro;
    // Only the key and the start of its value are inserted; whatever followed "Application Name="
    // stays behind it. The report lists the user as JUAN, the part after the bar.
    otro.SetConnectionString(Cadena("EMPRESA1").replace("Application Name=", "Application Name=QuorixERP_Ventas|JUAN"));
    // The connection is a local that lives to the end of the test, so its session is still there
    // when the report is built.
    otro.Open();
    Clic("InformacindelSistema1");
    ASSERT_EQ(detalles.size(), 1);
    const QString t = detalles[0];
    EXPECT_TRUE(t.startsWith("Información del Sistema\nVersión del Sistema Operativo:\r\n\r\n    Plataforma Base: Linux"))
        << t.toStdString();
    // Sizes and names differ between machines, so fixed fragments are searched for, with the
    // machine's own values inserted, rather than comparing the whole report.
    for (const QString& parte : QStringList{
             "    Nombre del Equipo: " + NombreEquipo() + "\r\n", "\r\nInformación del Hardware:\r\n\r\n",
          "    Espacio Libre en " + DirectorioEjecutable + ": ",
          "    Carpeta de Archivos Temporales de Windows: " + DirectorioTemporalWindows + "\r\n\r\n",
          "    Carpeta de la Aplicación: " + DirectorioEjecutable + "\r\n\r\n",
          "\r\nUsuarios de Red (de Microsoft SQL Server):\r\n\r\n    " + GetNombreUsuarioWindows() + "\r\n",
          QString("    Usuarios Activos en la Aplicación (en este momento): \r\n        JUAN\r\n")})
        EXPECT_TRUE(t.contains(parte)) << parte.toStdString() << "\n" << t.toStdString();
    // Memory and disk figures can't be predicted; the patterns check only their format and unit.
    static const QRegularExpression memoria(" Memoria RAM: [0-9.,]+ Gb \\([0-9,.]*% utilizada\\)\r\n");
    EXPECT_TRUE(memoria.match(t).hasMatch()) << t.toStdString();
    static const QRegularExpression disco("Espacio Libre en Disco C: \\d+ Gb\r\n");
    EXPECT_TRUE(disco.match(t).hasMatch());
}

TEST_F(Administracion, SystemConfigurationOpensForAdministratorsFromTheMenu)
{
    EscribirINI("[Configuración]\r\nModoAdministradorActivado=SI\r\n");
    TScriptedModalDialogs ventanas;
    bool marcado = false;
    // Runs while the modal form is open. The checkbox has to be read here because the form is gone
    // once the click returns, hence the captured marcado.
    ventanas.Add([&](TForm& f) {
        auto* configuracion = dynamic_cast<TfGENECSIS*>(&f);
        ASSERT_NE(configuracion, nullptr);
        marcado = configuracion->ModoAdministradorActivado->isChecked();
        f.close();
    });
    CodigoUsuarioActual = "JUAN";
    Clic("ConfiguracindelSistema1");
    // The refused click opens nothing, so the scripted window is still pending for JEFA's click.
    EXPECT_EQ(ventanas.Shown(), 0);
    EXPECT_EQ(Respuestas::textos.size(), 1);
    CodigoUsuarioActual = "JEFA";
    // Emptied so that "Menu" below can only have been set by the second click.
    ModoConfiguracionSistema.clear();
    Clic("ConfiguracindelSistema1");
    EXPECT_EQ(ventanas.Captions(), QStringList({"Configuración del Sistema"}));
    EXPECT_TRUE(marcado);
    EXPECT_EQ(ModoConfiguracionSistema, "Menu");
    // The form's global pointer is null again after it closes.
    EXPECT_EQ(fGENECSIS, nullptr);
}

// ---- lock conflicts with real processes ----

// A child process: "retiene" holds a transaction on the company's database,
// "espera" writes behind it.
TEST(ConflictoBloqueoHijo, Run)
{
    // The folder variable doubles as the switch: in an ordinary run of the suite it is unset and
    // this test skips itself.
    const QString folder = qEnvironmentVariable("QUORIX_PRUEBA_BLOQUEO");
    const QString role = qEnvironmentVariable("QUORIX_PRUEBA_PAPEL");
    if (folder.isEmpty())
        GTEST_SKIP() << "only as a child of the lock report tests";
    // This test has no fixture, so the child process registers the provider and opens its own
    // session.
    RegisterSqliteProvider();
    SqliteSession s;
    s.Open("Provider=SQLite;User ID=sa;Password=;Initial Catalog=EMPRESA1;Data Source=" + folder);
    // The process number is printed before any write, because the waiting child would otherwise
    // block before its parent could read it.
    std::printf("spid %s\n", qPrintable(s.Execute("SELECT @@SPID").Rows.at(0).at(0).AsString()));
    // Standard output to a pipe is buffered in full, so without the flush the parent would not see
    // the line while this process sleeps or waits.
    std::fflush(stdout);
    if (role == "retiene") {
        s.Execute("BEGIN TRANSACTION");
        // The insert is left uncommitted on purpose. "listo" is printed only after it, so the
        // parent knows that the lock is held.
        s.Execute("INSERT INTO T VALUES (1)");
        std::puts("listo");
        std::fflush(stdout);
        // Never finishes by itself; either the menu action or the fixture's TearDown has to kill
        // it.
        for (;;)
            QThread::sleep(1);
    }
    // Waits here until the holder is gone, so "hecho" means that the block was released.
    s.Execute("INSERT INTO T VALUES (2)");
    std::puts("hecho");
    std::fflush(stdout);
}

class ConflictosBloqueo : public Administracion {
protected:
    std::unique_ptr<QProcess> a, b;
    QString spidA, spidB;

    // Starts this same test executable again with a filter that selects only the child test. The
    // current environment is copied first and the two variables added, so the child keeps paths
    // and library settings.
    std::unique_ptr<QProcess> Iniciar(const QString& papel)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORIX_PRUEBA_BLOQUEO", carpeta.path());
        env.insert("QUORIX_PRUEBA_PAPEL", papel);
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConflictoBloqueoHijo.Run"});
        p->waitForStarted();
        return p;
    }
    // Reads lines until one starts with the prefix and throws the others away, which skips the
    // test framework's own output. What it skips can't be read again, so calls must follow the
    // order in which the child prints. After 15 seconds without a match it returns an empty
    // string.
    static QString Linea(QProcess& p, const QString& prefijo)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            while (p.canReadLine()) {
                const QString linea = QString::fromUtf8(p.readLine()).trimmed();
                if (linea.startsWith(prefijo))
                    return linea;
            }
            p.waitForReadyRead(200);
        }
        return QString();
    }
    // A holds a transaction, B waits for it, and the server shows it.
    void Conflicto()
    {
        // The table must exist before either child starts, since both insert into it.
        Ejecutar("EMPRESA1", "CREATE TABLE T (Codigo INT PRIMARY KEY)");
        a = Iniciar("retiene");
        // "spid " is five characters long, so "spid 12" leaves "12".
        spidA = Linea(*a, "spid").mid(5);
        // B may start only after this line; sooner, it could get the lock first and the roles
        // would be swapped.
        ASSERT_EQ(Linea(*a, "listo"), "listo");
        b = Iniciar("espera");
        spidB = Linea(*b, "spid").mid(5);
        ASSERT_FALSE(spidB.isEmpty());
        QElapsedTimer t;
        t.start();
        // B prints its number before it writes, so knowing spidB doesn't yet mean that it is
        // blocked. The server's process list is polled every 50 ms for up to 5 seconds until a
        // blocked session appears.
        while (Filas("master", "SELECT spid FROM master.dbo.sysprocesses WHERE blocked <> 0").isEmpty() &&
               t.elapsed() < 5000)
            QThread::msleep(50);
    }
    // Both children run under the account of this process, so the same network user is expected on
    // both lines. The first line is the title that VisorPrueba puts in front.
    QString Informe() const
    {
        const QString usuario = GetNombreUsuarioWindows();
        return "Información de conflictos de bloqueo\n"
               "Los siguientes usuarios y procesos están siendo bloqueados:\r\n\r\n"
               "    Usuario de Red: " + usuario + " SPID " + spidB + " bloqueado por SPID " + spidA +
               "\r\n\r\nLos siguientes usuarios y procesos son bloqueantes:\r\n\r\n"
               "    Usuario de Red: " + usuario + " SPID " + spidA;
    }
    // The children use files in the test folder, so they are ended before the base fixture cleans
    // up. Both pointers are null in tests that never called Conflicto.
    void TearDown() override
    {
        for (QProcess* p : {a.get(), b.get()})
            if (p && p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished();
            }
        Administracion::TearDown();
    }
};

TEST_F(ConflictosBloqueo, WithoutConflictsNothingIsReported)
{
    Clic("InformacindeConflictosdeBloqueo1");
    EXPECT_EQ(Respuestas::textos, QStringList({"I: No hay conflictos de bloqueo actualmente."}));
    EXPECT_TRUE(detalles.isEmpty());
}

TEST_F(ConflictosBloqueo, OthersSeeTheReportAndAnAdministratorEndsTheBlocker)
{
    Conflicto();
    // a user who is no administrator is asked nothing
    CodigoUsuarioActual = "JUAN";
    Clic("InformacindeConflictosdeBloqueo1");
    // The report is shown to any user; only the offer to end the blockers depends on the category.
    EXPECT_EQ(detalles, QStringList({Informe()}));
    EXPECT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join('\n').toStdString();
    // an administrator who declines leaves both running
    CodigoUsuarioActual = "JEFA";
    detalles.clear();
    Respuestas::guion = {"NO"};
    Clic("InformacindeConflictosdeBloqueo1");
    EXPECT_EQ(detalles, QStringList({Informe()}));
    EXPECT_EQ(Respuestas::textos,
              QStringList({"C: ¿Desea eliminar los procesos bloqueantes y de esta forma liberar a los que están "
                           "bloqueados?"}));
    // The blocker must survive a "NO", and the next step needs it still running.
    EXPECT_EQ(a->state(), QProcess::Running);

    Respuestas::textos.clear();
    Respuestas::guion = {"SI"};
    Clic("InformacindeConflictosdeBloqueo1");
    EXPECT_TRUE(a->waitForFinished(5000));
    // B finishing its insert proves that ending A really freed it, not just that A disappeared.
    EXPECT_EQ(Linea(*b, "hecho"), "hecho");
    EXPECT_TRUE(b->waitForFinished(5000));
    // Only B's row remains: A's row 1 was never committed, so it is undone when A dies.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM T"), QStringList({"2"}));
    Respuestas::textos.clear();
    Clic("InformacindeConflictosdeBloqueo1");
    EXPECT_EQ(Respuestas::textos, QStringList({"I: No hay conflictos de bloqueo actualmente."}));
}

TEST_F(ConflictosBloqueo, BlockersThatAreThemselvesBlockedAreNoConflictToEnd)
{
    // two connections of this process waiting for each other, as the registry records them
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(carpeta.path() + "/" + ProcessRegistry::FileName()).constData(), &db),
              SQLITE_OK);
    // Each pair fills the last two columns, espera and bloqueo. The first row waits for EMPRESA1
    // and holds EMPRESA2, the second the reverse, so each waits for what the other holds. The
    // remaining columns, apart from the program name, are copied from a session already in the
    // registry.
    for (const char* par : {"'EMPRESA1', 'EMPRESA2'", "'EMPRESA2', 'EMPRESA1'"})
        EXPECT_EQ(sqlite3_exec(db,
                               (QByteArray("INSERT INTO sesiones (pid, arranque, hostname, program_name, nt_username, "
                                           "loginame, dbname, login_time, last_batch, espera, bloqueo) SELECT pid, "
                                           "arranque, hostname, 'ciclo', nt_username, loginame, dbname, login_time, "
                                           "last_batch, ") +
                                par + " FROM sesiones LIMIT 1")
                                   .constData(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    sqlite3_close(db);
    // Makes sure that the server view does see both sessions as blocked; otherwise the "no
    // conflicts" message below would prove nothing.
    ASSERT_EQ(Filas("master", "SELECT COUNT(*) FROM master.dbo.sysprocesses WHERE blocked <> 0"), QStringList({"2"}));
    Clic("InformacindeConflictosdeBloqueo1");
    // Ending a blocker is offered only where one is not itself waiting. In this cycle both are, so
    // it counts as no conflict.
    EXPECT_EQ(Respuestas::textos, QStringList({"I: No hay conflictos de bloqueo actualmente."}));
    EXPECT_TRUE(detalles.isEmpty());
}

} // namespace

#include "test_SMQEMENU_Administracion.moc"

TEST_F(Administracion, TheLanguagesFormIsForAdministratorsOnly)
{
    // The entry is enabled for everyone; the refusal comes when it is clicked.
    EXPECT_TRUE(form->Item("ConfiguracindeInternacionalizacin1")->Enabled());
    CodigoUsuarioActual = "JUAN";
    Respuestas::textos.clear();
    Clic("ConfiguracindeInternacionalizacin1");
    EXPECT_EQ(Respuestas::textos,
              QStringList({"A: ¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!"}));
}

namespace {

TEST_F(Administracion, CompanyConfigurationFormsOpenFromTheMenuOnceACompanyIsChosen)
{
    // OBJECT_ID gives NULL for a missing table, read here as an empty text, so the table is
    // created only when it isn't there yet.
    if (Filas("GENERAL", "SELECT OBJECT_ID('EMPRESA')").value(0).isEmpty()) {
        ASSERT_TRUE(marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", "")) << Mensajes().join('\n').toStdString();
    }
    // Leaves company 1 as the only row, whatever was there before. Its abbreviation, UNO, is the
    // prefix expected in the window captions.
    Ejecutar("GENERAL", "DELETE FROM EMPRESA");
    Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, 'Uno SA', 'UNO')");
    // These tables belong to the company's own database, hence "?EMPRESA1", whereas the company
    // list is in GENERAL.
    for (const char* tabla : {"EMAILFMT", "PARAGENE", "CONFRESP", "RESPDOC"}) {
        ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla << Mensajes().join('\n').toStdString();
    }
    struct Caso {
        const char* item;
        const char* usuario;
        QString empresa;
        QStringList mostradas;
        int busquedas;
    };
    // Each form is tried three ways: JUAN is refused before any search (0), JEFA cancels the
    // search (1, no window), and JEFA chooses company 1 (1, one window).
    const Caso casos[] = {
        {"ConfiguracindeFormatosdeCorreoElectrnico1", "JUAN", "1", {}, 0},
        {"ConfiguracindeFormatosdeCorreoElectrnico1", "JEFA", "", {}, 1},
        {"ConfiguracindeFormatosdeCorreoElectrnico1", "JEFA", "1",
         {"UNO: Configuración de Formatos de Correo Electrónico"}, 1},
        {"ConfiguracindeResponsabilidadDocumental1", "JUAN", "1", {}, 0},
        {"ConfiguracindeResponsabilidadDocumental1", "JEFA", "", {}, 1},
        {"ConfiguracindeResponsabilidadDocumental1", "JEFA", "1",
         {"UNO: Configuración de Responsabilidad Documental"}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.item) + " " + c.usuario + " " + c.empresa.toStdString());
        EXPECT_TRUE(form->Item(c.item)->Enabled());
        // A new script for each case keeps Captions() to the windows of this click alone. Where no
        // window is expected, the scripted close simply goes unused.
        TScriptedModalDialogs ventanas;
        ventanas.Add([](TForm& f) { f.close(); });
        CodigoUsuarioActual = c.usuario;
        empresaElegida = c.empresa;
        busquedas = 0;
        Clic(c.item);
        EXPECT_EQ(ventanas.Captions(), c.mostradas);
        EXPECT_EQ(busquedas, c.busquedas);
    }
}

} // namespace
