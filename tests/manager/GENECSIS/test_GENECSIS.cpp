// The system configuration form: each control shows and stores its key in
// its page's section, the horizon is checked, invoices and entries are always
// logged, and a save leaves every other line of the file and restarts.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "manager/GENECSIS.h"
#include "platform/os/ArchivoINI.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TPageControl.h"

#include <QFile>
#include <QPlainTextEdit>
#include <deque>
#include <memory>

namespace {

// The message service is installed as a plain function address, so it cannot carry an object; the
// recorded texts and the scripted answers are therefore static. They outlive a test, and SetUp
// empties both before the form can raise a message.
struct Respuestas {
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    // Each call is recorded as its type, a colon and its text, such as "A: El horizonte...". Just
    // type C, a confirmation, gets an answer: the front of guion, which is then removed, or
    // ValorDefecto once the script is empty. With guion {"NO"} the first question gets NO and a
    // second one its default. For other types Respuesta is left as the caller set it.
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        if (Tipo == QLatin1String("C")) {
            Respuesta = guion.empty() ? ValorDefecto : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

QString EjecutablePrueba() { return QStringLiteral("/opt/quorix/bin/ZAVUVO"); }

// The first comment line, the key "Clave ajena" and the section [ANA] belong to none of the form's
// controls; they are here so that a save can be seen to leave them alone. The CRLF ends matter,
// since the tests compare the file byte by byte.
const QByteArray IniBase = "; instalación de pruebas\r\n"
                           "[Configuración]\r\n"
                           "ModoAdministradorActivado=SI\r\n"
                           "NivelCapturaIncidencias=Maximo\r\n"
                           "RegistroAccesosActivado=SI\r\n"
                           "RegistrarAccesoATablas=CLIENTE,ARTICULO\r\n"
                           "Clave ajena=se queda\r\n"
                           "\r\n"
                           "[Microsoft SQL Server]\r\n"
                           "NombreIntercalacionMSSQL=Modern_Spanish_CI_AS\r\n"
                           "AliasBaseDatosGeneral=GENERAL\r\n"
                           "\r\n"
                           "[ANA]\r\n"
                           "AspectoAplicacion=Windows\r\n";

// Gives each test its own INI file, message service, launcher and terminate hook. All of these are
// reached through globals, so the earlier values are kept here and put back afterwards. A test
// calls Abrir before it touches form, which is null until then.
class ConfiguracionSistema : public EntornoEstructura {
protected:
    TLanzadorFalso lanzador;
    std::unique_ptr<TfGENECSIS> form;
    // Raised by the terminate hook in place of ending the process; a completed restart leaves it
    // at 1.
    int terminaciones = 0;
    TTerminateHook hookAnterior;
    TServicioMensaje servicioAnterior = nullptr;
    QString archivoINIAnt, usuarioAnt, iniParametroAnt, idiomaAnt, claveAnt, anularAnt;

    // The base fixture goes first because the INI path is built from its folder. Each global is
    // copied before it is overwritten, or TearDown would put the test's own value back.
    void SetUp() override
    {
        EntornoEstructura::SetUp();
        archivoINIAnt = ArchivoINI;
        usuarioAnt = CodigoUsuarioActual;
        iniParametroAnt = ArchivoINIParametro;
        idiomaAnt = IdiomaParametro;
        claveAnt = ClaveUsuarioParametro;
        anularAnt = AnularModalidadCoat;
        ArchivoINI = carpeta.path() + QStringLiteral("/ZAVUVO.INI");
        CodigoUsuarioActual = QStringLiteral("ANA");
        ArchivoINIParametro = ArchivoINI;
        IdiomaParametro = QStringLiteral("ES");
        // The save test expects this password, encrypted, among the arguments of the restarted
        // program.
        ClaveUsuarioParametro = QStringLiteral("abc");
        AnularModalidadCoat = QStringLiteral("NO");
        // The hook captures this fixture, so it must be taken out before the fixture is destroyed;
        // TearDown does so.
        hookAnterior = SetTerminateHook([this] { ++terminaciones; });
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        Respuestas::textos.clear();
        Respuestas::guion.clear();
        TModuloDatos::ArchivoEjecutablePrograma = &EjecutablePrueba;
        ModoConfiguracionSistema = QStringLiteral("Menu");
    }

    void TearDown() override
    {
        // The form goes first, while the message service, the hook and the INI path it may still
        // use are those of the test.
        form.reset();
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        ServicioMensaje = servicioAnterior;
        SetTerminateHook(hookAnterior);
        ArchivoINI = archivoINIAnt;
        CodigoUsuarioActual = usuarioAnt;
        ArchivoINIParametro = iniParametroAnt;
        IdiomaParametro = idiomaAnt;
        ClaveUsuarioParametro = claveAnt;
        AnularModalidadCoat = anularAnt;
        EntornoEstructura::TearDown();
    }

    // Writes the file first and builds the form afterwards, because the form takes its values from
    // the file when it is constructed. A second call replaces the form; the new one is built
    // before the old one is destroyed, so both exist for a moment.
    void Abrir(const QByteArray& ini)
    {
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
        // Closing flushes the text to disk; the form opens the same file on the next line.
        f.close();
        form = std::make_unique<TfGENECSIS>(Application());
    }

    // Reads without text mode, so CRLF pairs arrive unchanged and can be compared with IniBase. A
    // file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray Ini() const
    {
        QFile f(ArchivoINI);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A control's object name is also its key in the INI file, which lets the table of cases use
    // one string for both. The result is null when no control has that name.
    QWidget* Control(const QString& nombre) const { return form->findChild<QWidget*>(nombre); }
};

TEST_F(ConfiguracionSistema, EachControlShowsItsKeyFromItsPagesSection)
{
    struct Caso {
        QByteArray ini;
        const char* control;
        const char* valor;
    };
    // A missing key shows this box ticked, so an explicit NO is needed to prove that the file is
    // read at all.
    const QByteArray previaNo = "[Configuración]\r\nVisualizacionPreviaActivada=NO\r\n";
    // The cases with a single key under a chosen section show that the section counts:
    // AutenticacionWindows=SI ticks its box under [Configuración] but leaves it at NO under
    // [Microsoft SQL Server].
    const Caso casos[] = {
        {IniBase, "ModoAdministradorActivado", "SI"},
        {IniBase, "ModoControlesNoVisiblesActivado", "NO"}, // missing: unticked
        {IniBase, "VisualizacionPreviaActivada", "SI"},     // missing: ticked
        {previaNo, "VisualizacionPreviaActivada", "NO"},
        {IniBase, "NivelCapturaIncidencias", "Maximo"},
        {IniBase, "CarpetaFTPClienteWebKVO", ""},
        {IniBase, "RegistrarAccesoATablas", "CLIENTE,ARTICULO"},
        {IniBase, "NombreIntercalacionMSSQL", "Modern_Spanish_CI_AS"},
        {IniBase, "AliasBaseDatosGeneral", "GENERAL"},
        // a key of another section is not this one's
        {"[Microsoft SQL Server]\r\nModoAdministradorActivado=SI\r\n", "ModoAdministradorActivado", "NO"},
        {"[Configuración]\r\nAutenticacionWindows=SI\r\n", "AutenticacionWindows", "SI"},
        {"[Microsoft SQL Server]\r\nAutenticacionWindows=SI\r\n", "AutenticacionWindows", "NO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.control);
        SCOPED_TRACE(c.ini.constData());
        Abrir(c.ini);
        QWidget* control = Control(c.control);
        ASSERT_NE(control, nullptr);
        // ValorControl gives the text a control would have in the file, whatever its kind: SI or
        // NO for a tick, the text of a combo, and the lines of a memo joined by commas.
        EXPECT_EQ(TfGENECSIS::ValorControl(control), c.valor);
    }
    Abrir(IniBase);
    EXPECT_EQ(form->Caption(), "Configuración del Sistema");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->TabGeneral);
    // One table per line on screen, one comma-separated value in the file.
    EXPECT_EQ(form->RegistrarAccesoATablas->toPlainText(), "CLIENTE\nARTICULO");
    // The text widget hands back its lines with a bare line feed, so the expected text has its
    // CRLF pairs reduced first.
    EXPECT_EQ(form->MemoVisorZAVUVOINI->toPlainText(), QString::fromUtf8(IniBase).replace("\r\n", "\n"));
    EXPECT_TRUE(form->MemoVisorZAVUVOINI->isReadOnly());
    // A configuration control added to the form or taken from it changes this count.
    EXPECT_EQ(form->ControlesConfiguracion().size(), 34);
}

TEST_F(ConfiguracionSistema, TheAccessLogControlsFollowTheirTicks)
{
    Abrir("[Configuración]\r\nRegistroAccesosActivado=NO\r\n");
    EXPECT_FALSE(form->RegistroAccesosActivado->isEnabled()) << "not the user's to change";
    EXPECT_FALSE(form->RegistrarAccesoATablas->isEnabled());
    EXPECT_FALSE(form->RegistrarAccesoATodasTablas->isEnabled());
    EXPECT_FALSE(form->RegistroAccesoHorizonte->isEnabled());
    // Disabling a Qt widget stops the user, not the code, so the tick can still be set here and
    // its change passed on to the dependent controls.
    form->RegistroAccesosActivado->setChecked(true);
    EXPECT_TRUE(form->RegistrarAccesoATablas->isEnabled());
    EXPECT_TRUE(form->RegistroAccesoHorizonte->isEnabled());
    // Logging all tables makes the list of tables pointless, so the list is closed; the horizon
    // applies either way and stays open.
    form->RegistrarAccesoATodasTablas->setChecked(true);
    EXPECT_FALSE(form->RegistrarAccesoATablas->isEnabled());
    EXPECT_TRUE(form->RegistroAccesoHorizonte->isEnabled());
}

TEST_F(ConfiguracionSistema, AWrongHorizonKeepsTheFormOpenAndSavesNothing)
{
    struct Caso {
        const char* horizonte;
        bool valido;
    };
    // An empty horizon is accepted and zero is the lowest number allowed; a negative, a decimal
    // and a non-number are refused.
    const Caso casos[] = {{"-1", false}, {"x", false}, {"1.5", false}, {"", true}, {"0", true}, {"52", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.horizonte);
        Abrir(IniBase);
        Respuestas::textos.clear();
        form->RegistroAccesoHorizonte->SetText(c.horizonte);
        EXPECT_EQ(form->ValidarConfiguracion(), c.valido);
        EXPECT_EQ(Respuestas::textos.contains("A: El horizonte del Registro de Accesos no es correcto"), !c.valido);
        Respuestas::textos.clear();
        // In the refused cases the question is not reached and this answer stays unused; the
        // assignment on the next pass replaces it.
        Respuestas::guion = {"NO"};
        form->pbGrabarClick(form->pbGrabar);
        EXPECT_EQ(Respuestas::textos.contains("C: La aplicación será reiniciada. ¿Desea continuar con el proceso?"),
                  c.valido);
        EXPECT_EQ(Ini(), IniBase) << "a declined restart writes nothing";
    }
    // Checked after all the cases, so it covers both the refused horizons and the declined
    // restarts.
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
    EXPECT_EQ(terminaciones, 0);
}

TEST_F(ConfiguracionSistema, ASaveWritesEachKeyInItsSectionKeepsTheRestAndRestarts)
{
    Abrir(IniBase);
    // These four edits mix ticks and texts of both sections; the other expected values come from
    // IniBase or from the form's defaults.
    form->ModoControlesNoVisiblesActivado->setChecked(true);
    form->RegistroAccesoHorizonte->SetText("26");
    form->AutenticacionWindows->setChecked(true);
    form->PathArchivosTemporales->SetText("/tmp/quorix");
    Respuestas::guion = {"SI"};
    form->pbGrabarClick(form->pbGrabar);

    // Built after the save, so it reads what is now on disk and not the form's state.
    TArchivoINI ini(ArchivoINI);
    // The table list starts as CLIENTE,ARTICULO and is saved with FACTURA, ASIENTO, APUNTE,
    // EMITIDA and RECIBIDA added, although nobody typed them.
    const struct {
        const char* seccion;
        const char* clave;
        const char* valor;
    } claves[] = {
        {"Configuración", "ModoAdministradorActivado", "SI"},
        {"Configuración", "ModoControlesNoVisiblesActivado", "SI"},
        {"Configuración", "RegistroAccesosActivado", "SI"},
        {"Configuración", "RegistrarAccesoATablas", "CLIENTE,ARTICULO,FACTURA,ASIENTO,APUNTE,EMITIDA,RECIBIDA"},
        {"Configuración", "RegistroAccesoHorizonte", "26"},
        {"Configuración", "VisualizacionPreviaActivada", "SI"},
        {"Configuración", "NivelCapturaIncidencias", "Maximo"},
        {"Configuración", "AnularModalidadCoat", "NO"},
        {"Configuración", "AutenticacionWindows", "SI"},
        {"Configuración", "Clave ajena", "se queda"},
        {"Microsoft SQL Server", "NombreIntercalacionMSSQL", "Modern_Spanish_CI_AS"},
        {"Microsoft SQL Server", "PathArchivosTemporales", "/tmp/quorix"},
        {"Microsoft SQL Server", "TipoBaseDatos", ""}, // missing: written empty, as shown
        {"ANA", "AspectoAplicacion", "Windows"},
    };
    // The default "<falta>" tells an absent key from an empty one: TipoBaseDatos has to come back
    // as empty text, not as "<falta>".
    for (const auto& c : claves)
        EXPECT_EQ(ini.LeerTexto(c.seccion, c.clave, "<falta>"), c.valor) << c.seccion << "/" << c.clave;
    // A key must not be written a second time under another section, neither the server's nor the
    // user's.
    EXPECT_FALSE(ini.ExisteClave("Microsoft SQL Server", "AutenticacionWindows"));
    EXPECT_FALSE(ini.ExisteClave("ANA", "ModoAdministradorActivado"));
    // The head of the file shows that the comment line and the order of the lines survive as well
    // as the values.
    EXPECT_TRUE(Ini().startsWith("; instalación de pruebas\r\n[Configuración]\r\nModoAdministradorActivado=SI\r\n"));

    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "/opt/quorix/bin/ZAVUVO");
    // The restarted program receives the user, the INI file, the language and the password, so it
    // comes back in the same session. The password is passed encrypted, hence the same function is
    // applied to the expected value.
    EXPECT_EQ(lanzador.llamadas[0].argumentos,
              QStringList({"U=ANA", "I=" + ArchivoINI, "T=ES", "P=" + TfGENEINIC::EncriptarTextoKVO("abc")}));
    EXPECT_FALSE(lanzador.llamadas[0].esperando);
    EXPECT_EQ(terminaciones, 1);
}

TEST_F(ConfiguracionSistema, ChangingADatabaseSettingRemindsToUpdateTheTables)
{
    Abrir(IniBase);
    for (TComboBox* c : {form->NombreIntercalacionMSSQL, form->NivelAislamientoTransaccionesMSSQL,
                         form->ReplicacionBDActivada, form->NombreServicioAgenteMSSQL}) {
        Respuestas::textos.clear();
        // Qt sends activated when the user picks an item, not when code changes the index, so the
        // signal is raised by hand.
        emit c->activated(1);
        EXPECT_EQ(Respuestas::textos,
                  QStringList({"I: Recuerde que si cambia este dato debe actualizar todas las tablas de todas las "
                               "bases de datos posteriormente para que los cambios sean efectivos"}))
            << c->objectName().toStdString();
    }
    // The last combo of the loop left its reminder in the list; without this the next check would
    // fail on it.
    Respuestas::textos.clear();
    emit form->FormatoFechaSQL->activated(1);
    EXPECT_TRUE(Respuestas::textos.isEmpty());
}

} // namespace
