// The side menu of the "Lateral" mode over a fixture menu, offscreen: its
// groups and entries, the favourites kept per program and company, the
// option search, the window menu of styled mode, the menu items' heights
// and lines, and the parameter forms' closing.
#include "../datamodule/UsuariosPrueba.h"
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/tools/GENEBOPC.h"
#include "genew/tools/GENEXLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/os/Sistema.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TCanvas.h"
#include "platform/ui/TGroupBar.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include "../../platform/os/FakesOs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// "caption|indent" of the entries of a group; disabled ones marked "(off)".
QStringList Entradas(const TGroup* g)
{
    QStringList r;
    for (int i = 0; i < g->Count(); ++i) {
        const TGroupItem* e = g->Items(i);
        // An enabled "Salir" one level down reads "Salir|1"; a disabled top entry reads
        // "Deshabilitado|0(off)".
        r << e->Caption + "|" + QString::number(e->IndentLevel) + (e->Enabled ? "" : "(off)");
    }
    return r;
}

// Each test gets a main form with a small menu, a user "ADMIN" and company 1. A test sets the
// favourites if it needs any, calls Construir, and then reaches the resulting bars and buttons
// through their component names. What ran is read from pulsados.
class MenuLateral : public AspectoPrueba {
protected:
    // Declared before usuarios, which is built on it, so it is constructed earlier and destroyed
    // later.
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    // Answers the modal dialogs: a function queued with Add receives the form when it is shown and
    // plays the user's part.
    TScriptedModalDialogs dialogos;
    std::unique_ptr<TForm> principal;
    QMdiArea* area = nullptr;
    TMainMenu* menu = nullptr;
    TMenuItem *archivo = nullptr, *procesos = nullptr, *ventana = nullptr;
    // Captions of the menu items that ran, in click order and with their "&", filled by the
    // OnClick that Item installs.
    QStringList pulsados;
    // Heading of the favourites section for this program and company: an executable "prog.exe"
    // with company 1 gives "prog_1".
    QString seccion;

    void SetUp() override
    {
        // The base goes first, so that the values assigned below are the ones in force during the
        // test.
        AspectoPrueba::SetUp();
        ModosAplicacion = "ADO,evo"; // themed icons only where a test asks for them
        ASSERT_TRUE(dir.isValid());
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        usuarios->CrearModulo();
        CodigoUsuarioActual = "ADMIN";
        CodigoEmpresaActual = 1;
        ModalidadInterfazOperativa = "Lateral";
        DesplazamientoMenuLateral = 100;
        // Both dialog classes stay in the registry only while a test of this fixture runs;
        // TearDown takes them out again.
        RegisterClass<TfGENEXLIS>();
        RegisterClass<TfGENEBOPC>();
        seccion = QFileInfo(ArchivoEjecutable()).completeBaseName() + "_1";

        principal = std::make_unique<TForm>();
        principal->SetName("fPRINCIPAL");
        principal->resize(800, 600);
        area = new QMdiArea(principal.get());
        (new QVBoxLayout(principal.get()))->addWidget(area);
        Application()->SetMainForm(principal.get());
        menu = new TMainMenu(principal.get());
        menu->SetName("MainMenu1");
        // The menu holds one example of each case: plain options, separators inside a group, at
        // its head and between groups, a submenu, a hidden and a disabled option, and options that
        // can't be favourites. The expected lists below depend on this exact order.
        archivo = Item(menu->Items(), "&Archivo");
        Item(archivo, "&Clientes");
        Item(archivo, "-");
        Item(archivo, "Art&ículos");
        Item(archivo, "Configuración Personal");
        Item(archivo, "-");
        Item(archivo, "Cambio de &Empresa");
        Item(archivo, "&Salir");
        procesos = Item(menu->Items(), "&Procesos");
        TMenuItem* sub = Item(procesos, "&Facturación");
        Item(sub, "Emisión de Facturas");
        Item(sub, "Salir"); // reserved wherever it stands
        // Must appear neither in the side menu nor among the favourites, even when the saved text
        // names it.
        Item(procesos, "Oculto")->SetVisible(false);
        // Still listed and offered, but choosing it must run nothing.
        Item(procesos, "Deshabilitado")->SetEnabled(false);
        Item(menu->Items(), "-");
        TMenuItem* informes = Item(menu->Items(), "&Informes");
        Item(informes, "-");
        Item(informes, "Ventas");
        // Kept for the window menu tests, which add entries after its one fixed item.
        ventana = Item(menu->Items(), "&Ventana");
        Item(ventana, "&Cascada");
    }
    void TearDown() override
    {
        // The form goes while the frame and the users' data still exist, and takes the menu items
        // and the area with it, so the raw pointers above are dead from here on.
        principal.reset();
        UnRegisterClass("TfGENEXLIS");
        UnRegisterClass("TfGENEBOPC");
        usuarios.reset();
        CodigoEmpresaActual = 0;
        AspectoPrueba::TearDown();
    }

    // Appends an item owned by the main form whose click records its own caption, so a test can
    // tell which option really ran and not just that some option did.
    TMenuItem* Item(TMenuItem* padre, const QString& caption)
    {
        auto* item = new TMenuItem(principal.get());
        item->SetCaption(caption);
        item->OnClick = [this](TComponent* s) { pulsados << dynamic_cast<TMenuItem*>(s)->Caption(); };
        padre->Add(item);
        return item;
    }
    // Gives null both when no component has that name and when it is of another type, so a test
    // asserts the pointer before relying on it.
    template <typename T>
    T* Componente(const char* nombre)
    {
        return dynamic_cast<T*>(principal->FindComponent(nombre));
    }
    TGroupBar* BarraMenu() { return Componente<TGroupBar>("GroupBarMenu"); }
    TGroupBar* BarraFavoritos() { return Componente<TGroupBar>("GroupBarFavoritos"); }
    // Replaces the saved favourites of "ADMIN". Tests call it before Construir, so that the text
    // is in place when the bars are filled.
    void Favoritos(const QString& texto) { usuarios->Fijar("ADMIN", "Favoritos", texto); }
    // Creates the side menu on the main form and then runs the rebuild that refills it from the
    // main menu.
    void Construir()
    {
        marco.CreacionMenuLateral(principal.get());
        marco.RebuildMainMenu(nullptr);
    }
};

TEST_F(MenuLateral, GroupsEntriesAndSeparatorsFollowTheMenu)
{
    principal->show();
    Construir();
    TGroupBar* barra = BarraMenu();
    ASSERT_TRUE(barra);
    // no favourites: the menu bar is the one shown
    EXPECT_FALSE(barra->isHidden());
    // isHidden reads the bar's own state and not that of its parents, so it tells which of the two
    // bars was chosen.
    EXPECT_TRUE(BarraFavoritos()->isHidden());
    auto* conmutar = Componente<TSpeedButton>("pbConmutarMenu");
    EXPECT_FALSE(conmutar->isChecked());
    EXPECT_EQ(conmutar->Caption(), "Favoritos");

    ASSERT_EQ(barra->GroupCount(), 3); // "-" and "&Ventana" make no group
    EXPECT_EQ(barra->Groups(0)->Caption, "Archivo");
    EXPECT_EQ(barra->Groups(1)->Caption, "Procesos");
    EXPECT_EQ(barra->Groups(2)->Caption, "Informes");
    // One group starts closed and the next one open, so the expand button further down has
    // something to change.
    EXPECT_FALSE(barra->Groups(0)->Opened);
    EXPECT_TRUE(barra->Groups(1)->Opened);
    // The separator's text is a run of middle dots (U+00B7) whose length is not fixed here. The
    // test takes it from the first separator, checks that it holds nothing else, and reuses it in
    // the expected list.
    const QString linea = barra->Groups(0)->Items(1)->Caption;
    EXPECT_FALSE(linea.isEmpty());
    EXPECT_EQ(linea, QString(linea.size(), QChar(0xB7)));
    EXPECT_EQ(Entradas(barra->Groups(0)),
              QStringList({"&Clientes|0", linea + "|0(off)", "Art&ículos|0", "Configuración Personal|0",
                           linea + "|0(off)", "Cambio de &Empresa|0", "&Salir|0"}));
    // A submenu is flattened into its group: its options follow it with indent 1. "Oculto" is
    // missing, while "Deshabilitado" is there but switched off.
    EXPECT_EQ(Entradas(barra->Groups(1)),
              QStringList({"&Facturación|0", "Emisión de Facturas|1", "Salir|1", "Deshabilitado|0(off)"}));
    // a leading "-" is an entry of its own
    EXPECT_EQ(Entradas(barra->Groups(2)), QStringList({"-|0", "Ventas|0"}));

    // a click runs the option and marks the entry blue; a disabled option does not run
    TGroupItem* emision = barra->Groups(1)->Items(1);
    barra->Refresh();
    QWidget* boton = barra->ItemWidget(emision);
    ASSERT_TRUE(boton);
    QTest::mouseClick(boton, Qt::LeftButton);
    EXPECT_EQ(pulsados, QStringList({"Emisión de Facturas"}));
    // TColor keeps blue in the highest of its three bytes, so 0xFF0000 is pure blue and not red.
    EXPECT_EQ(emision->FontColor, TColor(0xFF0000));
    // The handler is called directly because a disabled button would swallow a mouse click, and
    // the handler's own check would never be reached.
    marco.OnClickOpcionMenuLateral(barra->Groups(1)->Items(3));
    EXPECT_EQ(pulsados.size(), 1);

    // the toolbar: no themed icons, so the texts on square flat buttons
    for (const char* nombre : {"pbConfigurar", "pbExpandir", "pbCompactar", "pbBuscar"}) {
        auto* b = Componente<TSpeedButton>(nombre);
        ASSERT_TRUE(b) << nombre;
        EXPECT_EQ(b->width(), b->height()) << nombre;
        EXPECT_TRUE(b->Flat()) << nombre;
    }
    EXPECT_EQ(Componente<TSpeedButton>("pbConfigurar")->Caption(), "CF");
    EXPECT_EQ(Componente<TSpeedButton>("pbExpandir")->Caption(), "EX");
    EXPECT_EQ(Componente<TSpeedButton>("pbCompactar")->Caption(), "CO");
    EXPECT_EQ(Componente<TSpeedButton>("pbBuscar")->Caption(), "BU");
    // The switch button carries a whole word, so it is three times as wide as it is high, unlike
    // the square ones.
    EXPECT_EQ(conmutar->width(), 3 * conmutar->height());

    // expanding opens every group; a second creation changes nothing
    Componente<TSpeedButton>("pbExpandir")->click();
    for (int i = 0; i < barra->GroupCount(); ++i)
        EXPECT_TRUE(barra->Groups(i)->Opened);
    marco.CreacionMenuLateral(principal.get());
    // The two are the menu bar and the favourites bar; a creation that did not notice the existing
    // ones would leave four.
    EXPECT_EQ(principal->findChildren<TGroupBar*>().size(), 2);

    auto* panel = Componente<TPanel>("PanelGroupBarMenu");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->width(), 200);
    // grab paints the form into an image without a real screen. The picture is kept for people to
    // look at; only the saving is checked.
    const QImage captura = principal->grab().toImage();
    EXPECT_TRUE(captura.save(CarpetaArtefactos() + "/MenuLateral.png"));
}

TEST_F(MenuLateral, FavouritesOfThisProgramAndCompanyOnly)
{
    // A favourite is stored as its path: the captions from the group's option downwards, without
    // "&" and joined by spaces. Only the middle section is for this program and company 1; the
    // others differ in the program or in the company.
    Favoritos("[OTRO_1]\r\nClientes\r\n\r\n[" + seccion + "]\r\nFacturación Emisión de Facturas\r\nOculto\r\n"
              "Ya no existe\r\nclientes\r\n[" + QFileInfo(ArchivoEjecutable()).completeBaseName() +
              "_2]\r\nArtículos\r\n");
    principal->show();
    Construir();
    TGroupBar* favoritos = BarraFavoritos();
    ASSERT_TRUE(favoritos);
    // Entries come in menu order and with the menu's spelling: the text has "Facturación..." first
    // and "clientes" last, yet "Clientes" leads the list.
    ASSERT_EQ(favoritos->GroupCount(), 1);
    EXPECT_EQ(favoritos->Groups(0)->Caption, "Favoritos");
    EXPECT_TRUE(favoritos->Groups(0)->Opened);
    // paths compared ignoring case; hidden, missing and other sections' options give nothing
    EXPECT_EQ(Entradas(favoritos->Groups(0)), QStringList({"Clientes|0", "Facturación Emisión de Facturas|0"}));
    EXPECT_FALSE(favoritos->isHidden());
    EXPECT_TRUE(BarraMenu()->isHidden());
    auto* conmutar = Componente<TSpeedButton>("pbConmutarMenu");
    // Pressed means that the favourites are showing, and the caption names the bar that the next
    // click brings, here the menu.
    EXPECT_TRUE(conmutar->isChecked());
    EXPECT_EQ(conmutar->Caption(), "Menú");

    conmutar->click();
    EXPECT_TRUE(favoritos->isHidden());
    EXPECT_FALSE(BarraMenu()->isHidden());
    EXPECT_EQ(conmutar->Caption(), "Favoritos");
}

TEST_F(MenuLateral, TheFavouritesDialogRewritesOnlyItsSection)
{
    // The extra blank line after the first section and this section's place in the middle are
    // there to show how the text is rewritten.
    Favoritos("[OTRO_1]\r\nClientes\r\n\r\n\r\n[" + seccion + "]\r\nArtículos\r\n\r\n[OTRO_2]\r\nVentas\r\n");
    principal->show();
    Construir();
    QStringList disponibles, elegidos;
    QString titulo;
    // Queued before the click, because the click only returns once the dialog has closed. The
    // lists are copied out here, while the form is still open.
    dialogos.Add([&](TForm& f) {
        auto& x = dynamic_cast<TfGENEXLIS&>(f);
        titulo = f.Caption();
        for (int i = 0; i < x.ListaA->count(); ++i)
            disponibles << x.ListaA->item(i)->text();
        for (int i = 0; i < x.ListaB->count(); ++i)
            elegidos << x.ListaB->item(i)->text();
        // Plays the user adding a second favourite; ListaA is left as it was, so the saved text
        // depends on ListaB.
        x.ListaB->addItem("Clientes");
        f.SetModalResult(mrOk);
    });
    Componente<TSpeedButton>("pbConfigurar")->click();
    ASSERT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(titulo, "Configuración de Favoritos");
    // reserved, hidden and separator items are never offered; favourites are not offered twice
    EXPECT_EQ(disponibles, QStringList({"Clientes", "Facturación Emisión de Facturas", "Deshabilitado", "Ventas"}));
    EXPECT_EQ(elegidos, QStringList({"Artículos"}));
    // Columna shows each line end as "|". The two foreign sections keep their order with one blank
    // line after each, so the three line ends after the first "Clientes" become two, and the
    // rewritten section moves to the end.
    EXPECT_EQ(usuarios->Columna("ADMIN", "Favoritos"),
              "[OTRO_1]|Clientes||[OTRO_2]|Ventas||[" + seccion + "]|Artículos|Clientes|");
    // The bar follows at once, again in menu order, although "Artículos" was saved before
    // "Clientes".
    EXPECT_EQ(Entradas(BarraFavoritos()->Groups(0)), QStringList({"Clientes|0", "Artículos|0"}));
    EXPECT_FALSE(BarraFavoritos()->isHidden());
    EXPECT_TRUE(BarraMenu()->isHidden());
    EXPECT_TRUE(Componente<TSpeedButton>("pbConmutarMenu")->isChecked());
}

TEST_F(MenuLateral, SearchFindsAPathAcrossCaseAndAccents)
{
    Construir();
    // Each case gives the text the dialog returns, where an empty one stands for cancelling, then
    // the options that must run and the messages that must appear.
    struct Caso {
        const char* elegido;
        QStringList pulsados;
        QStringList mensajes;
    };
    const Caso casos[] = {
        {"facturacion emision de FACTURAS", {"Emisión de Facturas"}, {}},
        {"articulos", {"Art&ículos"}, {}},
        {"Ventas", {"Ventas"}, {}},
        {"Deshabilitado", {}, {}}, // found, but not the user's to run
        {"Compras", {}, {"I|No se ha encontrado la opción de menú Compras"}},
        {"", {}, {}}, // cancelled
    };
    for (const Caso& c : casos) {
        // Both records are emptied for each case, since the expected lists hold only what that one
        // search causes.
        pulsados.clear();
        mensajesUsuarios.clear();
        QString titulo;
        QStringList ofrecidas;
        dialogos.Add([&](TForm& f) {
            titulo = f.Caption();
            // The cast to a reference throws if another kind of form is shown, so a wrong dialog
            // can't pass unnoticed.
            auto& datos = dynamic_cast<TDatosBusquedaOpcion&>(f);
            ofrecidas = datos.ListaInicial.Lines();
            datos.Resultado = c.elegido;
            f.SetModalResult(QString(c.elegido).isEmpty() ? mrCancel : mrOk);
        });
        Componente<TSpeedButton>("pbBuscar")->click();
        EXPECT_EQ(titulo, "Buscar y Seleccionar una Opción de Menú") << c.elegido;
        // By the rule of the favourites dialog these are "Clientes", "Artículos", "Facturación
        // Emisión de Facturas", "Deshabilitado" and "Ventas"; submenu headings, separators, hidden
        // and reserved options don't count.
        EXPECT_EQ(ofrecidas.size(), 5) << c.elegido;
        EXPECT_EQ(pulsados, c.pulsados) << c.elegido;
        EXPECT_EQ(mensajesUsuarios, c.mensajes) << c.elegido;
    }
}

TEST_F(MenuLateral, FirstActivationOfTheMainFormBuildsTheSideMenu)
{
    principal->show();
    // Lowered so that the call below counts as the form's first activation.
    marco.MainFormActivated = false;
    NotificacionesVersion = "Tema,";
    marco.MainFormActivateStandard(principal.get());
    EXPECT_TRUE(marco.MainFormActivated);
    EXPECT_EQ(FormMenu(principal.get()), nullptr); // no menu bar in this mode
    ASSERT_TRUE(BarraMenu());
    // Construir was not called: the activation alone has both created the bar and filled it.
    EXPECT_EQ(BarraMenu()->GroupCount(), 3);
    EXPECT_FALSE(BarraMenu()->isHidden());

    // in any other mode the side menu is neither made nor refilled
    ModalidadInterfazOperativa = "Clasica";
    marco.RebuildMainMenu(nullptr);
    EXPECT_EQ(BarraMenu()->GroupCount(), 3);
    TForm otra;
    // Lowered again, so that the mode is what keeps the panel from being made on this second form.
    marco.MainFormActivated = false;
    marco.MainFormActivateStandard(&otra);
    EXPECT_EQ(otra.FindComponent("PanelGroupBarMenu"), nullptr);
}

TEST_F(MenuLateral, WindowMenuListsTheMdiChildren)
{
    // with no window open only its first item stays
    Item(ventana, "-");
    // Stands for a window entry left by an earlier click. It and its separator must go, which
    // takes the menu from three items to one.
    Item(ventana, "Vieja");
    marco.OnClickWindowMenu(ventana);
    ASSERT_EQ(ventana->Count(), 1);
    EXPECT_EQ(ventana->Items(0)->Caption(), "&Cascada");

    principal->show();
    // addSubWindow wraps each form in a subwindow that belongs to the area, so both forms are
    // destroyed with the main form and need no delete here.
    auto* uno = new TForm;
    uno->SetCaption("Clientes");
    auto* dos = new TForm;
    dos->SetCaption("Ventas & Compras");
    area->addSubWindow(uno)->show();
    area->addSubWindow(dos)->show();
    // The form's parent is its wrapping subwindow, which is what the area activates. This makes
    // "Ventas & Compras" the checked entry.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(dos->parentWidget()));
    for (int vez = 0; vez < 2; ++vez) { // rebuilt on every click, never doubled
        marco.OnClickWindowMenu(ventana);
        QStringList items;
        for (int i = 0; i < ventana->Count(); ++i)
            items << ventana->Items(i)->Caption() + (ventana->Items(i)->Checked() ? "*" : "");
        EXPECT_EQ(items, QStringList({"&Cascada", "-", "Clientes", "Ventas & Compras*"}));
    }
    // Positions 0 and 1 are the fixed item and the separator, so the windows start at 2.
    ventana->Items(2)->Click();
    EXPECT_EQ(principal->ActiveMDIChild(), uno);
    ventana->Items(3)->Click(); // a caption holding "&" of its own
    EXPECT_EQ(principal->ActiveMDIChild(), dos);
    ventana->Items(2)->SetCaption("&Clientes"); // compared without its "&"
    ventana->Items(2)->Click();
    EXPECT_EQ(principal->ActiveMDIChild(), uno);
}

TEST_F(MenuLateral, StyledSetUpTakesTheWindowMenuAndMeasuresItems)
{
    ModosAplicacion = "ADO,evo,Coat";
    // Added before the set-up, so that its handlers are installed on this item too.
    TMenuItem* linea = Item(archivo, "--");
    // Hands the window list to the platform first, so that the null checked below shows that the
    // set-up took it back.
    SetFormWindowMenu(principal.get(), ventana);
    menu->SetOwnerDraw(true);
    marco.InstalarManejadoresEstandar(principal.get(), TFaseManejadores::MenusEstilo);
    EXPECT_EQ(FormWindowMenu(principal.get()), nullptr);
    EXPECT_TRUE(ventana->OnClick.assigned());
    EXPECT_FALSE(linea->Enabled());
    EXPECT_TRUE(linea->OnDrawItem.assigned());
    EXPECT_TRUE(archivo->Items(0)->OnMeasureItem.assigned());

    // the system look keeps the platform's window list
    SetFormWindowMenu(principal.get(), ventana);
    AspectoAplicacion = "Windows";
    marco.InstalarManejadoresEstandar(principal.get(), TFaseManejadores::MenusEstilo);
    EXPECT_EQ(FormWindowMenu(principal.get()), ventana);
}

// There is no fixture here, so the test itself puts back the mode and the resolutions that it
// changes.
TEST(MenuEstilo, ItemHeights)
{
    struct Caso {
        const char* caption;
        int dpiAplicacion, dpiSistema;
        int alto;
    };
    // At 144 over 96 the separators grow in proportion, 8 * 144 / 96 = 12 and 4 * 144 / 96 = 6,
    // while a text item goes from 22 to 27 and not to 33.
    const Caso casos[] = {
        {"-", 96, 96, 8},       {"--", 96, 96, 4},       {"&Abrir", 96, 96, 22},
        {"-", 144, 96, 12},     {"--", 144, 96, 6},      {"&Abrir", 144, 96, 27},
        {"&Abrir", 144, 144, 22}, // the system already magnifies: no scaling of its own
    };
    const QString modos = ModosAplicacion;
    ModosAplicacion = "ADO,evo,Coat";
    TfGENEINIC marco{Application()};
    TMenuItem item;
    for (const Caso& c : casos) {
        DPIFormularios = 96;
        DPIAplicacion = c.dpiAplicacion;
        DPISistema = c.dpiSistema;
        item.SetCaption(c.caption);
        // Both go in by reference: the height must be filled in by the handler, and the width must
        // come back as it went.
        int ancho = 50, alto = 0;
        marco.OnMeasureMenuItem(&item, ancho, alto);
        EXPECT_EQ(alto, c.alto) << c.caption << " " << c.dpiAplicacion << "/" << c.dpiSistema;
        EXPECT_EQ(ancho, 50);
    }
    DPIFormularios = DPIAplicacion = DPISistema = 96;
    ModosAplicacion = modos;
}

TEST(MenuEstilo, OnlyTheDoubleDashItemDrawsItsLine)
{
    TfGENEINIC marco{Application()};
    TMenuItem item;
    for (const char* caption : {"--", "Abrir"}) {
        QImage imagen(100, 10, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are read.
            QPainter pintor(&imagen);
            TCanvas lienzo(pintor, QFont(), clMenuText, clMenu);
            item.SetCaption(caption);
            marco.OnDrawMenuItem(&item, lienzo, QRect(0, 0, 100, 10), false);
        }
        // The line is looked for at the middle of the third row, y = 2. The checks after it make
        // sure that it neither reaches x = 5 nor spreads down to y = 6.
        const bool linea = imagen.pixelColor(50, 2) != QColor(Qt::white);
        EXPECT_EQ(linea, QString(caption) == "--") << caption;
        EXPECT_EQ(imagen.pixelColor(5, 2), QColor(Qt::white)) << caption; // margins stay clear
        EXPECT_EQ(imagen.pixelColor(50, 6), QColor(Qt::white)) << caption;
    }
}

TEST(ParametrosForm, ClosesOrRestartsTheProgramUnderItsOwnName)
{
    TfGENEINIC marco{Application()};
    // Records the programs to be launched in llamadas.
    TLanzadorFalso lanzador;
    int finales = 0;
    // Ending the program is only counted, so the test process lives on; the former hook is kept to
    // be put back.
    auto anterior = SetTerminateHook([&] { ++finales; });
    auto servicio = ServicioMensaje;
    ServicioMensaje = &ResponderMensaje;
    // "NO" goes first, so that its checks find the counters still at zero. What "SI" causes is
    // checked after the loop.
    for (const char* respuesta : {"NO", "SI"}) {
        mensajesUsuarios.clear();
        respuestasUsuarios = QStringList({respuesta});
        TForm parametros;
        parametros.show();
        marco.ParametrosFormClose(&parametros);
        ASSERT_EQ(mensajesUsuarios.size(), 1);
        EXPECT_TRUE(mensajesUsuarios[0].startsWith("C|Para hacer efectivos los cambios")) << respuesta;
        if (QString(respuesta) == "NO") {
            EXPECT_FALSE(parametros.isVisible());
            EXPECT_TRUE(lanzador.llamadas.isEmpty());
            EXPECT_EQ(finales, 0);
        }
    }
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, ArchivoEjecutable()); // not upper-cased
    EXPECT_EQ(finales, 1);
    ServicioMensaje = servicio;
    // The counting hook refers to the local finales, so it must be gone before this function
    // returns.
    SetTerminateHook(anterior);
}

} // namespace
