// The installation diagnostics: the switches, the age of the database
// copies, the server checks and the embedded engine's data folder.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "manager/GENEDIAG.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/odbc/OdbcConnectionString.h"
#include "platform/rtl/NumConv.h"

#include <QDateTime>
#include <QFile>
#include <memory>

namespace {

// The tests compare the whole report, so this heading and the lines after it must match the form's
// text to the character, line ends included.
const QString CabeceraServidor =
    "Las siguientes anomalías han sido detectadas en Microsoft SQL Server y deben ser reconfiguradas manualmente: \r\n\r\n";
const QString LineaClave = "- No hay definida una contraseña para MS SQL Server. Una contraseña evitará accesos no "
                           "deseados a los datos del sistema desde una aplicación externa.\r\n";
const QString LineaSinAgente = "- No tiene configurado el sistema de alerta sobre la actividad del Agente de SQL Server "
                               "(Gestor de Aplicaciones/Configuración/Configuración de Sistema/Microsoft SQL Server)\r\n";
const QString LineaAgenteParado = "- El servicio de Agente de SQL Server no está iniciado. Este servicio es necesario "
                                  "para realizar copias de seguridad periódicas.\r\n";

// What the detail viewer was asked to show.
QStringList detalles;

// Registered under the name TfGENEDETA, so that the form creates this class when it wants to show
// its report. The texts are kept instead of displayed, as title, bar and text. MostrarDetalle has
// to be invokable, since it is reached by name through Qt's meta-object system.
class TfGENEDETAPrueba : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TfGENEDETAPrueba(TComponent* owner) : QObject(nullptr), TComponent(this, owner) {}
    Q_INVOKABLE void MostrarDetalle(const QString& Texto, const QString& Titulo, const QString&)
    {
        detalles << Titulo + "|" + Texto;
    }
};

// Makes a file of a given age. ReadWrite creates the file when it is missing and keeps its content
// otherwise, and Qt needs the file open to set its time.
void FechaArchivo(const QString& ruta, const QDateTime& fecha)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(fecha, QFileDevice::FileModificationTime));
}

// Each test chooses the checks through OpcionesDiagnostico and the kind of installation through
// ProviderMSSQL, then reads the outcome from the returned flag and from detalles. The globals
// changed here are put back in TearDown.
class Diagnostico : public EntornoEstructura {
protected:
    QString opcionesAnt, iniAnt, claveAnt, versionAnt;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        opcionesAnt = OpcionesDiagnostico;
        iniAnt = ArchivoINI;
        claveAnt = ClaveUsuarioSQL;
        versionAnt = VersionSQLServer;
        ArchivoINI = carpeta.path() + "/ZAVUVO.INI";
        ClaveUsuarioSQL.clear();
        detalles.clear();
        RegisterClass("TfGENEDETA", [](TComponent* owner) -> TComponent* { return new TfGENEDETAPrueba(owner); });
        // Closes the data folder to other users, because an open one adds a line of its own to the
        // report on the embedded engine.
        QFile::setPermissions(carpeta.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        UnRegisterClass("TfGENEDETA");
        OpcionesDiagnostico = opcionesAnt;
        ArchivoINI = iniAnt;
        ClaveUsuarioSQL = claveAnt;
        VersionSQLServer = versionAnt;
        EntornoEstructura::TearDown();
    }
    // Opening with WriteOnly truncates, so each call replaces the whole file. The file is closed
    // on return, before the form reads it.
    void EscribirINI(const QString& texto) const
    {
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
    // Builds a new form for each run, so that one run's state cannot reach the next. The result is
    // true when the group of checks named by opciones finds nothing to report.
    bool Diagnosticar(const QString& opciones)
    {
        TfGENEDIAG form(Application());
        return form.DiagnosticoInstalacionOK(opciones);
    }
};

TEST_F(Diagnostico, WithEveryCheckSwitchedOffNothingIsShown)
{
    OpcionesDiagnostico = "DiagnosticoConfiguracionRegistro=NO\r\nDiagnosticoComprobacionDLLs=NO\r\n"
                          "DiagnosticoRealizacionBackupBD=NO\r\nDiagnosticoAgenteMSSQL=NO\r\nDiagnosticoPswMSSQL=NO";
    EscribirINI("UbicacionArchivosCopia=" + carpeta.path() + "\r\nBasesDatos=GENERAL\r\n");
    // An open data folder would be reported with the checks on, as the test of the embedded engine
    // shows, so the silence here is due to the switches.
    QFile::setPermissions(carpeta.path(), QFile::permissions(carpeta.path()) | QFile::ReadOther | QFile::ExeOther);
    for (const char* opciones : {"Configuracion", "RegistroDLL", "MotorBaseDatos"})
        EXPECT_TRUE(Diagnosticar(opciones)) << opciones;
    ProviderMSSQL = "SQLOLEDB.1"; // a server without password: its check is off too
    EXPECT_TRUE(Diagnosticar("MotorBaseDatos"));
    EXPECT_TRUE(detalles.isEmpty());
}

TEST_F(Diagnostico, ACopyIsRecentWhenAtMostOneDayOlderThanToday)
{
    // A fixed day is passed in as today, so the ages do not depend on when the test runs.
    const QDate hoy(2026, 12, 17);
    // The fraction 0.75 is six in the evening. Yesterday's copy at 20:00 is 22 hours old, yet it
    // counts as one day because whole dates are subtracted: 17 less 16.
    const TDateTime Hoy = QDateToDateTime(hoy) + 0.75; // the time of day is not counted
    QDir(carpeta.path()).mkpath("copias/antiguas");
    const QString copias = carpeta.path() + "/copias/";
    // yesterday evening: recent; an older copy beside it does not matter
    FechaArchivo(copias + "GENERAL_1.bak", QDateTime(hoy.addDays(-1), QTime(20, 0)));
    FechaArchivo(copias + "GENERAL_0.bak", QDateTime(hoy.addDays(-30), QTime(9, 0)));
    // the newest copy is three days old, in a sub-folder
    FechaArchivo(copias + "antiguas/EMPRESA1_a.bak", QDateTime(hoy.addDays(-3), QTime(0, 0)));
    // This older copy must not decide the age: the newest of the two gives 3 days, not 9.
    FechaArchivo(copias + "antiguas/EMPRESA1_b.bak", QDateTime(hoy.addDays(-9), QTime(0, 0)));
    // other names and extensions are not copies of these databases
    FechaArchivo(copias + "EMPRESA10_a.bak", QDateTime(hoy, QTime(1, 0)));
    // Both files are dated today, so a match would hide a line. EMPRESA10 must not pass for
    // EMPRESA1 just because it begins alike, and a .txt file leaves EMPRESA2 without a copy.
    FechaArchivo(copias + "EMPRESA2_a.txt", QDateTime(hoy, QTime(1, 0)));

    const QString lineas = TfGENEDIAG::LineasCopiasSeguridad(copias, "GENERAL·EMPRESA1·EMPRESA2", Hoy);
    // With no copy at all, the age is counted from day zero of TDateTime, so the line shows the
    // whole part of today's date: 46373 for 17 December 2026.
    const QString sinCopia = "- La base de datos EMPRESA2 no tiene copia de seguridad desde hace " +
                             FloatToStr(static_cast<int>(Hoy)) + " días.\r\n";
    // The lines follow the order of the list of databases, and GENERAL, copied yesterday, gets
    // none.
    EXPECT_EQ(lineas, "- La base de datos EMPRESA1 no tiene copia de seguridad desde hace 3 días.\r\n" + sinCopia);
    EXPECT_EQ(TfGENEDIAG::LineasCopiasSeguridad(copias, "GENERAL", Hoy), "");
    EXPECT_EQ(TfGENEDIAG::LineasCopiasSeguridad(copias, "", Hoy), "");
}

TEST_F(Diagnostico, OnTheEmbeddedEngineTheCopiesAndTheDataFolderAreReported)
{
    // The agent check is on and the password switch is absent, yet neither line is expected, as
    // the embedded engine has no agent and no server password.
    OpcionesDiagnostico = "DiagnosticoRealizacionBackupBD=SI\r\nDiagnosticoAgenteMSSQL=SI";
    const QString copias = carpeta.path() + "/copias";
    QDir().mkpath(copias);
    FechaArchivo(copias + "/GENERAL_x.bak", QDateTime::currentDateTime());
    EscribirINI("[Backup MS SQL Server]\r\nUbicacionArchivosCopia=" + copias + "\r\nBasesDatos=GENERAL·EMPRESA1\r\n");
    const QString sinCopia = "- La base de datos EMPRESA1 no tiene copia de seguridad desde hace " +
                             FloatToStr(static_cast<int>(Date())) + " días.\r\n";

    // a data folder closed to others: only the copies; no agent, no password here
    EXPECT_FALSE(Diagnosticar("MotorBaseDatos"));
    ASSERT_EQ(detalles.size(), 1);
    EXPECT_EQ(detalles[0], "Diagnóstico de la Instalación|" + CabeceraServidor + sinCopia);

    // a data folder other users can read
    detalles.clear();
    // Adds read and access rights for others to the folder that was closed in SetUp; nothing else
    // changes between the two runs.
    QFile::setPermissions(carpeta.path(), QFile::permissions(carpeta.path()) | QFile::ReadOther | QFile::ExeOther);
    EXPECT_FALSE(Diagnosticar("MotorBaseDatos"));
    ASSERT_EQ(detalles.size(), 1);
    // The folder's line comes after those of the copies, in the same report, so there is still a
    // single call to the viewer.
    EXPECT_EQ(detalles[0], "Diagnóstico de la Instalación|" + CabeceraServidor + sinCopia + "- La carpeta de datos " +
                               carpeta.path() +
                               " es accesible para otros usuarios del equipo. Restringir su acceso evitará accesos no "
                               "deseados a los datos del sistema desde una aplicación externa.\r\n");

    // the other groups look at none of this
    detalles.clear();
    EXPECT_TRUE(Diagnosticar("Configuracion"));
    EXPECT_TRUE(detalles.isEmpty());
}

TEST_F(Diagnostico, OnAServerTheAgentAndThePasswordAreChecked)
{
    // The provider's name is what makes this count as a server installation, so the data folder is
    // not looked at and the agent and password are.
    ProviderMSSQL = "SQLOLEDB.1";
    // The password switch is not given, and the first case still expects the password line: a
    // switch that is absent counts as on.
    OpcionesDiagnostico = "DiagnosticoAgenteMSSQL=SI";
    VersionSQLServer = "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 Standard Edition (64-bit)";
    struct Caso {
        const char* ini;
        const char* version;
        const char* clave;
        QString esperado;
    };
    // With no service named, the report says that the agent is not configured; "Externo" skips the
    // check; any other name, such as SQLSERVERAGENT, is looked for among the running processes. An
    // empty password adds its line after the agent's.
    const Caso casos[] = {
        {"", "Standard Edition", "", LineaSinAgente + LineaClave},
        {"NombreServicioAgenteMSSQL=Externo\r\n", "Standard Edition", "x", ""},
        {"", "Express Edition", "x", ""}, // no agent in an Express server
        // the server's process list has no agent (the embedded engine stands in for it here)
        {"NombreServicioAgenteMSSQL=SQLSERVERAGENT\r\n", "Standard Edition", "x", LineaAgenteParado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ini + std::string(c.version));
        EscribirINI(c.ini);
        VersionSQLServer = QString("Microsoft SQL Server 2019 - ") + c.version + " (64-bit)";
        ClaveUsuarioSQL = c.clave;
        detalles.clear();
        // The flag and the report must agree: true goes with no call to the viewer, false with
        // exactly one.
        EXPECT_EQ(Diagnosticar("MotorBaseDatos"), c.esperado.isEmpty());
        EXPECT_EQ(detalles, c.esperado.isEmpty() ? QStringList()
                                                 : QStringList({"Diagnóstico de la Instalación|" + CabeceraServidor +
                                                                c.esperado}));
    }
    EXPECT_TRUE(Mensajes().isEmpty()) << "a failed query is reported, never shown";
}

TEST_F(Diagnostico, TheServerDriverIsCheckedOnlyForAServerInstallation)
{
    OpcionesDiagnostico = "DiagnosticoComprobacionDLLs=SI";
    EXPECT_TRUE(Diagnosticar("RegistroDLL")) << "the embedded engine needs no driver";
    ProviderMSSQL = "SQLOLEDB.1";
    // Whether the driver is installed depends on the machine, so the expected result is asked of
    // the same lookup and the test holds in both situations.
    const bool instalado = !FreeTdsDriver().isEmpty();
    EXPECT_EQ(Diagnosticar("RegistroDLL"), instalado);
    // The text can be checked just where the driver is missing; elsewhere there is no report to
    // compare.
    if (!instalado) {
        EXPECT_EQ(detalles, QStringList({"Diagnóstico de la Instalación|Las siguientes anomalías han sido detectadas en "
                                         "el Registro de Windows:\r\n\r\n - La librería FreeTDS (controlador ODBC de SQL "
                                         "Server) no está registrada en este equipo.\r\n"}));
    }
    // the switch off: not looked at
    detalles.clear();
    OpcionesDiagnostico = "DiagnosticoComprobacionDLLs=NO";
    EXPECT_TRUE(Diagnosticar("RegistroDLL"));
    EXPECT_TRUE(detalles.isEmpty());
}

TEST_F(Diagnostico, TheFrameFindsTheFormByItsClassName)
{
    RegisterClass<TfGENEDIAG>();
    // Created by name, as the frame does it, so the test fails if the class name or its
    // registration changes.
    std::unique_ptr<TComponent> form(CreateByName("TfGENEDIAG", Application()));
    ASSERT_NE(form, nullptr);
    bool correcto = false;
    // The call goes by method name and argument types, which the compiler does not check.
    // invokeMethod returns false when no invokable method fits, so renaming it or changing its
    // parameters shows up here.
    EXPECT_TRUE(QMetaObject::invokeMethod(form->AsQObject(), "DiagnosticoInstalacionOK", Q_RETURN_ARG(bool, correcto),
                                          Q_ARG(QString, "Configuracion")));
    EXPECT_TRUE(correcto);
    // Just the call itself is checked: the method must exist under this name and accept one text.
    EXPECT_TRUE(QMetaObject::invokeMethod(form->AsQObject(), "RegistrarBrowser", Q_ARG(QString, QString())));
    // The cast to QWidget selects Qt's own window title, the one the window system displays.
    EXPECT_EQ(static_cast<QWidget*>(dynamic_cast<TfGENEDIAG*>(form.get()))->windowTitle(),
              "Diagnóstico de la Instalación");
}

} // namespace

#include "test_GENEDIAG.moc"
