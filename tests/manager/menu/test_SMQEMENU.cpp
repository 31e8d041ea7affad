// The manager's main window: its menu, the launcher of module programs and
// special applications, the pending-update question, the administration
// entries and the main window's activation.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEACTS.h"
#include "manager/GENEACER.h"
#include "manager/SMQEMENU.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <deque>
#include <memory>

namespace {

// The messages that reach the common routines, answered from a script.
struct Respuestas {
    // Static because ServicioMensaje is a plain function pointer and can carry no object. The
    // lists therefore outlive a test, and SetUp empties them before each one.
    static inline QStringList textos;
    static inline std::deque<QString> guion;
    static void Servicio(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
    {
        textos << Tipo + QStringLiteral(": ") + Texto;
        // Only the types C and P take an answer from the script. Once it is empty, C gets its
        // default and P an empty text; other types are recorded, leave Respuesta alone and use up
        // no answer.
        if (Tipo == QLatin1String("C") || Tipo == QLatin1String("P")) {
            Respuesta = guion.empty() ? (Tipo == QLatin1String("C") ? ValorDefecto : QString()) : guion.front();
            if (!guion.empty())
                guion.pop_front();
        }
    }
};

QString ejecutablePrueba = QStringLiteral("/opt/quorix/bin/ZAVUVO");
QString EjecutablePrueba() { return ejecutablePrueba; }

// Builds the main window over the structure of the base fixture, with messages, program starts and
// the end of the program going to recorders that the tests read. The globals saved in the fields
// ending in Ant are put back in TearDown.
class MenuPrincipal : public EntornoEstructura {
protected:
    TLanzadorFalso lanzador;
    TfSMQEMENU* form = nullptr;
    QString bin;
    int terminaciones = 0;
    TTerminateHook hookAnterior;
    TServicioMensaje servicioAnterior = nullptr;
    QString directorioEjecutableAnt, archivoINIAnt, usuarioAnt, iniParametroAnt, idiomaAnt, claveAnt, modosAnt,
        aspectoAnt, notificacionesAnt, nivelAnt, actualAnt;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        directorioEjecutableAnt = DirectorioEjecutable;
        archivoINIAnt = ArchivoINI;
        usuarioAnt = CodigoUsuarioActual;
        iniParametroAnt = ArchivoINIParametro;
        idiomaAnt = IdiomaParametro;
        claveAnt = ClaveUsuarioParametro;
        modosAnt = ModosAplicacion;
        aspectoAnt = AspectoAplicacion;
        notificacionesAnt = NotificacionesVersion;
        nivelAnt = NivelCapturaIncidencias;
        // Starting a module moves the process to the bin folder, so the current folder is saved
        // like the globals.
        actualAnt = QDir::currentPath();
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        DirectorioTrabajo = carpeta.path() + u'/';
        bin = carpeta.path() + QStringLiteral("/bin/");
        ASSERT_TRUE(QDir().mkpath(bin));
        DirectorioEjecutable = bin;
        ArchivoINI = DirectorioTrabajo + QStringLiteral("ZAVUVO.INI");
        CodigoUsuarioActual = QStringLiteral("ANA");
        // The space in this path checks that "I=..." travels as a single argument and is not
        // split.
        ArchivoINIParametro = QStringLiteral("/srv/mi carpeta/ZAVUVO.INI");
        IdiomaParametro = QStringLiteral("EN");
        ClaveUsuarioParametro = QStringLiteral("abc");
        ModosAplicacion = QStringLiteral("ADO,evo,Coat");
        AspectoAplicacion = QStringLiteral("Windows");
        // The hook counts the requests to end the program, so a refused login can be tested
        // without ending the test process.
        hookAnterior = SetTerminateHook([this] { ++terminaciones; });
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Respuestas::Servicio;
        Respuestas::textos.clear();
        Respuestas::guion.clear();
        TModuloDatos::ArchivoEjecutablePrograma = &EjecutablePrueba;
        // Created last, so the window's constructor already finds the test paths, user and message
        // service.
        form = new TfSMQEMENU(Application());
    }

    void TearDown() override
    {
        // The window goes while the message service and the terminate hook are still the test
        // ones, so nothing it does on closing reaches the former ones. In MenuConUsuarios form is
        // already null here, and deleting null does nothing.
        delete form;
        form = nullptr;
        ServicioMensaje = servicioAnterior;
        SetTerminateHook(hookAnterior);
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        // The current folder may be the temporary bin, so it is left before the base fixture tears
        // down.
        QDir::setCurrent(actualAnt);
        DirectorioEjecutable = directorioEjecutableAnt;
        ArchivoINI = archivoINIAnt;
        CodigoUsuarioActual = usuarioAnt;
        ArchivoINIParametro = iniParametroAnt;
        IdiomaParametro = idiomaAnt;
        ClaveUsuarioParametro = claveAnt;
        ModosAplicacion = modosAnt;
        AspectoAplicacion = aspectoAnt;
        NotificacionesVersion = notificacionesAnt;
        NivelCapturaIncidencias = nivelAnt;
        EntornoEstructura::TearDown();
    }

    void EscribirINI(const QString& texto) const
    {
        // Replaces the whole file. It is opened without text mode, so the line ends of the callers
        // are written as given.
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }

    QByteArray LeerINI() const
    {
        QFile f(ArchivoINI);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A one-line script with execute permission is enough for a program to be found beside the
    // manager; the tests look only at the recorded call.
    void Ejecutable(const QString& nombre) const
    {
        QFile f(bin + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // CONFAPLI with one row: special application n gets names[n-1] and commands[n-1].
    void Confapli(const QStringList& nombres, const QStringList& comandos)
    {
        // The table is dropped first so that a test can call this repeatedly and each call leaves
        // a single row.
        Ejecutar("GENERAL", "IF OBJECT_ID('CONFAPLI') IS NOT NULL DROP TABLE CONFAPLI");
        ASSERT_TRUE(marco->CreacionTablaSQLOk("CONFAPLI", "?GENERAL", ""));
        QString sql = "INSERT INTO CONFAPLI (IdRegistro";
        QString valores = "VALUES (1";
        // value() gives an empty text past the end of a list, so Confapli({}, {}) writes five
        // unnamed applications. The texts go between quotes as they are, so they must not hold an
        // apostrophe.
        for (int n = 1; n <= 5; ++n) {
            sql += QStringLiteral(", NombreApEspecial%1, EjecutableApEspecial%1").arg(n);
            valores += QStringLiteral(", '%1', '%2'").arg(nombres.value(n - 1), comandos.value(n - 1));
        }
        Ejecutar("GENERAL", sql + ") " + valores + ")");
    }

    // The launcher of a window on screen, as its first show builds it.
    void Construir()
    {
        // Only the first call shows the window; later calls rebuild the launcher on a window that
        // is already visible, which is how the tests check a change in CONFAPLI.
        if (!form->isVisible()) {
            form->EsFormCreate = false; // no login here
            form->show();
        }
        // These sizes give whole tiles: 584 / 4 columns = 146 and 540 / 3 rows = 180.
        form->FormClientWidth = 584;
        form->FormClientHeight = 540;
        form->ConstruirMenuAplicaciones();
    }

    // Null when no such button exists, which lets the tests tell "not built" from "built but
    // hidden".
    TSpeedButton* Boton(int i) const
    {
        return dynamic_cast<TSpeedButton*>(form->Panel1->FindComponent(QStringLiteral("Imagen%1").arg(i)));
    }

    QStringList Parametros() const
    {
        // The order matters, since the lists are compared whole. The password set as "abc" in
        // SetUp has to go out scrambled, not in the clear.
        return {"U=ANA", "I=/srv/mi carpeta/ZAVUVO.INI", "T=EN", "P=" + TfGENEINIC::EncriptarTextoKVO("abc")};
    }
};

TEST_F(MenuPrincipal, TheMenuHasEveryEntryAndOnlyWorkingOnesAreEnabled)
{
    EXPECT_EQ(form->Caption(), "Quorix ERP - Gestor de Aplicaciones Comerciales e Industriales");
    EXPECT_EQ(form->FormStyle(), fsMDIForm);
    EXPECT_EQ(fSMQEMENU, form);
    EXPECT_EQ(FormMenu(form), form->MainMenu1);
    EXPECT_EQ(form->Item("LoNuevodelaVersin1")->Caption(), "Lo Nuevo de la Versión 26 Wexo");
    TMenuItem* raiz = form->MainMenu1->Items();
    QStringList titulos;
    for (int i = 0; i < raiz->Count(); ++i)
        titulos << raiz->Items(i)->Caption();
    EXPECT_EQ(titulos, QStringList({"&Base Datos", "&Aplicaciones", "&Configuración", "&Utilidades", "&Ventana",
                                    "A&yuda"}));
    EXPECT_EQ(form->Item("Ayuda1")->ShortCut(), TextToShortCut("F1"));
    const QStringList base = {"Empresas1", "N1", "CamposdeUsuarioPersonalizados", "N2", "Salir1"};
    TMenuItem* baseDatos = form->Item("BaseDatos1");
    // Stops here on a different count, since the loop below indexes Items(i) by the expected list.
    ASSERT_EQ(baseDatos->Count(), base.size());
    for (int i = 0; i < base.size(); ++i)
        EXPECT_EQ(baseDatos->Items(i)->Name(), base[i]);
    EXPECT_EQ(form->Item("Utilidades1")->Count(), 25);
    EXPECT_EQ(form->Item("Configuracin1")->Count(), 9);

    struct Caso {
        const char* nombre;
        int tag;
        bool habilitado;
    };
    // The tag links an item to its launcher button: 1 to 8 are the modules and 9 to 13 the special
    // applications 1 to 5, so AplicacionEspecial1 carries 8 + 1 = 9. The entries listed with tag 0
    // have no button.
    const Caso casos[] = {{"Finanzas1", 1, true}, {"Personal1", 8, true}, {"AplicacionEspecial1", 9, true},
                          {"AplicacionEspecial5", 13, true}, {"Salir1", 0, true}, {"ConversindeCCCaIBANyBIC1", 0, true},
                          {"Empresas1", 0, true}, {"GestindeCopiasdeSeguridad1", 0, true},
                          {"ActualizacindelaBasedeDatos1", 0, true},
                          {"AcercadelGestordeAplicaciones1", 0, true}, {"DescargadelaUltimaVersindeQuorixERP1", 0, true},
                          {"InformacindeConflictosdeBloqueo1", 0, true}, {"ConfiguracindelSistema1", 0, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TMenuItem* item = form->Item(c.nombre);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Tag(), c.tag);
        EXPECT_EQ(item->Enabled(), c.habilitado);
    }
}

TEST_F(MenuPrincipal, ModulesStartBesideTheProgramWithTheUserParametersWithoutWaiting)
{
    Ejecutable("QXFINANZAS");
    Ejecutable("VENTAS");
    Ejecutable("QXCCCIBAN");
    Ejecutable("QXTIPOSIVA");
    EscribirINI("[Aplicaciones]\r\nEjecutableComercial=VENTAS.EXE\r\n");
    struct Caso {
        const char* item;
        const char* programa;
    };
    const Caso casos[] = {
        {"Finanzas1", "./QXFINANZAS"},            // the default, beside the program
        {"Comercial1", "./VENTAS"},               // the installation's setting, found without ".EXE"
        {"Almacn1", "QXALMACEN"},                 // nothing beside the program: the system's path
        {"ConversindeCCCaIBANyBIC1", "./QXCCCIBAN"},
        {"ConversindeTiposdeIVA1", "./QXTIPOSIVA"}, // the converter program, like the CCC one
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.item);
        lanzador.llamadas.clear();
        // Back to the starting folder, so each click has to move to bin by itself; "./QXFINANZAS"
        // can be found only from there.
        QDir::setCurrent(actualAnt);
        form->Item(c.item)->Click();
        ASSERT_EQ(lanzador.llamadas.size(), 1);
        EXPECT_EQ(lanzador.llamadas[0].programa, c.programa);
        EXPECT_EQ(lanzador.llamadas[0].argumentos, Parametros());
        EXPECT_FALSE(lanzador.llamadas[0].esperando);
        // canonicalPath resolves links, because the current folder is reported with them resolved
        // while the temporary path may hold one.
        EXPECT_EQ(QDir::currentPath() + u'/', QDir(bin).canonicalPath() + u'/');
    }
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(MenuPrincipal, AProgramThatCannotStartIsToldByItsNameOnlyAndTheLauncherGoesOn)
{
    Confapli({"", "Gestión Documental Avanzada"}, {"", "GDA U=OTRO P=secreto"});
    Construir();
    // Every start now fails with "no such file", while the attempt is still recorded in llamadas.
    lanzador.error = ENOENT;
    struct Caso {
        int boton;
        const char* mensaje;
    };
    const Caso casos[] = {
        {8, "El archivo QXPERSONAL no ha sido encontrado."},   // the user's parameters added
        {10, "El archivo GDA no ha sido encontrado."},          // a command with its own parameters
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.boton);
        simples.mensajes.clear();
        Respuestas::textos.clear();
        Boton(c.boton)->click();
        ASSERT_EQ(simples.mensajes.size(), 1);
        EXPECT_EQ(simples.mensajes[0], c.mensaje);
        // the arguments, the scrambled password among them, never reach the screen
        for (const QString& argumento : Parametros() + QStringList{"U=OTRO", "P=secreto"}) {
            EXPECT_FALSE(simples.mensajes[0].contains(argumento)) << argumento.toStdString();
            // mid(2) drops a prefix such as "U=" to look for the bare value as well: "U=ANA" has
            // five characters, so "ANA" is searched for. "T=EN" has four and is left out.
            if (argumento.size() > 4) {
                EXPECT_FALSE(simples.mensajes[0].contains(argumento.mid(2))) << argumento.toStdString();
            }
        }
        EXPECT_FALSE(simples.mensajes[0].contains("U=")) << simples.mensajes[0].toStdString();
        EXPECT_FALSE(simples.mensajes[0].contains("P=")) << simples.mensajes[0].toStdString();
        EXPECT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join(u'\n').toStdString();
    }
    lanzador.error = 0;
    form->Item("Compras1")->Click();
    // The two failed starts count too, so the third call is Compras1: an error must not block
    // later starts.
    EXPECT_EQ(lanzador.llamadas.size(), 3);
}

TEST_F(MenuPrincipal, SpecialApplicationsRunTheirCommandAndOnlyABareNameGetsTheParameters)
{
    Ejecutable("GDA");
    Confapli({"", "Gestión Documental Avanzada", "Tres", "", "Cinco"}, {"", "GDA -x /y", "", "", "CINCO"});
    Construir();
    form->Item("AplicacionEspecial2")->Click();
    form->Item("AplicacionEspecial3")->Click();
    form->Item("AplicacionEspecial5")->Click();
    ASSERT_EQ(lanzador.llamadas.size(), 3);
    // GDA was created in bin, hence the "./"; its command has parameters of its own, so the user's
    // are not added.
    EXPECT_EQ(lanzador.llamadas[0].programa, "./GDA");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList({"-x", "/y"}));
    EXPECT_EQ(lanzador.llamadas[1].programa, "QXESPECIAL3"); // the default of an empty command
    EXPECT_EQ(lanzador.llamadas[1].argumentos, Parametros());
    EXPECT_EQ(lanzador.llamadas[2].programa, "CINCO");
    EXPECT_EQ(lanzador.llamadas[2].argumentos, Parametros());

    // a sender out of range, or not naming a number, starts nothing
    TNonVisualComponent otro;
    // The number is read from the sender's name and has to lie between 1 and 5. 6 and 0 are just
    // outside that range, while "AplicacionEspecialX" and "Otro" hold no number at all.
    for (const char* nombre : {"AplicacionEspecial6", "AplicacionEspecial0", "AplicacionEspecialX", "Otro"}) {
        otro.SetName(nombre);
        form->EjecutarAplicacionEspecial(&otro);
    }
    EXPECT_EQ(lanzador.llamadas.size(), 3);
}

TEST_F(MenuPrincipal, TheLauncherHasTwoRowsUnlessSpecialApplicationsOneToFourAreNamed)
{
    Confapli({}, {});
    Construir();
    // Button 6 lands in column (6 - 1) % 4 = 1 and row (6 - 1) / 4 = 1, so at (146, 180). The
    // buttons of the third row, 9 to 12, exist and have their place even while hidden.
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(Boton(i), nullptr);
        EXPECT_EQ(Boton(i)->isVisibleTo(form), i <= 8);
        EXPECT_EQ(Boton(i)->geometry(), QRect(146 * ((i - 1) % 4), 180 * ((i - 1) / 4), 146, 180));
        if (i <= 8) {
            EXPECT_EQ(Boton(i)->Caption(), " ");
            EXPECT_FALSE(Boton(i)->Glyph().isNull());
        }
    }
    // The fifth special application has only a menu item, so no thirteenth button is built.
    EXPECT_EQ(Boton(13), nullptr);
    for (int n = 1; n <= 5; ++n)
        EXPECT_FALSE(form->Item(QStringLiteral("AplicacionEspecial%1").arg(n))->Visible());
    EXPECT_TRUE(form->Item("SeparadorAplicaciones")->Visible());
    // One row less: 540 - 180 = 360. The equal minimum and maximum sizes below keep the user from
    // resizing the window.
    EXPECT_EQ(form->ClienteMDI->size(), QSize(584, 360));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());

    // only the second named: its item and button, three rows
    Confapli({"", "Gestión Documental Avanzada"}, {});
    Construir();
    // The button shortens the first two words to initials to fit its tile, while the menu item
    // keeps the full name.
    EXPECT_EQ(Boton(10)->Caption(), "G.D.Avanzada");
    EXPECT_TRUE(Boton(10)->isVisibleTo(form));
    EXPECT_FALSE(Boton(10)->Glyph().isNull());
    // Special application 2 is button 8 + 2 = 10. One named application opens the whole third row,
    // yet its unnamed neighbours stay hidden and without a picture.
    for (int i : {9, 11, 12}) {
        EXPECT_FALSE(Boton(i)->isVisibleTo(form)) << i;
        EXPECT_TRUE(Boton(i)->Glyph().isNull()) << i;
    }
    EXPECT_TRUE(form->Item("AplicacionEspecial2")->Visible());
    EXPECT_EQ(form->Item("AplicacionEspecial2")->Caption(), "Gestión Documental Avanzada");
    EXPECT_FALSE(form->Item("AplicacionEspecial1")->Visible());
    EXPECT_EQ(form->ClienteMDI->size(), QSize(584, 540));

    // the fifth only: its menu item, no button, two rows again
    Confapli({"", "", "", "", "Cinco"}, {});
    Construir();
    EXPECT_TRUE(form->Item("AplicacionEspecial5")->Visible());
    for (int i = 9; i <= 12; ++i)
        EXPECT_FALSE(Boton(i)->isVisibleTo(form)) << i;
    EXPECT_EQ(form->ClienteMDI->size(), QSize(584, 360));
}

TEST(LetraImagenesLanzador, EveryNameInOneSizeTheLargestAtWhichEachWordFitsItsTile)
{
    const QStringList lanzador = {"Finanzas", "Comercial", "Almacén", "Compras", "Calidad", "Producción",
                                  "Obras", "Personal", "Aplicación Especial 1", "Aplicación Especial 4"};
    struct Caso {
        QStringList nombres;
        int pixeles; // 0: whatever fits
    };
    // 17 is the largest size and 8 the smallest. A case with 0 has no fixed answer, because the
    // width of a word depends on the fonts installed, so it is checked by measuring below.
    const Caso casos[] = {
        {lanzador, 0},
        {{"Obras", "Personal"}, 17},                          // short names keep the largest size
        {{"Obras", "Aplicación Especial 1"}, 0},              // wrapped names are measured by word
        {{"Obras", QString(60, u'W')}, 8},                    // a word that never fits: the smallest
        {{}, 17},
    };
    const double ancho = 100; // the text box of a tile
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombres.join(u',').toStdString());
        const int pixeles = LetraImagenesLanzador(c.nombres);
        if (c.pixeles != 0) {
            EXPECT_EQ(pixeles, c.pixeles);
            continue;
        }
        // mayor is the widest word at the chosen size and mayorSiguiente the widest one pixel up.
        // The size is right when the first fits in 100 and the second does not. Names are split at
        // spaces because a name can wrap: "Aplicación Especial 1" is measured as three words.
        double mayor = 0, mayorSiguiente = 0;
        for (const QString& nombre : c.nombres)
            for (const QString& palabra : nombre.split(u' ')) {
                mayor = qMax(mayor, QFontMetricsF(FuenteImagenesLanzador(pixeles)).horizontalAdvance(palabra));
                mayorSiguiente = qMax(mayorSiguiente,
                                      QFontMetricsF(FuenteImagenesLanzador(pixeles + 1)).horizontalAdvance(palabra));
            }
        EXPECT_LE(mayor, ancho);
        // At 17 there is no larger size to choose, so the next one up is allowed to fit as well.
        if (pixeles < 17) {
            EXPECT_GT(mayorSiguiente, ancho);
        }
    }
}

TEST_F(MenuPrincipal, AButtonClicksTheEnabledItemsOfItsTag)
{
    Ejecutable("QXFINANZAS");
    Confapli({}, {});
    Construir();
    Boton(1)->click();
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "./QXFINANZAS");
    form->Item("Finanzas1")->SetEnabled(false);
    // Calls the handler directly, so what holds the start back is the disabled item and not the
    // state of the button.
    form->ImagenesClick(Boton(1));
    EXPECT_EQ(lanzador.llamadas.size(), 1);
    Construir(); // every item of the applications menu is enabled again
    EXPECT_TRUE(Boton(1)->isEnabled());
}

TEST_F(MenuPrincipal, VerMenuTakesTheMenuBarAwayAndBringsItBack)
{
    form->show();
    QMenuBar* barra = FormMenuBar(form);
    ASSERT_NE(barra, nullptr);
    EXPECT_TRUE(barra->isVisible());
    EXPECT_TRUE(form->VerMenu1->Checked());
    form->VerMenu1->Click();
    EXPECT_FALSE(form->VerMenu1->Checked());
    EXPECT_EQ(FormMenu(form), nullptr);
    EXPECT_FALSE(barra->isVisible());
    form->VerMenu1->Click();
    EXPECT_TRUE(form->VerMenu1->Checked());
    EXPECT_EQ(FormMenu(form), form->MainMenu1);
    EXPECT_TRUE(barra->isVisible());
    QStringList titulos;
    for (QAction* a : barra->actions())
        titulos << a->text();
    // The bar is filled again when the menu comes back; six titles, not twelve, show that the old
    // ones were not kept beside them.
    EXPECT_EQ(titulos.size(), 6);
    form->hide();
}

TEST_F(MenuPrincipal, TheWindowMenuListsTheMdiChildren)
{
    auto* hijo = new TForm(form);
    hijo->setWindowTitle("Clientes");
    form->ClienteMDI->addSubWindow(hijo)->show();
    form->show();
    QMenu menu;
    FillFormMenu(form, &menu, form->Item("Ventana1"));
    ASSERT_EQ(menu.actions().size(), 1);
    // The "&1" in front of the title makes its number the keyboard shortcut within the menu.
    EXPECT_EQ(menu.actions()[0]->text(), "&1 Clientes");
    EXPECT_EQ(form->MDIChildCount(), 1);
    form->hide();
}

TEST_F(MenuPrincipal, AMissingPendingUpdateKeyAsksNothingAndWritesNothing)
{
    EscribirINI("[Configuración]\r\nNivelAccesoIA=Ninguno\r\n");
    // The bytes are compared whole, so even adding the missing key with its default would fail.
    const QByteArray antes = LeerINI();
    form->PreguntarActualizacionPendiente();
    EXPECT_TRUE(Respuestas::textos.isEmpty()) << Respuestas::textos.join("\n").toStdString();
    EXPECT_EQ(LeerINI(), antes);
}

TEST_F(MenuPrincipal, APendingUpdateStaysPendingOnlyWhenTheUserAsksForIt)
{
    const QString primera = "C: Tiene pendiente la actualización de las bases de datos. ¿Desea iniciar la "
                            "actualización en este momento?";
    const QString segunda = "C: ¿Desea dejar pendiente la actualización?";
    struct Caso {
        std::deque<QString> respuestas;
        QStringList preguntas;
        const char* queda;
    };
    // Each script is used up in order: the first answer is for updating now, the second for
    // leaving it pending. Of these cases only NO followed by NO clears the mark.
    const Caso casos[] = {
        {{"NO", "SI"}, {primera, segunda}, "SI"},
        {{"NO", "NO"}, {primera, segunda}, "NO"},
        {{"SI"}, {primera}, "SI"}, // no data module: nobody is an administrator, nothing runs, still pending
    };
    for (const Caso& c : casos) {
        EscribirINI("[Actualización de la Base de Datos]\r\nActualizacionBDPendiente=SI\r\n");
        Respuestas::textos.clear();
        Respuestas::guion = c.respuestas;
        form->PreguntarActualizacionPendiente();
        EXPECT_EQ(Respuestas::textos, c.preguntas);
        // A "?" here would show that the key had been removed rather than changed.
        EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, "Actualización de la Base de Datos",
                                                    "ActualizacionBDPendiente", "?"),
                  c.queda);
    }
}

TEST_F(MenuPrincipal, TheThemeNoticeIsGivenOncePerUserAndVersion)
{
    EscribirINI("");
    AspectoAplicacion = QStringLiteral("DonostiaOscuro");
    NotificacionesVersion.clear();
    // Makes the next activation count as the first one. The menu is then taken away so that the
    // activation itself has to set it.
    marco->MainFormActivated = false;
    SetFormMenu(form, nullptr);
    // Three activations must give one notice: the first records "Tema," and the later ones stay
    // silent.
    for (int i = 0; i < 3; ++i)
        marco->MainFormActivateStandard(form);
    const QStringList avisos = Mensajes();
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_EQ(avisos[0], "Quorix ERP tiene ahora un nuevo aspecto (tema Donostia Oscuro). Si desea volver al formato "
                         "anterior, o escoger uno nuevo, puede cambiarlo en su Configuración Personal (dentro del "
                         "menú Aplicación).");
    // The section holds the user and the key holds the version, so another user or a new version
    // starts with no record. The value is a list with a comma after each name.
    const QString seccion = "Configuración " + GetNombreUsuarioWindows();
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, seccion, "Notificaciones_v26_Wexo", ""), "Tema,");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, seccion, "AspectoAplicacion", ""), "DonostiaOscuro");
    EXPECT_TRUE(marco->MainFormActivated);
    EXPECT_EQ(FormMenu(form), form->MainMenu1) << "the first activation shows the main menu";

    // a user who has had it: nothing shown, nothing written
    const QByteArray antes = LeerINI();
    ListaMensajes.clear();
    // "Tema," is not the first name here, so it has to be found further along the list.
    NotificacionesVersion = QStringLiteral("Otra,Tema,");
    marco->MainFormActivateStandard(form);
    EXPECT_TRUE(Mensajes().isEmpty());
    EXPECT_EQ(LeerINI(), antes);
}

TEST(NombreBaseDatosEmpresa, TheModelDatabaseFollowedByTheCode)
{
    const QString anterior = AliasBaseDatosModelo;
    AliasBaseDatosModelo = QStringLiteral("QUORIXEMP");
    // Code 0 gives the model database itself; 12 is appended as it is, without padding.
    EXPECT_EQ(NombreBaseDatosEmpresa(0), "QUORIXEMP");
    EXPECT_EQ(NombreBaseDatosEmpresa(12), "QUORIXEMP12");
    AliasBaseDatosModelo = anterior;
}

// With the data module: users, administrators and the login.
class MenuConUsuarios : public MenuPrincipal {
protected:
    std::unique_ptr<TModuloDatos> modulo;

    void SetUp() override
    {
        MenuPrincipal::SetUp();
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
        ASSERT_TRUE(marco->CreacionTablaSQLOk("USUARIO", "?GENERAL", ""));
        // These rows give no password, which is why the login scripts below need only the user
        // code.
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JUAN', 'Juan', 'Normal')");
        Ejecutar("GENERAL", "INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES ('JEFA', 'Jefa', 'Administrador')");
        modulo.reset(new TModuloDatos(Application()));
        // Drops whatever was reported while the tables and the module were made, so a test
        // compares only its own messages.
        Respuestas::textos.clear();
    }
    void TearDown() override
    {
        delete form; // before the module it calls
        // Null from here on, so that the base TearDown, which deletes form again, has nothing left
        // to free.
        form = nullptr;
        modulo.reset();
        MenuPrincipal::TearDown();
    }
};

TEST_F(MenuConUsuarios, AdministrationEntriesTellOtherUsersAndDoNothingElse)
{
    const QString aviso = "A: ¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!";
    CodigoUsuarioActual = QStringLiteral("JUAN");
    for (const char* item : {"Empresas1", "ConfiguracindeUsuarios1", "ActualizacindelaBasedeDatos1",
                             "DescargadelaUltimaVersindeQuorixERP1", "GestindeCopiasdeSeguridad1",
                             "GestindeTareasVelnaNetExchange1", "ConversordeJuegosdeCaracteres1"}) {
        Respuestas::textos.clear();
        form->Item(item)->Click();
        // The whole list is compared, so an entry that went on to ask something after the notice
        // would fail.
        EXPECT_EQ(Respuestas::textos, QStringList({aviso})) << item;
    }
    CodigoUsuarioActual = QStringLiteral("JEFA");
    Respuestas::textos.clear();
    // Records the modal forms by caption and lets them end without a user in front of the screen.
    TScriptedModalDialogs dialogos;
    form->Item("Empresas1")->Click();
    EXPECT_TRUE(Respuestas::textos.isEmpty());
    EXPECT_TRUE(lanzador.llamadas.isEmpty());
    // an administrator gets the companies form
    EXPECT_EQ(dialogos.Captions(), QStringList({"Maestro de Empresas"}));
}

TEST_F(MenuConUsuarios, TheUsersEntryOpensTheUsersFormForAnAdministrator)
{
    CodigoUsuarioActual = QStringLiteral("JEFA");
    TScriptedModalDialogs dialogos;
    form->Item("ConfiguracindeUsuarios1")->Click();
    EXPECT_EQ(dialogos.Captions(), QStringList({"Configuración de Usuarios"}));
}

TEST_F(MenuConUsuarios, TheFirstShowLogsInBuildsTheLauncherAndAsksAboutAPendingUpdate)
{
    EscribirINI("[Actualización de la Base de Datos]\r\nActualizacionBDPendiente=SI\r\n");
    const QString modalidad = ModalidadInterfazOperativa;
    // The mode with a bar of window tabs, which the checks at the end look for.
    ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    Application()->SetMainForm(form);
    // Without a password parameter the login has to ask, so the first scripted answer is used as
    // the user code.
    ClaveUsuarioParametro.clear();
    Respuestas::guion = {"JUAN", "NO", "SI"}; // the user's code, then: not now, leave it pending
    // The whole sequence is over when show returns: login, launcher and pending-update question.
    // The checks below therefore run no event loop first.
    form->show();
    EXPECT_EQ(terminaciones, 0);
    EXPECT_EQ(CodigoUsuarioActual, "JUAN");
    EXPECT_FALSE(form->EsFormCreate);
    EXPECT_FALSE(form->Configuracion->Active());
    EXPECT_FALSE(form->Empresa->Active());
    EXPECT_EQ(form->Configuracion->DatabaseName(), "GENERAL");
    EXPECT_EQ(form->FormClientWidth, 584);
    ASSERT_NE(Boton(1), nullptr);
    EXPECT_TRUE(Boton(1)->isVisible());
    // Written as the height less a third, not as two thirds, because whole division differs: 541
    // gives 541 - 180 = 361, while 541 * 2 / 3 is 360.
    EXPECT_EQ(form->ClienteMDI->height(), form->FormClientHeight - form->FormClientHeight / 3);
    EXPECT_EQ(form->Panel1->size(), form->ClienteMDI->viewport()->size());
    EXPECT_TRUE(Respuestas::textos.contains("C: ¿Desea dejar pendiente la actualización?"));
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, "ActualizacionBDPendiente", "?"), "SI");
    QWidget* pestanas = form->findChild<QWidget*>("FTabsBarMainForm");
    ASSERT_NE(pestanas, nullptr);
    EXPECT_EQ(form->layout()->indexOf(pestanas), 0) << "the window bar lies under the menu";
    EXPECT_FALSE(pestanas->isVisible()) << "no window yet: no empty band under the menu";
    form->hide();
    ModalidadInterfazOperativa = modalidad;
}

TEST_F(MenuConUsuarios, TheUpdateRunsAloneAndOnlyWhenAsked)
{
    CodigoUsuarioActual = QStringLiteral("JEFA");
    // Raised from "Ninguno" because a run has to leave a row in INCAPLIC, which the counts below
    // check.
    NivelCapturaIncidencias = QStringLiteral("Minimo");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR (NombreTabla, OrdenCampo, NombreCampo, TipoCampo, LongitudCampo) "
                        "VALUES ('CLIENTE', 1, 'Zona', 'Texto', 10)");
    CrearBaseDatos("EMPRESA");
    const QString pregunta = "C: ¿Está seguro de que desea Actualizar la Base de Datos?";
    const QString otros = "I: ¡Hay otros usuarios utilizando la aplicación, o bien, tiene Vd. otras aplicaciones "
                          "abiertas. Debe cerrar todas las aplicaciones para utilizar esta opción.";
    // The wizard's run: no backup, no table to rebuild, the missing ones made.
    const auto ejecutar = [](TForm& f) {
        // The reference cast throws if another form opens, so the steps are not run against the
        // wrong window.
        auto& w = dynamic_cast<TfGENEACTS&>(f);
        w.RealizarCopiaSeguridad->click();
        w.findChild<TButton*>("pbSiguiente_1")->click();
        w.findChild<TButton*>("pbSiguiente_2")->click();
        // With no table selected there is nothing to rebuild. The wizard asks about that twice, on
        // leaving the page and on the run, which is why the case "a run" scripts two more answers.
        w.ListaTablas->clearSelection();
        w.findChild<TButton*>("pbSiguiente_3")->click();
        w.pb_Actualizar->click();
        w.pb_Salir->click();
    };
    struct Caso {
        const char* nombre;
        bool otroPrograma;
        std::deque<QString> guion;
        bool asistente;
        const char* queda;
        QStringList preguntas;
    };
    const Caso casos[] = {
        {"another program connected", true, {"SI"}, false, "SI", {otros}},
        {"the question declined", false, {"NO"}, false, "SI", {pregunta}},
        {"the wizard left without a run", false, {"SI"}, true, "SI", {pregunta}},
        // the action's question, then the empty table list on leaving the selection and on the run
        {"a run", false, {"SI", "SI", "SI"}, true, "NO", {pregunta}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EscribirINI("[Actualización de la Base de Datos]\r\nActualizacionBDPendiente=SI\r\n");
        // Declared inside the loop, so the connections close at the end of each case and the next
        // one is alone again. The text added to the connection string names the program and the
        // user of each session.
        std::vector<std::unique_ptr<TADOConnection>> sesiones;
        if (c.otroPrograma)
            for (const char* programa : {"QuorixERP_VENTAS|LUIS", "QuorixERP_COMPRAS|ANA"}) {
                sesiones.push_back(std::make_unique<TADOConnection>());
                sesiones.back()->SetConnectionString(Cadena("EMPRESA1") + programa);
                sesiones.back()->Open();
            }
        // The count before the case, so that only rows added by the case itself are compared.
        const int incidencias = Filas("GENERAL", "SELECT COUNT(*) FROM INCAPLIC").value(0).toInt();
        // With no step added, the wizard is shown and ends with nothing done, which is what the
        // third case needs.
        TScriptedModalDialogs modales;
        if (c.nombre == std::string("a run"))
            modales.Add(ejecutar);
        Respuestas::textos.clear();
        // the pending-update question, then the action's
        Respuestas::guion = {"SI"};
        for (const QString& r : c.guion)
            Respuestas::guion.push_back(r);
        modulo.release(); // the action frees the module and makes a new one
        form->PreguntarActualizacionPendiente();
        // Takes back the module that the global now points to: a new one after an action that
        // replaced it, the same one when nothing did. Without the release above, reset would free
        // a module that the action had already freed.
        modulo.reset(ModuloDatos);
        ASSERT_NE(ModuloDatos, nullptr);
        // Removes the pending-update question, which all the cases share. Only the next message is
        // compared, since a run goes on to ask more.
        Respuestas::textos.removeFirst();
        EXPECT_EQ(Respuestas::textos.mid(0, 1), c.preguntas);
        EXPECT_EQ(modales.Shown(), c.asistente ? 1 : 0);
        EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(ArchivoINI, "Actualización de la Base de Datos",
                                                    "ActualizacionBDPendiente", "?"),
                  c.queda);
        const bool ejecutada = c.nombre == std::string("a run");
        EXPECT_EQ(Filas("GENERAL", "SELECT COUNT(*) FROM INCAPLIC").value(0).toInt(), incidencias + (ejecutada ? 1 : 0));
        if (ejecutada) {
            EXPECT_TRUE(MensajeActualizacionBD.startsWith("INICIO DEL PROCESO"));
            EXPECT_TRUE(Filas("GENERAL", "SELECT Descripcion FROM INCAPLIC")
                            .value(0)
                            .startsWith("Actualización de la Base de Datos.\r\nINICIO DEL PROCESO"));
        }
    }
}

TEST_F(MenuConUsuarios, TheAboutBoxOpensForEveryLoggedInUser)
{
    EscribirINI("");
    Application()->SetMainForm(form);
    ClaveUsuarioParametro.clear();
    Respuestas::guion = {"JEFA"};
    form->show();
    ASSERT_EQ(CodigoUsuarioActual, "JEFA");
    TMenuItem* item = form->Item("AcercadelGestordeAplicaciones1");
    EXPECT_TRUE(item->Enabled());
    for (const char* usuario : {"JEFA", "JUAN"}) {
        SCOPED_TRACE(usuario);
        // Changes the user without a new login; the administrator and the normal user must both
        // get the box.
        CodigoUsuarioActual = usuario;
        Respuestas::textos.clear();
        TScriptedModalDialogs dialogos;
        // Filled inside the step below, because the form is freed once it closes and cannot be
        // read after Click returns.
        QString producto, version;
        dialogos.Add([&](TForm& acerca) {
            auto* f = dynamic_cast<TfGENEACER*>(&acerca);
            ASSERT_NE(f, nullptr);
            producto = f->NombreProducto->Caption();
            version = f->Version->Caption();
            acerca.close();
        });
        item->Click();
        EXPECT_EQ(dialogos.Shown(), 1);
        EXPECT_EQ(dialogos.Captions(),
                  QStringList({"Acerca de Quorix ERP - Quorix ERP - Gestor de Aplicaciones Comerciales e Industriales"}));
        EXPECT_EQ(producto, "Quorix ERP - Gestor de Aplicaciones Comerciales e Industriales");
        EXPECT_TRUE(version.startsWith("Quorix ERP 26 Wexo - (")) << version.toStdString();
        EXPECT_TRUE(Respuestas::textos.isEmpty()) << "no administrator check";
        EXPECT_EQ(fGENEACER, nullptr) << "freed once closed";
    }
    form->hide();
}

TEST_F(MenuConUsuarios, ARefusedLoginClosesTheWindowAndEndsTheProgram)
{
    // With both parameters empty the login cannot take the user from them and has to ask.
    CodigoUsuarioParametro.clear();
    ClaveUsuarioParametro.clear();
    Respuestas::guion = {""}; // no user code typed
    form->show();
    EXPECT_EQ(terminaciones, 1);
    EXPECT_FALSE(form->EsFormCreate);
    EXPECT_EQ(Boton(1), nullptr) << "no launcher without a user";
    // The pending events run before the window is checked, so a close that was left to the event
    // loop has taken effect by then.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
