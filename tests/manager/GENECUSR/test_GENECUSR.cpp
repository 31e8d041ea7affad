// The personal configuration: what it reads from and writes to the user's
// section of the INI file, the dashboard list, the restart and the change
// of the logged-in user's password.
#include "genew/datamodule/UsuariosPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "manager/GENECUSR.h"
#include "platform/component/ClassRegistry.h"
#include "platform/os/FakesOs.h"
#include "platform/os/Procesos.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"

#include "support/PixelesPrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The path need not exist, because the launcher of the fixture records the call without starting a
// program.
QString EjecutablePrueba() { return QStringLiteral("/opt/quorix/bin/ZAVUVO"); }

const QString Aviso = "I|Tenga en cuenta que, en dimensiones críticas de la Ventana Principal, la visualización de "
                      "ciertos elementos puede verse afectada";
const QString Reinicio = "C|Para hacer efectivos los cambios realizados es necesario reiniciar la aplicación. ¿Desea "
                         "hacerlo ahora?";

// Runs the form against a real frame and a small user table in which ANA has the password "vieja".
// The INI file and the program's folder are both in a temporary directory, so nothing of the
// machine's own configuration is read or changed.
class ConfiguracionPersonal : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    // Built on the frame, so it has to be destroyed before it; TearDown resets the two in that
    // order.
    std::unique_ptr<EntornoUsuarios> usuarios;
    TLanzadorFalso lanzador;
    TTerminateHook hookAnterior;
    QString iniAnterior, ejecutableAnterior, actual;
    int terminaciones = 0;

    void SetUp() override
    {
        // Every path of the fixture comes from this directory, so there is no point in going on
        // without it.
        ASSERT_TRUE(dir.isValid());
        marco = std::make_unique<TfGENEINIC>(Application());
        usuarios = std::make_unique<EntornoUsuarios>(*marco, dir.path());
        usuarios->Alta("ANA", "Usuario", HashRapido("vieja"));
        usuarios->CrearModulo();
        CodigoUsuarioActual = "ANA";
        // The table holds a hash while this global holds the plain text of the same password. The
        // two have to agree at the start, and the password test checks that they still agree after
        // a change.
        ClaveAccesoUsuarioActual = "vieja";
        iniAnterior = ArchivoINI;
        ArchivoINI = dir.filePath("ZAVUVO.INI");
        ejecutableAnterior = DirectorioEjecutable;
        // A restart moves the process to this folder. The value ends in a slash, as a directory
        // prefix.
        DirectorioEjecutable = dir.path() + u'/';
        // The current directory belongs to the whole process and a restart changes it, so it is
        // kept here for TearDown.
        actual = QDir::currentPath();
        TModuloDatos::ArchivoEjecutablePrograma = &EjecutablePrueba;
        hookAnterior = SetTerminateHook([this] { ++terminaciones; });
    }
    void TearDown() override
    {
        SetTerminateHook(hookAnterior);
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        // Leaves the temporary directory before it is deleted with the fixture.
        QDir::setCurrent(actual);
        DirectorioEjecutable = ejecutableAnterior;
        ArchivoINI = iniAnterior;
        usuarios.reset();
        marco.reset();
    }
    // The default "(nada)" makes an absent key visible. A key that the form empties is expected to
    // read back the same way in the cases below.
    static QString Leer(const QString& Clave)
    {
        return TModuloDatos::LeerValorArchivoINI(QString(), TfGENECUSR::Seccion(), Clave, "(nada)");
    }
    // Stores a value where the form will look for it. It must be called before the form is built,
    // since the values are loaded in its constructor.
    static void Guardar(const QString& Clave, const QString& Valor)
    {
        TModuloDatos::GrabarValorArchivoINI(QString(), TfGENECUSR::Seccion(), Clave, Valor);
    }
    QString TextoINI() const
    {
        QFile f(ArchivoINI);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The form's section of the INI file: its lines after the section's name.
    QStringList LineasSeccion() const
    {
        QStringList lineas;
        bool dentro = false;
        // Splits on both kinds of line end and drops blank lines, so the result holds just the
        // lines with content.
        for (const QString& l : TextoINI().split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts)) {
            // Each section header turns collecting on or off by an exact match, so a section whose
            // name merely begins alike, such as "Configuración otro", is left out.
            if (l.startsWith(u'['))
                dentro = l == "[" + TfGENECUSR::Seccion() + "]";
            else if (dentro)
                lineas << l;
        }
        return lineas;
    }
};

} // namespace

TEST_F(ConfiguracionPersonal, LoadingShowsTheStoredValuesOrTheDefaults)
{
    {
        // There is no INI file yet, so what shows here are the defaults. The inner scope destroys
        // this form before values are stored for the second one.
        TfGENECUSR f(Application());
        EXPECT_EQ(f.PageControl1->ActivePage(), f.PaginaGeneral);
        EXPECT_FALSE(f.cbAnularModalidadCoat->Checked());
        EXPECT_EQ(f.cbDimensionesVentanaPrincipal->currentText(), "FullScreen");
        EXPECT_EQ(f.cbModalidadInterfazOperativa->currentText(), "Tabulada");
        EXPECT_EQ(f.cbSituacionInicialMiDashboard->currentText(), "Desactivado");
        EXPECT_TRUE(f.cbDiagnosticoPswMSSQL->Checked());
        EXPECT_EQ(f.lbCfgMiDashboardDefault->count(), 0);
    }
    Guardar("AnularModalidadCoat", "SI");
    Guardar("DimensionesVentanaPrincipal", "HD 1280x720");
    Guardar("MagnificacionAplicacion", "No existe");
    Guardar("DiagnosticoAgenteMSSQL", "NO");
    Guardar("CfgMiDashboardDefault", "Ventas|https://a.example/v·Stock|https://a.example/s");
    TfGENECUSR f(Application());
    EXPECT_TRUE(f.cbAnularModalidadCoat->Checked());
    // The traditional look leaves the three combos disabled until unchecked.
    for (TComboBox* c : {f.cbAspectoAplicacion, f.cbMagnificacionAplicacion, f.cbDimensionesVentanaPrincipal})
        EXPECT_FALSE(c->isEnabled()) << c->Name().toStdString();
    // The click unticks the box as a user would. The combos were filled from the file while
    // disabled, so their stored values appear at once.
    f.cbAnularModalidadCoat->click();
    EXPECT_TRUE(f.cbDimensionesVentanaPrincipal->isEnabled());
    EXPECT_EQ(f.cbDimensionesVentanaPrincipal->currentText(), "HD 1280x720");
    EXPECT_EQ(f.cbMagnificacionAplicacion->currentIndex(), -1); // a value not listed selects none
    EXPECT_FALSE(f.cbDiagnosticoAgenteMSSQL->Checked());
    ASSERT_EQ(f.lbCfgMiDashboardDefault->count(), 2);
    EXPECT_EQ(f.lbCfgMiDashboardDefault->item(0)->text(), "Ventas - https://a.example/v");
}

TEST_F(ConfiguracionPersonal, ApplyingWritesTheKeysOfTheCase)
{
    // One case is a set of edits on a newly loaded form, the answers for its dialogs, the messages
    // expected in order and the keys to read back after applying.
    struct Caso {
        const char* nombre;
        std::function<void(TfGENECUSR&)> accion;
        // Answers are taken in order. When they run out a prompt counts as cancelled, which is how
        // the case with "Stock" alone leaves the address without an answer.
        QStringList respuestas;
        QStringList mensajes;
        // key=value pairs expected afterwards ("(nada)" for a key not there)
        QStringList claves;
    };
    // Builds the action for one window size. The lambda keeps just the pointer, which is sound
    // because the sizes passed in are string literals and last as long as the program.
    const auto dimension = [](const char* d) {
        return [d](TfGENECUSR& f) { f.cbDimensionesVentanaPrincipal->setCurrentText(d); };
    };
    const Caso casos[] = {
        {"a small window warns and is saved", dimension("VGA 640x480"), {}, {Aviso, Reinicio},
         {"DimensionesVentanaPrincipal=VGA 640x480", "CfgMiDashboard=layout"}},
        {"full screen never warns", dimension("FullScreen"), {}, {Reinicio},
         {"DimensionesVentanaPrincipal=FullScreen"}},
        {"a window above the minimum does not warn", dimension("WXGA 1360x768"), {}, {Reinicio},
         {"DimensionesVentanaPrincipal=WXGA 1360x768"}},
        {"resetting writes only the three look keys, empty",
         [](TfGENECUSR& f) {
             // The reset wins over the other edits of look and dashboard made here. The file keeps
             // HD 1280x720, Lateral, the Ventas panel and the layout, while the stored
             // AspectoAplicacion, Basic, is emptied. The small window still raises its warning,
             // and the diagnostic switch is still written, as NO.
             f.cbReinicializarValores->SetChecked(true);
             f.cbDimensionesVentanaPrincipal->setCurrentText("VGA 640x480");
             f.cbModalidadInterfazOperativa->setCurrentText("Clasica");
             f.lbCfgMiDashboardDefault->clear();
             f.cbForzarReinicioDashboard->SetChecked(true);
             f.cbDiagnosticoPswMSSQL->SetChecked(false);
         },
         {}, {Aviso, Reinicio},
         {"AnularModalidadCoat=(nada)", "AspectoAplicacion=(nada)", "MagnificacionAplicacion=(nada)",
          "DimensionesVentanaPrincipal=HD 1280x720", "ModalidadInterfazOperativa=Lateral",
          "CfgMiDashboardDefault=Ventas|https://a.example/v", "CfgMiDashboard=layout", "DiagnosticoPswMSSQL=NO"}},
        {"forcing the dashboard empties its layout",
         [](TfGENECUSR& f) { f.cbForzarReinicioDashboard->SetChecked(true); }, {}, {Reinicio},
         {"CfgMiDashboard=(nada)", "CfgMiDashboardDefault=Ventas|https://a.example/v"}},
        {"a new panel changes the list and empties the layout",
         [](TfGENECUSR& f) { f.pbAgregar->click(); }, {"Stock", "https://a.example/s"},
         {"P|Introduzca el título del nuevo elemento:|", "P|Introduzca la dirección Web del nuevo elemento (url):|",
          Reinicio},
         {"CfgMiDashboardDefault=Ventas|https://a.example/v·Stock|https://a.example/s", "CfgMiDashboard=(nada)"}},
        {"a panel whose address is cancelled adds nothing", [](TfGENECUSR& f) { f.pbAgregar->click(); },
         {"Stock"},
         {"P|Introduzca el título del nuevo elemento:|", "P|Introduzca la dirección Web del nuevo elemento (url):|",
          Reinicio},
         {"CfgMiDashboardDefault=Ventas|https://a.example/v", "CfgMiDashboard=layout"}},
        {"the checks and certificates are written",
         [](TfGENECUSR& f) {
             // DiagnosticoRealizacionBackupBD is left alone here and yet expected as SI: the
             // switches are written with their shown state, not just the changed ones.
             f.cbAnularModalidadCoat->SetChecked(true);
             f.cbDiagnosticoComprobacionDLLs->SetChecked(false);
             f.cbTipoUbicacionCertificado->setCurrentText("Externa");
         },
         {}, {Reinicio},
         {"AnularModalidadCoat=SI", "DiagnosticoComprobacionDLLs=NO", "DiagnosticoRealizacionBackupBD=SI",
          "TipoUbicacionCertificado=Externa"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case starts from the same stored values, so what one case writes cannot help or
        // harm the next.
        QFile::remove(ArchivoINI);
        // Another user's section stays as it was.
        TModuloDatos::GrabarValorArchivoINI(QString(), "Configuración otro", "DimensionesVentanaPrincipal", "X 1x1");
        Guardar("DimensionesVentanaPrincipal", "HD 1280x720");
        Guardar("ModalidadInterfazOperativa", "Lateral");
        Guardar("AspectoAplicacion", "Basic");
        Guardar("CfgMiDashboardDefault", "Ventas|https://a.example/v");
        Guardar("CfgMiDashboard", "layout");
        mensajesUsuarios.clear();
        respuestasUsuarios = c.respuestas;
        // The form is on the heap because it deletes itself after closing. The guarded pointer
        // turns null at that moment, which is what the test looks at.
        QPointer<TfGENECUSR> f = new TfGENECUSR(Application());
        f->show();
        c.accion(*f);
        f->pbAplicar->click();
        // A deferred deletion waits for the event loop, and none is running here; sending the
        // pending events of that kind carries it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull()) << "the form frees itself once closed";
        // Deleting null does nothing. If the form did not free itself, this keeps it from living
        // on into the next case.
        delete f.data();
        EXPECT_EQ(mensajesUsuarios, c.mensajes);
        // Each pair is cut at its first equals sign: the key is the part before it and the value
        // all that follows, so an equals sign inside a value would be kept.
        for (const QString& par : c.claves)
            EXPECT_EQ(Leer(par.section(u'=', 0, 0)), par.section(u'=', 1)) << par.toStdString();
        EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(QString(), "Configuración otro", "DimensionesVentanaPrincipal", ""),
                  "X 1x1");
        // No case answers SI to the restart question, so applying must save without starting a
        // program.
        EXPECT_TRUE(lanzador.llamadas.isEmpty());
    }
    // Every key the form writes is in the user's own section.
    EXPECT_TRUE(LineasSeccion().contains("DiagnosticoPswMSSQL=SI"));
    // Looks at the file left by the last case. One occurrence in the whole text, together with the
    // check above, means that no other section received the key.
    EXPECT_EQ(TextoINI().count("DiagnosticoPswMSSQL="), 1);
}

TEST_F(ConfiguracionPersonal, RestartingStartsTheProgramsOwnFileAndEndsThisOne)
{
    respuestasUsuarios = {"SI"};
    // Held by a plain pointer, since the form frees itself; it is not touched again after the
    // click.
    TfGENECUSR* f = new TfGENECUSR(Application());
    f->pbAplicar->click();
    // The checks below index the first call, so the test stops here if there was none.
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    // The file name as it is: an upper-cased one would not exist here.
    EXPECT_EQ(lanzador.llamadas[0].programa, "/opt/quorix/bin/ZAVUVO");
    // The expected arguments come from splitting the frame's own parameter line. The "x " takes
    // the place of the program name, which mid(1) then drops.
    EXPECT_EQ(lanzador.llamadas[0].argumentos, DividirLineaComandos("x " + marco->GetParametrosEntrada()).mid(1));
    EXPECT_FALSE(lanzador.llamadas[0].esperando);
    // Both sides are resolved to their canonical path, because the temporary directory may be
    // reached through a symbolic link.
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(terminaciones, 1);
    // Frees the closed form now, while the frame and the user table of the fixture still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ConfiguracionPersonal, TheDashboardListMovesAndDeletesPanels)
{
    Guardar("CfgMiDashboardDefault", "A|a·B|b·C|c");
    TfGENECUSR f(Application());
    // Condenses the list to the first letter of each entry plus the current row: "BAC:1" means the
    // order B, A, C with A selected.
    const auto lista = [&] {
        QStringList t;
        for (int i = 0; i < f.lbCfgMiDashboardDefault->count(); ++i)
            t << f.lbCfgMiDashboardDefault->item(i)->text().left(1);
        return t.join("") + ":" + QString::number(f.lbCfgMiDashboardDefault->currentRow());
    };
    f.lbCfgMiDashboardDefault->setCurrentRow(0);
    f.pbSubir->click(); // the first cannot go up
    EXPECT_EQ(lista(), "ABC:0");
    f.pbBajar->click();
    // The selection travels with the panel: A goes from row 0 to row 1 and stays current, so the
    // next deletion removes A.
    EXPECT_EQ(lista(), "BAC:1");
    f.pbBorrar->click(); // the one before becomes current
    EXPECT_EQ(lista(), "BC:0");
    f.pbBorrar->click(); // the first gone: the new first
    EXPECT_EQ(lista(), "C:0");
    // Nothing has been applied, so the stored list still has its three panels and they all come
    // back. The selected row is not part of this check.
    f.pbRestablecer->click();
    EXPECT_EQ(lista().left(3), "ABC");
}

TEST_F(ConfiguracionPersonal, ChangingThePassword)
{
    const QString inicio = "C|Este proceso cambiará su Clave de Acceso actual. ¿Desea continuar?";
    const QString actual = "P|Introduzca su Clave de Acceso actual: |Password";
    const QString nueva = "P|Introduzca su nueva Clave de Acceso: |Password";
    const QString enBlanco = "C|Su Clave de Acceso actual quedará en blanco. ¿Desea continuar?";
    const QString sustituir = "C|Su Clave de Acceso actual será sustituida por la nueva. ¿Desea continuar?";
    const QString noCoincide = "A|La clave intruducida no coincide con su Clave de Acceso actual";
    struct Caso {
        const char* nombre;
        QStringList respuestas;
        QStringList mensajes;
        QString clave; // the password the stored value now matches
    };
    // The steps are the opening question, the current password, the new one, an extra question
    // when the new one is empty, and the final confirmation. A NO or a wrong password ends the
    // sequence there, so the expected messages stop at that point.
    const Caso casos[] = {
        {"NO at the start", {"NO"}, {inicio}, "vieja"},
        {"a wrong current password changes nothing", {"SI", "otra"}, {inicio, actual, noCoincide}, "vieja"},
        {"a new password", {"SI", "vieja", "Nueva#1", "SI"}, {inicio, actual, nueva, sustituir}, "Nueva#1"},
        {"NO to the replacement", {"SI", "vieja", "Nueva#1", "NO"}, {inicio, actual, nueva, sustituir}, "vieja"},
        {"an empty one, confirmed", {"SI", "vieja", "", "SI", "SI"}, {inicio, actual, nueva, enBlanco, sustituir},
         ""},
        {"an empty one, refused", {"SI", "vieja", "", "NO"}, {inicio, actual, nueva, enBlanco}, "vieja"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A case may have changed the password, so both the stored hash and the plain text in
        // memory are set back before each one.
        usuarios->Fijar("ANA", "ClaveAcceso", HashRapido("vieja"));
        ClaveAccesoUsuarioActual = "vieja";
        mensajesUsuarios.clear();
        respuestasUsuarios = c.respuestas;
        {
            TfGENECUSR f(Application());
            f.pbCambiarClave->click();
        }
        EXPECT_EQ(mensajesUsuarios, c.mensajes);
        const QString almacenada = usuarios->Columna("ANA", "ClaveAcceso");
        // The stored text is tested with the module's own comparison, as a login would do, and not
        // against a fixed hash.
        EXPECT_TRUE(TModuloDatos::ClaveAccesoCoincide(c.clave, almacenada)) << almacenada.toStdString();
        // The copy in memory has to follow a change and stay put after a refusal, or the next
        // check of the current password would use the wrong one.
        EXPECT_EQ(ClaveAccesoUsuarioActual, c.clave);
        // An empty password is stored as empty text and not as a hash. It also needs its own
        // branch because every string contains the empty one, so the other check could not hold.
        if (c.clave.isEmpty()) {
            EXPECT_EQ(almacenada, "");
        } else {
            EXPECT_FALSE(almacenada.contains(c.clave)); // a hash, never the password
        }
        // No password is ever shown.
        for (const QString& m : mensajesUsuarios)
            for (const char* clave : {"vieja", "Nueva#1", "otra"})
                EXPECT_FALSE(m.contains(clave)) << m.toStdString();
    }
    // The next login takes the new password.
    usuarios->Fijar("ANA", "ClaveAcceso", HashRapido("vieja"));
    respuestasUsuarios = {"SI", "vieja", "Nueva#1", "SI"};
    {
        TfGENECUSR f(Application());
        f.pbCambiarClave->click();
    }
    // The login takes its user and password from these parameters, as if they had come from the
    // command line.
    CodigoUsuarioParametro = "ANA";
    ClaveUsuarioParametro = "Nueva#1";
    QString codigo;
    EXPECT_TRUE(ModuloDatos->AccesoAutorizado(codigo));
    // The old password must now be refused, which shows that it was replaced and not merely joined
    // by the new one.
    ClaveUsuarioParametro = "vieja";
    EXPECT_FALSE(ModuloDatos->AccesoAutorizado(codigo));
}

TEST_F(ConfiguracionPersonal, TheFrameOpensItOnlyForAUserWithAccess)
{
    // The frame creates the form by its class name, so the class has to be registered before the
    // frame is asked for it.
    RegisterClass<TfGENECUSR>();
    usuarios->Alta("LUIS", "Usuario");
    // Access is refused by the program's title, so this text has to match the one the frame looks
    // up.
    usuarios->Fijar("LUIS", "ProgramasNoAccesibles", "Configuración Personal");
    // LUIS goes first because fGENECUSR must still be null for his check; ANA's turn leaves the
    // form open.
    for (const char* usuario : {"LUIS", "ANA"}) {
        SCOPED_TRACE(usuario);
        CodigoUsuarioActual = usuario;
        mensajesUsuarios.clear();
        marco->ConfiguracionPersonalManager();
        const bool abierto = fGENECUSR != nullptr;
        EXPECT_EQ(abierto, QString(usuario) == "ANA");
        if (!abierto) {
            EXPECT_EQ(mensajesUsuarios, QStringList({"I|Vd. no tiene acceso al programa Configuración Personal"}));
        }
    }
    // Destroys the form opened for ANA before the fixture takes down the frame. The class is then
    // unregistered so that later tests find the registry without it.
    delete fGENECUSR;
    UnRegisterClass("TfGENECUSR");
}

TEST_F(ConfiguracionPersonal, Screenshot)
{
    Guardar("CfgMiDashboardDefault", "Ventas|https://a.example/v·Stock|https://a.example/s");
    TfGENECUSR f(Application());
    f.show();
    // Switches to the dashboard page so that the picture shows the two panels stored above.
    TfGENEINIC::SetActiveTab(f.PageControl1, f.PaginaDashboard);
    const QString artefactos = QCoreApplication::applicationDirPath() + "/../test-artifacts/GENECUSR";
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(artefactos);
    EXPECT_TRUE(f.grab().save(artefactos + "/configuracion-personal.png"));
}

TEST_F(ConfiguracionPersonal, TheNewStyleIsMarkedInTheStyleList)
{
    TfGENECUSR f(Application());
    // Both styles are added by hand so that findText gives a valid row for each of them.
    f.cbAspectoAplicacion->addItems({"Donostia", "JativaOscuro"});
    // The theme's own shade of red, so that it is not the text's black.
    marco->ThemeColorSet.SetValues("clRed", "$000000D0");
    const TColor marca = marco->GetBetterColor(clRed);
    // If the mark had the text's colour, the pixel count below would also find the letters and
    // prove nothing.
    ASSERT_NE(marca, clBlack);
    for (const char* estilo : {"Donostia", "JativaOscuro"}) {
        SCOPED_TRACE(estilo);
        QImage imagen(300, 20, QImage::Format_RGB32);
        // A new QImage holds undefined pixels; filling it with white keeps chance colours out of
        // the count.
        imagen.fill(Qt::white);
        {
            // The painter has to be finished before the image is read, so it ends with this inner
            // scope.
            QPainter pintor(&imagen);
            TCanvas canvas(pintor, f.font(), clBlack, clWhite);
            // The drawing handler is called directly with an image as its target, so no drop-down
            // list has to be opened.
            f.cbAspectoAplicacionDrawItem(f.cbAspectoAplicacion, canvas, f.cbAspectoAplicacion->findText(estilo),
                                          imagen.rect(), 0);
        }
        // One pixel of the mark's colour is enough for Donostia, while the other style must have
        // none.
        EXPECT_EQ(Pixeles(imagen, imagen.rect(), marca) > 0, QString(estilo) == "Donostia");
    }
}
