// The access log of forms, the activity log, the purge of the access
// history, the users and sessions read from the server's process list, and
// the saved queries and reports a user may run.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSistema.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TForm.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace {

// 17/12/2026 10:11:12.345
TDateTime InstanteAccesos() { return EncodeDate(2026, 12, 17) + (10 * 3600 + 11 * 60 + 12.345) / 86400.0; }

// Builds the line a log call should write while the clock stands at InstanteAccesos. When
// NombreEIPEquipo fails, its error text takes the place of "name/ip", so the tests also hold on a
// machine whose address can't be found. The closing ", " leaves an empty last field.
QString LineaEsperada(const QString& Accion, const QString& Nombre, const QString& Titulo)
{
    QString nombre, ip, error;
    const QString equipo = NombreEIPEquipo(nombre, ip, error) ? nombre + "/" + ip : error;
    return DateTimeToStr(InstanteAccesos()) + ", " + Accion + ", " + Nombre + ", " + Titulo + ", " + equipo + ", ";
}

// Points the global work folder, the monitoring switch and the clock at test values, and puts them
// back in TearDown because globals outlive the test. The form is a member, so each test starts
// with the name fClientes and the caption Clientes.
class RegistroAccesos : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    QString directorioAnterior;
    bool monitorizarAnterior = false;
    TForm formulario{nullptr};
    QString archivo;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        directorioAnterior = DirectorioTrabajo;
        monitorizarAnterior = MonitorizarActividadUsuario;
        DirectorioTrabajo = carpeta.path() + u'/';
        MonitorizarActividadUsuario = true;
        // The log is named after the Windows user, so this path has to be built after
        // DirectorioTrabajo has been changed.
        archivo = DirectorioTrabajo + GetNombreUsuarioWindows() + ".log";
        formulario.SetName("fClientes");
        formulario.SetCaption("Clientes");
        // With the clock fixed, the time in a logged line equals the one LineaEsperada computes,
        // however long the test takes.
        SetClock(&InstanteAccesos);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        DirectorioTrabajo = directorioAnterior;
        MonitorizarActividadUsuario = monitorizarAnterior;
    }

    // A missing file gives a marker line instead of an empty list, so "never written" and "written
    // but empty" can't be confused.
    QStringList LineasArchivo() const
    {
        if (!QFileInfo::exists(archivo))
            return {"<sin archivo>"};
        return Lineas(LeerTexto(archivo));
    }

    // Fills the log with numbered lines, "antigua 1" being the oldest, so that a test can tell
    // which ones were dropped. SaveToFile replaces what an earlier pass left.
    void Escribir(int Numero)
    {
        TStringList lineas;
        for (int i = 1; i <= Numero; ++i)
            lineas.Add("antigua " + QString::number(i));
        lineas.SaveToFile(archivo);
    }
};

TEST_F(RegistroAccesos, TheFileKeepsAtMost101Lines)
{
    TModuloDatos::RegistrarAccesoAPrograma(&formulario, "Create");
    EXPECT_EQ(LineasArchivo(), QStringList({LineaEsperada("Create", "fClientes", "Clientes")}));

    const QString nueva = LineaEsperada("Show", "fClientes", "Clientes");
    struct Caso {
        int antes;
        QString primera;
    };
    // The new line is added and the oldest ones go until 101 remain. From 150 lines, 151 would
    // result, so 50 are dropped: "antigua 51" comes first, "antigua 150" is at index 99 and the
    // new line at index 100. From 100 lines nothing is lost.
    for (const Caso& c : {Caso{100, "antigua 1"}, Caso{101, "antigua 2"}, Caso{150, "antigua 51"}}) {
        SCOPED_TRACE(c.antes);
        Escribir(c.antes);
        TModuloDatos::RegistrarAccesoAPrograma(&formulario, "Show");
        const QStringList lineas = LineasArchivo();
        EXPECT_EQ(lineas.size(), 101);
        // value() gives an empty string for an index out of range, so a file that is too short
        // fails the comparison instead of stopping the program.
        EXPECT_EQ(lineas.value(0), c.primera);
        EXPECT_EQ(lineas.value(99), "antigua " + QString::number(c.antes));
        EXPECT_EQ(lineas.value(100), nueva);
    }
}

TEST_F(RegistroAccesos, AStartActionRestartsTheFileWithItsSecondItem)
{
    Escribir(30);
    // The 30 old lines disappear and "Create", the item after the comma, is logged as the action.
    // "Start" alone restarts the file too, but leaves the action field empty.
    TModuloDatos::RegistrarAccesoAPrograma(&formulario, "Start,Create");
    EXPECT_EQ(LineasArchivo(), QStringList({LineaEsperada("Create", "fClientes", "Clientes")}));
    TModuloDatos::RegistrarAccesoAPrograma(&formulario, "Start");
    EXPECT_EQ(LineasArchivo(), QStringList({LineaEsperada("", "fClientes", "Clientes")}));
}

TEST_F(RegistroAccesos, NothingIsLoggedWhenOffWithoutFormOrWithoutAFolder)
{
    // These checks build on each other: the file must still be missing after the first refused
    // call for the second one to prove anything.
    MonitorizarActividadUsuario = false;
    TModuloDatos::RegistrarAccesoAPrograma(&formulario, "Create");
    EXPECT_EQ(LineasArchivo(), QStringList({"<sin archivo>"}));

    MonitorizarActividadUsuario = true;
    TModuloDatos::RegistrarAccesoAPrograma(nullptr, "Create");
    EXPECT_EQ(LineasArchivo(), QStringList({"<sin archivo>"}));

    // a folder that does not exist: the event goes unlogged, quietly
    DirectorioTrabajo = carpeta.path() + "/no/existe/";
    TModuloDatos::RegistrarAccesoAPrograma(&formulario, "Create");
    // The missing folder must not be created as a side effect of trying to log.
    EXPECT_FALSE(QFileInfo::exists(DirectorioTrabajo));
}

TEST_F(RegistroAccesos, TheActivityLogIsOffWithoutAFileAndKeepsEveryLineWithOne)
{
    // The fixture doesn't save these two globals, so the test keeps them and puts them back at its
    // end.
    const QString archivoAnterior = ArchivoLog;
    const QString usuarioAnterior = CodigoUsuarioActual;
    CodigoUsuarioActual = "ANA";
    // LineasLog is shared by the whole program; lines from earlier activity would upset the counts
    // below.
    LineasLog.Clear();

    ArchivoLog.clear();
    TModuloDatos::RegistrarLog("SELECT 1");
    EXPECT_EQ(LineasLog.Count(), 0);

    ArchivoLog = carpeta.path() + "/actividad.log";
    TModuloDatos::RegistrarLog("SELECT *\r\nFROM CLIENTE");
    TModuloDatos::RegistrarLog("UPDATE X");
    // The line break inside the statement becomes one space, so a statement takes one line of the
    // log. The time 10:11:12.345 is written with a colon before the milliseconds.
    const QStringList esperadas = {"ANA|2026/12/17|10:11:12:345|SELECT * FROM CLIENTE",
                                   "ANA|2026/12/17|10:11:12:345|UPDATE X"};
    // The same lines are held in memory and in the file, in the order of the calls.
    EXPECT_EQ(LineasLog.Lines(), esperadas);
    EXPECT_EQ(Lineas(LeerTexto(ArchivoLog)), esperadas);

    LineasLog.Clear();
    ArchivoLog = archivoAnterior;
    CodigoUsuarioActual = usuarioAnterior;
}

// The frame's closing logs every program still open, but for its own forms.
TEST_F(RegistroAccesos, ClosingTheMainFormLogsTheOpenPrograms)
{
    TfGENEINIC marco(Application());
    TForm ventas(Application()), ganancias(Application()), parametros(Application());
    ventas.SetName("fVENTFAC");
    ventas.SetCaption("Facturas");
    ganancias.SetName("fGENEGANA");
    ganancias.SetCaption("Ganancias");
    // fGENEPARA is expected to stay out of the log while fGENEGANA is in it, so the prefix fGENE
    // alone doesn't make a form one of the frame's own.
    parametros.SetName("fGENEPARA");
    marco.FormCloseMenu(nullptr, nullptr);
    QStringList propias;
    // Other forms alive in the process may be logged as well, so just the names this test is about
    // are kept. The comparison also fixes their order: fGENEGANA, created after fVENTFAC, is
    // logged before it.
    for (const QString& linea : LineasArchivo())
        if (linea.contains(", fVENTFAC,") || linea.contains(", fGENE"))
            propias << linea;
    EXPECT_EQ(propias, QStringList({LineaEsperada("Close", "fGENEGANA", "Ganancias"),
                                    LineaEsperada("Close", "fVENTFAC", "Facturas")}));
}

// Opens real connections that differ in catalog and program name, so the server's process list
// holds known entries. A session counts as active while its connection stays in the vector.
class ProcesosServidor : public EntornoEstructura {
protected:
    std::vector<std::unique_ptr<TADOConnection>> sesiones;

    void TearDown() override
    {
        // The connections close before the base fixture takes its environment down, since an open
        // session keeps its database in use.
        sesiones.clear();
        EntornoEstructura::TearDown();
    }

    // The program text is appended directly to what Cadena returns, so that string has to end
    // where the program name is expected. The suite's names have the form
    // "QuorixERP_program|user".
    void Sesion(const QString& catalogo, const QString& programa)
    {
        auto c = std::make_unique<TADOConnection>();
        c->SetConnectionString(Cadena(catalogo) + programa);
        c->Open();
        sesiones.push_back(std::move(c));
    }
};

TEST_F(ProcesosServidor, UsersAndSessionsOfTheSuitesProgramsOnItsDatabases)
{
    CrearBaseDatos("OTRA");
    Sesion("GENERAL", "QuorixERP_VENTAS|ANA");
    Sesion("EMPRESA1", "QuorixERP_COMPRAS|ANA");
    Sesion("EMPRESA1", "QuorixERP_VENTAS|LUIS");
    Sesion("EMPRESA1", "QuorixERP_MI_PROG|PEPE"); // not one of the suite's own programs
    Sesion("GENERAL", "QuorixERP_VENTAS|");       // no user yet
    Sesion("GENERAL", "OTRO|JUAN");               // another program
    Sesion("OTRA", "QuorixERP_VENTAS|ROSA");      // another database

    // ANA has two sessions but is listed once. PEPE appears here although his program isn't one of
    // the suite's own; JUAN and ROSA are left out by program and by database.
    EXPECT_EQ(TModuloDatos::GetNombreUsuariosAplicacion(), "ANA\r\nLUIS\r\nPEPE");
    // ANA and LUIS. PEPE is in the list above but not in this count, which takes the suite's own
    // programs.
    EXPECT_EQ(TModuloDatos::GetNumeroUsuariosActivos(), 2);
    // one client process: its sessions count once per user, the one without user too
    EXPECT_EQ(TModuloDatos::GetNumeroSesionesActivas(""), 3);
    EXPECT_EQ(TModuloDatos::GetNumeroSesionesActivas("ANA"), 1);
    EXPECT_EQ(TModuloDatos::GetNumeroSesionesActivas("PEPE"), 0);
    // The quote must reach the server as part of the name: nobody matches, and the check on
    // Mensajes below shows that no error was reported.
    EXPECT_EQ(TModuloDatos::GetNumeroSesionesActivas("O'Neil"), 0);
    // Several of the sessions run VENTAS, yet they come from this one process, so they make one
    // instance.
    EXPECT_EQ(TModuloDatos::GetNumeroInstanciasAplicacion("VENTAS"), 1);
    EXPECT_EQ(TModuloDatos::GetNumeroInstanciasAplicacion("NOMINAS"), 0);
    // Other users may be connected to the same server, so the test looks for the current one
    // instead of comparing the whole list.
    EXPECT_TRUE(TModuloDatos::GetNombreUsuariosRed().split("\r\n").contains(GetNombreUsuarioWindows()))
        << TModuloDatos::GetNombreUsuariosRed().toStdString();
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();

    // Closing the connections must empty the results at once, which shows that they are read from
    // the server at each call and not kept.
    sesiones.clear();
    EXPECT_EQ(TModuloDatos::GetNombreUsuariosAplicacion(), "");
    EXPECT_EQ(TModuloDatos::GetNumeroUsuariosActivos(), 0);
}

TEST_F(ProcesosServidor, AnAliasWithAQuoteStaysALiteral)
{
    AliasBaseDatosGeneral = "GEN'ERAL";
    Sesion("GENERAL", "QuorixERP_VENTAS|ANA");
    // The session on GENERAL would count under the right alias. With the quote in it the alias
    // matches no catalog, so the result is 0 and no error is reported.
    EXPECT_EQ(TModuloDatos::GetNumeroUsuariosActivos(), 0);
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();
}

TEST_F(ProcesosServidor, ThePurgeDeletesTheRowsOlderThanTheHorizon)
{
    const int horizonteAnterior = RegistroAccesoHorizonte;
    SetClock(&InstanteAccesos);
    Ejecutar("EMPRESA1", "CREATE TABLE REGACCES (Id INT NOT NULL PRIMARY KEY, Fecha DATETIME NULL)");
    // The literals are month/day/year: '12/03/2026' is 3 December, the limit case of the purge
    // below.
    Ejecutar("EMPRESA1", "INSERT INTO REGACCES VALUES (1, '12/01/2026'), (2, '12/02/2026'), (3, '12/03/2026'), "
                         "(4, '12/16/2026')");
    const auto quedan = [this] { return Filas("EMPRESA1", "SELECT Id FROM REGACCES ORDER BY Id").join(","); };

    // A horizon of zero switches the purge off; it doesn't mean "delete everything before today".
    RegistroAccesoHorizonte = 0;
    TModuloDatos::LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(quedan(), "1,2,3,4");
    RegistroAccesoHorizonte = 2; // 14 days before 17/12: 03/12 stays
    // The clock reads 10:11:12 but row 3 is dated at midnight, so subtracting 14 days with the
    // time included would delete it. It stays because the limit is a whole day. Rows 1 and 2 lie
    // before that day and go.
    TModuloDatos::LimpiarHistorialRegistroAccesos();
    EXPECT_EQ(quedan(), "3,4");
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join("\n").toStdString();

    // This fixture doesn't restore the horizon or the clock, so the test does it itself.
    RegistroAccesoHorizonte = horizonteAnterior;
    SetClock(nullptr);
}

TEST_F(ProcesosServidor, SavedQueriesAndReportsByApplicationAndUserProfile)
{
    PathBaseDatosGeneral = CarpetaInstalacion();
    ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
    // ANA is authorised through her profile VENDEDOR as well as through her own code. LUIS and
    // PEPE have no row here, and so no profile.
    Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, CodigoUsuarioPerfil) VALUES ('ANA', 'Ana', 'VENDEDOR')");
    Ejecutar("EMPRESA1", "CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
                         "Instrucciones TEXT NULL, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, Descripcion))");
    // Instrucciones holds name=value lines. The lists vary on purpose: a space after the comma,
    // "Ventas" in mixed case, "vendedor" in lower case and a trailing comma must all still match.
    Ejecutar("EMPRESA1",
             "INSERT INTO FILTRO VALUES "
             "('SQL', 'Ventas del mes', 'AplicacionesContenedoras=VENTAS, COMPRAS' + CHAR(13) + CHAR(10)), "
             "('SQL', 'Margen', 'AplicacionesContenedoras=Ventas' + CHAR(13) + CHAR(10) + "
             "'UsuariosAutorizados=JEFE,vendedor' + CHAR(13) + CHAR(10)), "
             "('SQL', 'Secreto', 'AplicacionesContenedoras=VENTAS' + CHAR(13) + CHAR(10) + "
             "'UsuariosAutorizados=JEFE' + CHAR(13) + CHAR(10)), "
             "('SQL', 'Nominas', 'AplicacionesContenedoras=NOMINAS'), "
             "('GeneradorInformes', 'Informe de ventas', 'AplicacionesContenedoras=VENTAS'), "
             // the report designer lists user codes, each followed by ","
             "('GeneradorInformes', 'Informe de Ana', 'AplicacionesContenedoras=VENTAS' + CHAR(13) + CHAR(10) + "
             "'UsuariosAutorizados=LUIS,ana,' + CHAR(13) + CHAR(10))");
    struct Caso {
        const char* usuario;
        const char* aplicaciones;
        const char* tipo;
        QString lista;
    };
    // For ANA and "ventas", "Ventas del mes" is open to everybody and "Margen" names her profile;
    // "Secreto" admits JEFE alone and "Nominas" belongs to another program. No user and no program
    // lists everything, but a user without a program gets nothing. The type ConsultasSQL reads the
    // rows stored under 'SQL'.
    const Caso casos[] = {
        {"", "", "ConsultasSQL", "Margen\r\nNominas\r\nSecreto\r\nVentas del mes\r\n"},
        {"ANA", "ventas", "ConsultasSQL", "Margen\r\nVentas del mes\r\n"},
        {"ANA", "NOMINAS,VENTAS", "ConsultasSQL", "Margen\r\nNominas\r\nVentas del mes\r\n"},
        {"ANA", "", "ConsultasSQL", ""},
        {"LUIS", "VENTAS", "ConsultasSQL", "Ventas del mes\r\n"},
        {"", "", "GeneradorInformes", "Informe de Ana\r\nInforme de ventas\r\n"},
        {"ANA", "VENTAS", "GeneradorInformes", "Informe de Ana\r\nInforme de ventas\r\n"},
        {"PEPE", "VENTAS", "GeneradorInformes", "Informe de ventas\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.usuario) + "/" + c.aplicaciones + "/" + c.tipo);
        // The names come back in alphabetical order and each ends in CR LF, the last one too,
        // unlike the user list of GetNombreUsuariosAplicacion.
        EXPECT_EQ(TModuloDatos::GetFormatosPersonalizados(c.usuario, c.aplicaciones, c.tipo), c.lista);
    }
}

} // namespace
