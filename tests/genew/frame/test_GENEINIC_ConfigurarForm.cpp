/*
 * Builds a form, sets the program's global variables, passes the form to
 * TfGENEINIC::ConfigurarForm and inspects the controls, menus and fields that come out. The
 * fixture supplies one frame object with the theme loaded and with words in two numeric templates.
 * The globals have to be set before the call, because the form is configured from the values they
 * hold at that moment. Tests about users add their rows through EntornoUsuarios and create its
 * module before they save settings or configure a form. TfArticulosPrueba notes the handlers that
 * ran in Recibidos, so clicks and activations are checked through that list.
 */
#include "FormularioPrueba.h"
#include "../datamodule/UsuariosPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TComboBox.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TFormTabsBar.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStyleManager.h"

#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

namespace {

class Configuracion : public AspectoPrueba {
protected:
    void SetUp() override
    {
        AspectoPrueba::SetUp();
        CargarEstiloAplicacion("Donostia");
        // marco keeps the pictures and theme values loaded here. They have to be in place before a
        // form is configured: one test compares BMPContextMenuPanelControl with the glyph that the
        // menu button received.
        marco.CargarBitmapsEstandar();
        marco.CargarConfiguracionTema();
        // Words of numeric template 1 and 4.
        CamposPlantillasNumericas[0].Add("Neto");
        // The array counts from 0 and the templates from 1, so index 3 is template 4. These two
        // words are why "TotalBruto" and "pesobruto" come out as "#,##0.000 kg".
        CamposPlantillasNumericas[3].Add("Bruto");
        CamposPlantillasNumericas[3].Add("Peso");
    }
    // Owned by the application, as in the program: the data module's tables find its connections.
    TfGENEINIC marco{Application()};
};

// Reads the direct children in menu order, without going down into submenus. A separator shows up
// as "-", so one comparison checks the entries, their order and where the groups break. The item
// must not be null.
QStringList Titulos(const TMenuItem* item)
{
    QStringList titulos;
    for (int i = 0; i < item->Count(); ++i)
        titulos << item->Items(i)->Caption();
    return titulos;
}

// An entry without a shortcut gives an empty string instead of being left out, so each position
// matches the same position in Titulos. In the record menu the separators at 1 and 4 give "".
QStringList Atajos(const TMenuItem* item)
{
    QStringList atajos;
    for (int i = 0; i < item->Count(); ++i)
        atajos << ShortCutToText(item->Items(i)->ShortCut());
    return atajos;
}

// Finds a component by name among those the owner holds and casts it. The result is null both when
// the name is missing and when the component has another type, so callers that go on to use it in
// long checks assert it first.
template <typename T>
T* Buscado(TComponent* propietario, const char* nombre)
{
    return dynamic_cast<T*>(propietario->FindComponent(nombre));
}

} // namespace

// Runs the whole configuration twice on fresh forms, once at the design density and once at one
// and a half times that, to separate what depends on the scale from what must stay the same.
TEST_F(Configuracion, FormularioConfiguradoA96YA144)
{
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        Escala(dpi);
        TfArticulosPrueba f;
        marco.ConfigurarForm(&f);
        // Integer arithmetic, exact for the even values it is used with: 640 gives 960, 480 gives
        // 720 and 16 gives 24. It is not used for the button below, whose size depends on rounded
        // edges.
        const auto escala = [dpi](int v) { return dpi == 96 ? v : v * 3 / 2; };

        // Scaled with the edges of each control.
        EXPECT_EQ(f.size(), QSize(escala(640), escala(480)));
        // The edges are scaled and rounded, and the size is their difference. At 144 the right
        // edge 8+75=83 becomes 124.5, rounded to 125, and the bottom 8+25=33 becomes 49.5, rounded
        // to 50. Less the left and top at 12 that leaves 113 by 38, where scaling the height alone
        // would truncate to 37.
        EXPECT_EQ(f.pbGrabar2->geometry(), dpi == 96 ? QRect(8, 8, 75, 25) : QRect(12, 12, 113, 38));

        // The record menu and its copy in the context menu, in order.
        const QStringList menu = {"Campos de Usuario", "-", "Grabar", "Eliminar", "-", "Salir"};
        EXPECT_EQ(Titulos(f.Ficha1), menu);
        auto* popup = Buscado<TPopupMenu>(&f, "PopupMainMenu1");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Titulos(popup->Items()), menu);
        EXPECT_EQ(Atajos(popup->Items()), QStringList({"Ctrl++", "", "Ctrl+G", "Ctrl+Del", "", "Esc"}));
        // Position 2 is "Grabar" in the list checked above. Clicking the copy has to reach the
        // form's handler exactly once, hence a list with a single entry.
        popup->Items()->Items(2)->Click();
        EXPECT_EQ(f.Recibidos, QStringList({"Grabar"})) << "the same handler as the record menu";

        // The button at the middle of the control panel's parent.
        auto* panel = Buscado<TPanel>(&f, "PanelPopupMainMenu1");
        ASSERT_NE(panel, nullptr);
        // The panel keeps its 17 by 9 pixels at both densities and only its position follows the
        // form: x is 640/2-8=312 at 96 and 960/2-8=472 at 144.
        EXPECT_EQ(panel->geometry(), QRect(f.width() / 2 - 8, 1, 17, 9));
        auto* boton = Buscado<TSpeedButton>(&f, "pbContextMenuPanelControl");
        ASSERT_NE(boton, nullptr);
        EXPECT_EQ(boton->parentWidget(), panel);
        // Coordinates are relative to the panel, so y=-1 puts the first pixel row of the button
        // outside its parent, where it is clipped.
        EXPECT_EQ(boton->geometry(), QRect(0, -1, 17, 9));
        EXPECT_EQ(boton->PopupMenu(), popup);
        EXPECT_EQ(boton->toolTip(), "Pulse para ver las opciones disponibles");
        // Its picture is then the theme's, named after the button.
        EXPECT_EQ(boton->Glyph().copy(0, 0, 16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                  marco.BMPContextMenuPanelControl.toImage().convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(f.PanelNavegador->BevelOuter(), bvNone);

        // The "contains" filter entry, just before the filter by value.
        EXPECT_EQ(Titulos(f.PopupMenu1->Items()),
                  QStringList({"Buscar...", "Filtrar Registros por Valor Contiene a...",
                               "Filtrar Registros por Valor Igual a...", "Quitar Filtro"}));
        EXPECT_EQ(f.PopupMenu1->Items()->Items(1)->Name(), "FiltrarRegistrosporContieneA");
        EXPECT_EQ(ShortCutToText(f.PopupMenu1->Items()->Items(1)->ShortCut()), "Ctrl+N");

        // Tables, numeric templates, fields.
        EXPECT_EQ(f.Table1->TableName(), "dbo.ARTICULO");
        // The field name decides the format through ReasignaPlantilla, whose order of precedence
        // has its own test below. Formats do not depend on the density, so both rounds expect the
        // same texts.
        EXPECT_EQ(f.Table1PrecioVenta->DisplayFormat(), "#,##0.0000") << "Precio: template 2";
        EXPECT_EQ(f.Table1ImporteNeto->DisplayFormat(), "#,##0.00 €") << "Importe before list 1";
        EXPECT_EQ(f.Table1TotalBruto->DisplayFormat(), "#,##0.000 kg") << "list 4 before Total";
        EXPECT_EQ(f.Table1Peso->DisplayFormat(), "#,##0.000 kg");
        EXPECT_EQ(f.Table1Cambio->DisplayFormat(), FormatoImporte);
        EXPECT_EQ(f.Table1Coste->DisplayFormat(), "#,##0.000") << "a designed format is kept";
        EXPECT_EQ(f.Table1Cambio->Alignment(), taLeftJustify);
        EXPECT_EQ(f.Table1PrecioVenta->Alignment(), taRightJustify);
        // The date field gets a handler for showing its text but none for reading what is typed,
        // while the time field below does get one for typing.
        EXPECT_TRUE(f.Table1FechaAlta->OnGetText.assigned());
        EXPECT_FALSE(f.Table1FechaAlta->OnSetText.assigned());
        EXPECT_EQ(f.Table1HoraAlta->DisplayFormat(), "HH:MM:SS");
        EXPECT_TRUE(f.Table1HoraAlta->OnSetText.assigned());

        EXPECT_TRUE(f.VisualizacionPrevia->Checked());
        EXPECT_EQ(f.ComboFamilia->ItemHeight(), escala(16));
        // The label is designed without automatic size and keeps that at 96. Scaling turns it on,
        // unless the caller passes the option tested in
        // SinEtiquetasAutoajustadasYMenuDelFormularioDeUsuarios.
        EXPECT_EQ(f.LabelCodigo->AutoSize(), dpi != 96) << "labels re-measured when scaled";
        if (dpi != 96) {
            EXPECT_EQ(f.LabelDescripcion->size(), f.LabelDescripcion->sizeHint()) << "measured with its final font";
        }
        // The popup menu is drawn by the program only when scaled, whereas the main menu is drawn
        // by it at both densities.
        EXPECT_EQ(f.PopupMenu1->OwnerDraw(), dpi != 96);
        EXPECT_TRUE(f.MainMenu1->OwnerDraw());
        // The look comes last.
        EXPECT_EQ(f.Color(), ColorFondoDialogo);
        EXPECT_EQ(f.EditCodigo->Color(), ColorFondoInfo);
        EXPECT_EQ(f.pbGrabar2->NumGlyphs(), 2);
    }
}

// Two exceptions at 144. The option "ExcluirTLabelAutosize" leaves the label without automatic
// size where the previous test expects it on, and a form named fGENEUSER does not get "Campos de
// Usuario" with its separator. The context menu is a copy, so it lacks them too.
TEST_F(Configuracion, SinEtiquetasAutoajustadasYMenuDelFormularioDeUsuarios)
{
    Escala(144);
    TfArticulosPrueba f(nullptr, "fGENEUSER");
    marco.ConfigurarForm(&f, "ExcluirTLabelAutosize");
    EXPECT_FALSE(f.LabelCodigo->AutoSize());
    const QStringList menu = {"Grabar", "Eliminar", "-", "Salir"};
    EXPECT_EQ(Titulos(f.Ficha1), menu);
    EXPECT_EQ(Titulos(Buscado<TPopupMenu>(&f, "PopupMainMenu1")->Items()), menu);
}

// Calls the static ReasignaPlantilla directly, without a form. The cases fix the precedence:
// Precio, then Importe, then the word lists, then Total, and FormatoImporte when nothing matches.
TEST_F(Configuracion, PlantillasNumericasEnOrden)
{
    struct Caso {
        const char* campo;
        const char* formato;
    };
    // Names matching two rules are the useful ones here. "TotalNeto" contains both the word of
    // list 1 and "Total", and the list wins with "#,##0.0"; "ImporteNeto" also contains "Neto",
    // yet Importe is looked at earlier. "BaseNeta" does not contain "Neto", so it falls through to
    // the default.
    const Caso casos[] = {
        {"PrecioCoste", "#,##0.0000"},   // Precio
        {"ImporteNeto", "#,##0.00 €"},   // Importe, though list 1 names "Neto"
        {"PrecioImporte", "#,##0.0000"}, // Precio first
        {"BaseNeta", "#,##0.00"},        // nothing: FormatoImporte
        {"TotalNeto", "#,##0.0"},        // list 1 before Total
        {"TotalBruto", "#,##0.000 kg"},  // list 4 before Total
        {"TotalFactura", "#,##0.00 €"},  // Total: template 3
        {"pesobruto", "#,##0.000 kg"},   // any letter case
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfGENEINIC::ReasignaPlantilla(c.campo), c.formato) << c.campo;
    // The default is read at each call: once FormatoImporte is empty, a name without a match gets
    // an empty format.
    FormatoImporte.clear();
    EXPECT_EQ(TfGENEINIC::ReasignaPlantilla("Cantidad"), "");
}

// Follows the context menu from the button's click to the handlers, and checks that its copied
// entries reflect the state of the record menu at the moment of opening.
TEST_F(Configuracion, MenuContextual)
{
    TfArticulosPrueba f;
    marco.ConfigurarForm(&f);
    f.show();
    // These changes come after ConfigurarForm, so copies that kept the state they were created
    // with would fail the checks after the click.
    f.Eliminar1->SetEnabled(false);
    f.Salir1->SetVisible(false);
    auto* boton = Buscado<TSpeedButton>(&f, "pbContextMenuPanelControl");
    auto* popup = Buscado<TPopupMenu>(&f, "PopupMainMenu1");
    boton->click();
    // Positions 3, 5 and 2 are "Eliminar", "Salir" and "Grabar" in the copied menu of six entries.
    // Disabling and hiding are carried over separately, and an untouched entry stays enabled.
    EXPECT_FALSE(popup->Items()->Items(3)->Enabled());
    EXPECT_FALSE(popup->Items()->Items(5)->Visible());
    EXPECT_TRUE(popup->Items()->Items(2)->Enabled());
    // The menu opens 148 pixels to the left of the button and one pixel under its lower edge. With
    // the button 9 pixels high that is an offset of (-148, 10) from its top left corner.
    EXPECT_EQ(popup->PopupPoint(), boton->mapToGlobal(QPoint(0, 0)) + QPoint(-148, boton->height() + 1));
    ASSERT_NE(popup->Shown(), nullptr);
    // The hidden "Salir" is missing from the menu on screen while the separator before it remains,
    // so six entries become five. The disabled "Eliminar" is still listed.
    QStringList mostradas;
    for (QAction* a : popup->Shown()->actions())
        mostradas << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(mostradas, QStringList({"Campos de Usuario", "-", "Grabar", "Eliminar", "-"}));
    popup->Shown()->actions()[2]->trigger();
    EXPECT_EQ(f.Recibidos, QStringList({"Grabar"}));
    popup->Shown()->close();

    // The "contains" entry calls the form's own filter handler.
    f.Recibidos.clear();
    // The recorded text carries the name of the entry, which shows that the handler was called
    // with the added entry as its sender.
    Buscado<TMenuItem>(&f, "FiltrarRegistrosporContieneA")->Click();
    EXPECT_EQ(f.Recibidos, QStringList({"Filtrar:FiltrarRegistrosporContieneA"}));
    // The search ignores letter case and counts from 0. "Quitar Filtro" is at 3 because the added
    // "contains" entry pushed it down from 2. A caption not found and a null menu both give -1.
    EXPECT_EQ(TfGENEINIC::IndiceItemPorCaption(f.PopupMenu1, "quitar filtro"), 3);
    EXPECT_EQ(TfGENEINIC::IndiceItemPorCaption(f.PopupMenu1, "Nada"), -1);
    EXPECT_EQ(TfGENEINIC::IndiceItemPorCaption(nullptr, "Nada"), -1);
}

// A form with a fixed border is turned into a sizeable one whose minimum and maximum are equal, so
// the user still cannot change its size.
TEST_F(Configuracion, DialogoDeBordeFijo)
{
    for (const char* aspecto : {"Donostia", "Windows"}) {
        SCOPED_TRACE(aspecto);
        // The look is read when the form is configured, so each round sets it first and then uses
        // a new dialog; the previous one has already been changed.
        AspectoAplicacion = aspecto;
        TForm dialogo;
        dialogo.SetBorderStyle(bsSingle);
        dialogo.resize(400, 300);
        auto* navegador = new TPanel(&dialogo, &dialogo);
        navegador->SetName("PanelNavegador");
        navegador->setGeometry(100, 10, 150, 30);
        marco.ConfigurarForm(&dialogo);
        EXPECT_EQ(dialogo.BorderStyle(), bsSizeable);
        EXPECT_TRUE(dialogo.AutoSize());
        EXPECT_EQ(dialogo.size(), QSize(406, 306)) << "no menu bar: 6 pixels more each way";
        EXPECT_EQ(dialogo.minimumSize(), dialogo.size());
        EXPECT_EQ(dialogo.maximumSize(), dialogo.size());
        // With "Donostia" the panel named PanelNavegador moves 2 pixels to the left, from 100 to
        // 98. With "Windows" it stays where it was designed.
        EXPECT_EQ(navegador->x(), QString(aspecto) == "Donostia" ? 98 : 100);
    }
    // A form with a main menu keeps its size.
    TfArticulosPrueba f;
    f.SetBorderStyle(bsSingle);
    marco.ConfigurarForm(&f);
    EXPECT_EQ(f.size(), QSize(640, 480));
    EXPECT_EQ(f.minimumSize(), QSize(640, 480));
}

// Hides controls from the list saved for the current user. This needs the data module, the user
// code and ModoControlesNoVisiblesActivado, so all three are set before the form is configured.
TEST_F(Configuracion, ControlesOcultosPorConfiguracion)
{
    // Declared before the user environment, so it is destroyed after it and the folder still
    // exists while the environment shuts down.
    QTemporaryDir dir;
    EntornoUsuarios usuarios(marco, dir.path());
    usuarios.Alta("ADMIN", "Administrador", HashRapido("x"));
    usuarios.CrearModulo();
    CodigoUsuarioActual = "ADMIN";
    ModuloDatosCreado = true;
    ModoControlesNoVisiblesActivado = true;
    // Entries are separated by commas and written as form.control, or form.grid.field for a grid
    // column. The last one names the field component, Table1Cambio, and not the field itself.
    TModuloDatos::GrabarConfiguracionUsuario("ADMIN", "ControlesNoVisibles",
                                             "fARTICULOS.EditDescripcion,fARTICULOS.TabNotas,fOTRO.EditCodigo,"
                                             "fARTICULOS.DBGrid1.Table1Cambio,");
    // A second setting of the same user, loaded by the same ConfigurarForm call: "SI" has to end
    // up as true in the global checked below.
    TModuloDatos::GrabarConfiguracionUsuario("ADMIN", "DesactivarPuntoPorComaDecimal", "SI");
    TfArticulosPrueba f;
    f.show();
    marco.ConfigurarForm(&f);
    EXPECT_TRUE(f.EditDescripcion->isHidden());
    EXPECT_FALSE(f.PageControl1->isTabVisible(2)) << "a page loses its tab";
    EXPECT_FALSE(f.EditCodigo->isHidden()) << "a line of another form";
    EXPECT_FALSE(f.DBGrid1->Columns()->Items(1)->Visible()) << "the grid column of the field";
    EXPECT_TRUE(f.DBGrid1->Columns()->Items(0)->Visible());
    // The lookup goes by the field's own name, "Cambio", and respects letter case, so "cambio"
    // finds no column and gives null.
    EXPECT_EQ(TfGENEINIC::GetDBGridColumn(f.DBGrid1, "Cambio"), f.DBGrid1->Columns()->Items(1));
    EXPECT_EQ(TfGENEINIC::GetDBGridColumn(f.DBGrid1, "cambio"), nullptr);
    EXPECT_GE(ListaControlesNoVisibles.IndexOf("fARTICULOS.TabNotas"), 0);
    EXPECT_TRUE(DesactivarPuntoPorComaDecimal);

    // A grid without a data source: any line of the grid ending with the field.
    TfArticulosPrueba suelta;
    // With no data source the match is made on the end of the line: "xPrecioVenta" ends with
    // "PrecioVenta" and hides column 0, while column 1, "Cambio", is not touched. ReasignaVisible
    // is called directly and has to read the setting saved just before.
    suelta.DBGrid1->SetDataSource(nullptr);
    TModuloDatos::GrabarConfiguracionUsuario("ADMIN", "ControlesNoVisibles", "fARTICULOS.DBGrid1.xPrecioVenta,");
    marco.ReasignaVisible(&suelta);
    EXPECT_FALSE(suelta.DBGrid1->Columns()->Items(0)->Visible());
    EXPECT_TRUE(suelta.DBGrid1->Columns()->Items(1)->Visible());

    // Without the data module nothing is hidden.
    ModuloDatosCreado = false;
    TfArticulosPrueba g;
    g.show();
    marco.ConfigurarForm(&g);
    EXPECT_FALSE(g.EditDescripcion->isHidden());
    TModuloDatos::GrabarConfiguracionUsuario("ADMIN", "ControlesNoVisibles", "");
}

// In administrator mode the saved list is loaded but not applied, and hints are replaced by the
// full names that such a list would use.
TEST_F(Configuracion, ModoAdministrador)
{
    QTemporaryDir dir;
    EntornoUsuarios usuarios(marco, dir.path());
    usuarios.Alta("ADMIN", "Administrador", HashRapido("x"));
    usuarios.CrearModulo();
    CodigoUsuarioActual = "ADMIN";
    ModuloDatosCreado = true;
    ModoAdministradorActivado = true;
    ModoControlesNoVisiblesActivado = true;
    TModuloDatos::GrabarConfiguracionUsuario("ADMIN", "ControlesNoVisibles", "fARTICULOS.EditDescripcion,");
    TForm principal;
    principal.SetCaption("Principal");
    // The hints are written to the title of the main form, so it has to be registered before any
    // hint is shown.
    Application()->SetMainForm(&principal);
    TfArticulosPrueba f;
    f.show();
    marco.ConfigurarForm(&f);
    // Every control shows its form and name; nothing is hidden from the administrator.
    EXPECT_EQ(f.EditCodigo->toolTip(), "fARTICULOS.EditCodigo");
    EXPECT_EQ(f.Grabar1->Hint(), "fARTICULOS.Grabar1");
    EXPECT_FALSE(f.EditDescripcion->isHidden());
    // Here the list holds the saved text as one line, its comma included. For an ordinary user,
    // ControlesOcultosPorConfiguracion finds an entry without the comma.
    EXPECT_EQ(ListaControlesNoVisibles.Text(), "fARTICULOS.EditDescripcion,\r\n");

    // The main window's title names the control under the mouse.
    QEvent entrar(QEvent::Enter);
    // The event is delivered before sendEvent returns, so the title can be checked at once without
    // a real mouse.
    QApplication::sendEvent(f.EditCodigo, &entrar);
    EXPECT_EQ(principal.Caption(), "fARTICULOS.EditCodigo");
    // A hint has a short and a long part divided by "|". The title takes the long part.
    f.EditDescripcion->setToolTip("Breve|Descripción larga");
    marco.ApplicationOnHint(f.EditDescripcion);
    EXPECT_EQ(principal.Caption(), "Descripción larga");
    TModuloDatos::GrabarConfiguracionUsuario("ADMIN", "ControlesNoVisibles", "");
}

// The user's right to the program comes from his row: a closed program
// closes its form without a word, a read-only one gets read-only tables.
TEST_F(Configuracion, DerechoDelUsuarioAlFormulario)
{
    QTemporaryDir dir;
    EntornoUsuarios usuarios(marco, dir.path());
    usuarios.Alta("ANA", "Normal", HashRapido("x"));
    // The right is stored under the title of the program and not under the form's name. The row of
    // LUIS has it in lower case and must still match.
    usuarios.Fijar("ANA", "ProgramasNoAccesibles", "Ficha de Artículos");
    usuarios.Alta("LUIS", "Normal", HashRapido("x"));
    usuarios.Fijar("LUIS", "ProgramasSoloLectura", "ficha de artículos");
    usuarios.Alta("PEPE", "Normal", HashRapido("x"));
    usuarios.CrearModulo();
    ASSERT_TRUE(ModuloDatosCreado);
    struct Caso {
        QString usuario;
        bool abierto, soloLectura;
    };
    for (const Caso& c : {Caso{"ANA", false, false}, Caso{"LUIS", true, true}, Caso{"PEPE", true, false}}) {
        SCOPED_TRACE(c.usuario.toStdString());
        CodigoUsuarioActual = c.usuario;
        mensajesUsuarios.clear();
        TfArticulosPrueba f;
        // Shown before it is configured, so that closing it for ANA is visible as a change from
        // true to false.
        f.show();
        marco.ConfigurarForm(&f);
        EXPECT_EQ(f.isVisible(), c.abierto);
        EXPECT_EQ(f.Table1->ReadOnly(), c.soloLectura);
        EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
    }
}

// ConfigurarForm must leave a data module as it finds it: no added components and no translated
// captions.
TEST_F(Configuracion, UnModuloDeDatosNoSeToca)
{
    TModuloDatos modulo;
    // Counted before the menu item is added, so the expected total is the module's own components
    // plus that one. Anything added by ConfigurarForm would raise it.
    const int propios = modulo.ComponentCount();
    auto* etiqueta = new TMenuItem(&modulo);
    etiqueta->SetCaption("Código");
    // The language, a translation for this very caption and the 144 density give the call
    // something to do if it treated the module as a form.
    IdiomaAplicacion = "English";
    CacheTraducciones.Add("Código=Code");
    Escala(144);
    marco.ConfigurarForm(&modulo);
    EXPECT_EQ(modulo.ComponentCount(), propios + 1);
    EXPECT_EQ(etiqueta->Caption(), "Código");
}

// Covers the activation handler that ConfigurarForm installs in this mode: it shifts the form past
// the side menu and then calls FormActivate.
TEST_F(Configuracion, ModoLateral)
{
    ModalidadInterfazOperativa = "Lateral";
    DesplazamientoMenuLateral = 100;
    TForm principal;
    principal.resize(1280, 800);
    Application()->SetMainForm(&principal);

    TfArticulosPrueba f;
    f.move(50, 20);
    int disenado = 0;
    f.OnActivate = [&disenado](TComponent*) { ++disenado; };
    marco.ConfigurarForm(&f);
    // The main form has no PanelGroupBarMenu yet, so nothing happens. This call does not use up
    // the first activation either, since the shift still takes place in the next one.
    f.OnActivate(&f);
    EXPECT_EQ(disenado, 0) << "the designed handler is replaced";
    EXPECT_EQ(f.x(), 50) << "no side menu: not moved";
    EXPECT_TRUE(f.Recibidos.isEmpty()) << "and FormActivate is not called";

    (new TPanel(&principal, &principal))->SetName("PanelGroupBarMenu");
    f.OnActivate(&f);
    // 50 plus the 100 of DesplazamientoMenuLateral. The panel was added after configuring, so the
    // handler looks for it on each activation.
    EXPECT_EQ(f.x(), 150);
    f.OnActivate(&f);
    EXPECT_EQ(f.x(), 150) << "moved on its first activation only";
    EXPECT_EQ(f.Recibidos, QStringList({"FormActivate:fARTICULOS", "FormActivate:fARTICULOS"}));

    // A dialog as wide as the main window takes its width instead.
    TfArticulosPrueba ancho(nullptr, "fANCHO");
    // 1300 is wider than the 1280 of the main form, which puts this form in the branch that limits
    // the width.
    ancho.resize(1300, 400);
    marco.ConfigurarForm(&ancho);
    ancho.OnActivate(&ancho);
    EXPECT_EQ(ancho.width(), 1280);
}

// Configures a main form with a menu, a logo and an area for child windows, and checks what is
// added to it: the assistant's menu entry and the bar with one tab per window.
TEST_F(Configuracion, FormularioPrincipalTabuladoYEntradaDeLaIA)
{
    ModalidadInterfazOperativa = "Tabulada";
    Escala(144);
    TForm principal;
    principal.SetName("fPRINCIPAL");
    principal.resize(1000, 700);
    auto* menu = new TMainMenu(&principal);
    menu->SetName("MainMenu1");
    auto* consultas = new TMenuItem(&principal);
    consultas->SetCaption("Consultas");
    menu->Items()->Add(consultas);
    // The new entry is placed relative to ConsultasSQL1. The second item shows that it goes right
    // after it and not at the end of the menu.
    for (const char* nombre : {"ConsultasSQL1", "Informes1"}) {
        auto* item = new TMenuItem(&principal);
        item->SetName(nombre);
        item->SetCaption(nombre);
        consultas->Add(item);
    }
    auto* logotipo = new TImage(&principal, &principal);
    logotipo->SetName("ImagenLogotipo");
    logotipo->move(10, 40);
    auto* area = new QMdiArea(&principal);
    area->setGeometry(0, 40, 1000, 600);
    Application()->SetMainForm(&principal);
    // Static, so that the lambda can use it without capturing anything. It outlives the test,
    // hence the clear.
    static QStringList preguntas;
    preguntas.clear();
    ServicioConsultarIA = [](const QString& archivo, const QString& origen, QString&) {
        preguntas << "[" + archivo + "|" + origen + "]";
    };

    marco.ConfigurarForm(&principal);
    EXPECT_EQ(Titulos(consultas), QStringList({"ConsultasSQL1", "Consultar a la IA", "Informes1"}));
    Buscado<TMenuItem>(&principal, "ConsultarIA")->Click();
    EXPECT_EQ(preguntas, QStringList({"[|]"}));
    ServicioConsultarIA = nullptr;

    auto* barra = Buscado<TFormTabsBar>(&principal, "FTabsBarMainForm");
    ASSERT_NE(barra, nullptr);
    EXPECT_EQ(barra->height(), 33);
    EXPECT_TRUE(barra->ShowCloseButton());
    // The logo starts at 40, which scales to 60, and then moves down by the 33 of the bar, ending
    // at 93. In the opposite order the bar's height would be scaled as well.
    EXPECT_EQ(logotipo->y(), 60 + 33) << "scaled with the form, then below the bar";

    // One tab per window of the main form; without windows no empty band.
    principal.show();
    EXPECT_FALSE(barra->isVisible());
    for (const char* titulo : {"Clientes", "Facturas"}) {
        auto* hijo = new TForm(&principal);
        hijo->SetCaption(titulo);
        area->addSubWindow(hijo)->show();
    }
    barra->Refresh();
    EXPECT_TRUE(barra->isVisible());
    ASSERT_EQ(barra->count(), 2);
    EXPECT_EQ(barra->tabText(0), "Clientes");
    EXPECT_EQ(barra->tabText(1), "Facturas");

    // Configured again, nothing is added twice.
    marco.ConfigurarForm(&principal);
    EXPECT_EQ(Titulos(consultas).count("Consultar a la IA"), 1);
}

// In this mode the bar keeps one working window: when it accepts a form, the others are minimised
// and lose their tabs.
TEST_F(Configuracion, ModoAutoMinimizaLasDemasVentanas)
{
    ModalidadInterfazOperativa = "Auto";
    TForm principal;
    principal.resize(1000, 700);
    (new TMainMenu(&principal))->SetName("MainMenu1");
    auto* area = new QMdiArea(&principal);
    area->setGeometry(0, 30, 1000, 600);
    Application()->SetMainForm(&principal);
    marco.ConfigurarForm(&principal);
    auto* barra = Buscado<TFormTabsBar>(&principal, "FTabsBarMainForm");
    ASSERT_NE(barra, nullptr);
    EXPECT_FALSE(barra->ShowTabsMenuButton());
    EXPECT_FALSE(barra->ShowMinimizedForms());

    principal.show();
    QList<QMdiSubWindow*> marcos;
    for (const char* nombre : {"fCLIENTES", "fGENECIAG", "fFACTURAS", "fPEDIDOS"}) {
        auto* hijo = new TForm(&principal);
        hijo->SetName(nombre);
        hijo->SetCaption(nombre);
        marcos << area->addSubWindow(hijo);
        marcos.last()->show();
    }
    // A form the bar accepts minimises the others but the last and the AI assistant's.
    barra->OnFormAccepted(principal.MDIChildren(3));
    EXPECT_TRUE(marcos[0]->isMinimized());
    EXPECT_FALSE(marcos[1]->isMinimized()) << "fGENECIAG";
    EXPECT_TRUE(marcos[2]->isMinimized());
    EXPECT_FALSE(marcos[3]->isMinimized());
    barra->Refresh();
    EXPECT_EQ(barra->count(), 2) << "minimised forms lose their tabs";
}
