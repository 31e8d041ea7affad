/*
 * Checks how the frame gives a form its size, colours, fonts and icons, in the styled look and
 * without it. The global settings (modes, DPI values, look, window size) decide the outcome, so
 * each test sets them first, then builds a form, hands it to the frame and compares the resulting
 * controls. Scaling and configuring change the form in place, which is why a test takes a new form
 * for nearly every variant. Expected sizes are worked out from the designed ones, and expected
 * icons from a drawn strip whose colours tell the position.
 */
#include "FormularioPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TListBox.h"
#include "platform/ui/TPageControl.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TStyleManager.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

namespace {

class Aspecto : public AspectoPrueba {
protected:
    TfGENEINIC marco;
};

// Positions are relative to the parent widget, so a control on a page is measured from that page
// and not from the form.
QRect Geometria(const QWidget* w) { return w->geometry(); }

// A strip of 16 × 16 squares, each of its own colour (red = column index).
QPixmap TiraSintetica(int columnas)
{
    // The upper row has green 200 and the lower row 100 in green and blue, so a pixel tells both
    // row and column: column 3 is (30, 200, 0) above and (30, 100, 100) below. The squares cover
    // the whole image, which therefore needs no initial fill.
    QImage tira(16 * columnas, 32, QImage::Format_RGB32);
    for (int c = 0; c < columnas; ++c) {
        QPainter p(&tira);
        p.fillRect(16 * c, 0, 16, 16, QColor(c * 10, 200, 0));
        p.fillRect(16 * c, 16, 16, 16, QColor(c * 10, 100, 100));
    }
    return QPixmap::fromImage(tira);
}

// The pixel at (8, 8) lies in the middle of a 16 × 16 glyph. With x = 24 it is the middle of the
// second glyph in a double one.
QColor ColorCentro(const QPixmap& p, int x = 8) { return p.toImage().pixelColor(x, 8); }

} // namespace

TEST_F(Aspecto, ScaleValueYUnscaleValue)
{
    struct Caso {
        const char* modos;
        int sistema, formularios, aplicacion, valor;
        const char* modo;
        int esperado;
    };
    // The styled rule multiplies by application DPI over form DPI: 22 × 144 / 96 = 33. AppliedDPI
    // works the other way with the session DPI, 100 × 96 / 120 = 80, and it needs no styled mode.
    const Caso casos[] = {
        {"ADO,evo", 96, 96, 144, 100, "", 100},       // no styled mode: nothing scales
        {"ADO,evo,Coat", 96, 96, 144, 100, "", 150},  //
        {"ADO,evo,Coat", 96, 96, 144, 22, "", 33},    // the tab bar
        {"ADO,evo,Coat", 96, 96, 120, 10, "", 13},    // 12.5: the half goes up
        {"ADO,evo,Coat", 96, 96, 120, -10, "", -13},  // and away from zero
        {"ADO,evo,Coat", 96, 96, 96, 100, "", 100},   //
        {"ADO,evo", 120, 96, 96, 100, "AppliedDPI", 80},     // session DPI, any mode
        {"ADO,evo,Coat", 96, 96, 144, 100, "AppliedDPI", 150}, // 96 session: the styled rule
    };
    for (const Caso& c : casos) {
        ModosAplicacion = c.modos;
        DPISistema = c.sistema;
        DPIFormularios = c.formularios;
        DPIAplicacion = c.aplicacion;
        EXPECT_EQ(TfGENEINIC::ScaleValue(c.valor, c.modo), c.esperado)
            << c.modos << " " << c.aplicacion << " " << c.valor << " " << c.modo;
    }
    Escala(144);
    DPISistema = 96;
    // The inverse of the styled rule: 150 × 96 / 144 = 100, and 33 goes back to the 22 of the tab
    // bar.
    EXPECT_EQ(TfGENEINIC::UnscaleValue(150), 100);
    EXPECT_EQ(TfGENEINIC::UnscaleValue(33), 22);
    ModosAplicacion = "ADO,evo";
    // Outside the styled mode the value comes back unchanged, just as ScaleValue leaves it.
    EXPECT_EQ(TfGENEINIC::UnscaleValue(150), 150);
}

TEST_F(Aspecto, EscalaFormularioA96YA144)
{
    TfArticulosPrueba a96;
    // At 96 DPI the factor is 1, so the form must come out exactly as designed, font included.
    Escala(96);
    marco.EscalaFormulario(&a96, DPIAplicacion, true);
    EXPECT_EQ(a96.size(), QSize(640, 480));
    EXPECT_EQ(Geometria(a96.pbGrabar2), QRect(8, 8, 75, 25));
    EXPECT_EQ(a96.font().pointSize(), 8);

    // Scaling works on the form's present measures, so the second scale gets a form that nothing
    // has touched yet.
    TfArticulosPrueba a144;
    Escala(144);
    marco.EscalaFormulario(&a144, DPIAplicacion, true);
    EXPECT_EQ(a144.size(), QSize(960, 720));
    // Edges are scaled: (8, 8)-(83, 33) becomes (12, 12)-(125, 50).
    EXPECT_EQ(Geometria(a144.pbGrabar2), QRect(12, 12, 113, 38));
    EXPECT_EQ(Geometria(a144.EditCodigo), QRect(120, 75, 150, 32));
    EXPECT_EQ(Geometria(a144.PageControl1), QRect(15, 165, 930, 495));
    // On a page (placed by the page control) its own controls still scale.
    EXPECT_EQ(Geometria(a144.GridLineas), QRect(8, 8, 900, 225));
    // The points grow with the scale as well, 8 × 1.5 = 12, both on the form and on its controls.
    EXPECT_EQ(a144.font().pointSize(), 12);
    EXPECT_EQ(a144.EditCodigo->font().pointSize(), 12);
    EXPECT_EQ(a144.ComboFamilia->ItemHeight(), 24);
    EXPECT_EQ(a144.ListaTarifas->ItemHeight(), 20); // 13 × 1.5 = 19.5
}

TEST_F(Aspecto, SoloSeEscalaEnModoEstilizadoYNuncaUnInforme)
{
    Escala(144);
    // The scale stays at 144 but the mode that permits scaling is gone, so the designed size must
    // survive.
    ModosAplicacion = "ADO,evo";
    TfArticulosPrueba sinEstilo;
    marco.EscalaFormulario(&sinEstilo, DPIAplicacion, true);
    EXPECT_EQ(sinEstilo.size(), QSize(640, 480));

    // Escala also brings the styled mode back. Without this line the rest would pass for the wrong
    // reason, and sinTag at the end would not grow.
    Escala(144);
    // A child named QuickReport marks the form as a report. It is a plain panel here, so the name
    // is what counts and not the class.
    TfArticulosPrueba informe;
    (new TPanel(&informe, &informe))->SetName("QuickReport");
    marco.EscalaFormulario(&informe, DPIAplicacion, true);
    EXPECT_EQ(informe.size(), QSize(640, 480));
    EXPECT_EQ(Geometria(informe.pbGrabar2), QRect(8, 8, 75, 25));

    // Through the configuration: a form designed with a Tag keeps its size.
    TfArticulosPrueba conTag;
    conTag.SetTag(1);
    marco.ConfigurarForm(&conTag);
    EXPECT_EQ(conTag.size(), QSize(640, 480));
    // The counterpart without a Tag: the same call does scale, so it was the Tag that held the
    // other form back.
    TfArticulosPrueba sinTag;
    marco.ConfigurarForm(&sinTag);
    EXPECT_EQ(sinTag.size(), QSize(960, 720));
}

TEST_F(Aspecto, SetFormDimensionStdTamanoDeDialogo)
{
    TForm principal;
    principal.SetName("fPRINCIPAL");
    principal.resize(1280, 800);
    // The dialog is placed from the size of the main form, so this has to be known first.
    Application()->SetMainForm(&principal);

    TForm dialogo;
    marco.SetFormDimensionStd(&dialogo, "");
    EXPECT_EQ(dialogo.Position(), TPosition::poMainFormCenter);
    // Centred in the main form less 4 pixels each way: (1280 - 4 - 969) / 2 = 153 and (800 - 4 -
    // 609) / 2 = 93, both rounded down.
    EXPECT_EQ(dialogo.geometry(), QRect((1280 - 4 - 969) / 2, (800 - 4 - 609) / 2, 969, 609));

    Escala(144);
    marco.SetFormDimensionStd(&dialogo, "AutoScaled");
    // 969 × 1.5 = 1453.5 and 609 × 1.5 = 913.5, and both halves go up.
    EXPECT_EQ(dialogo.size(), QSize(1454, 914));
    ModalidadInterfazOperativa = "Tabulada";
    marco.SetFormDimensionStd(&dialogo, "AutoScaled");
    // The tabbed interface takes 66 pixels off the height at this scale and nothing off the width.
    EXPECT_EQ(dialogo.size(), QSize(1454, 914 - 66));
    marco.SetFormDimensionStd(&dialogo, "");
    EXPECT_EQ(dialogo.size(), QSize(969, 609 - 66)) << "without AutoScaled only the tab allowance scales";

    // "Design" with "NoSizeable": a menu form 20 pixels shorter, then fixed.
    TfArticulosPrueba menu;
    menu.resize(600, 400);
    // Design starts from the size the form already has, 600 × 400, and not from the standard
    // dialog size. Equal minimum and maximum sizes are what make it fixed.
    marco.SetFormDimensionStd(&menu, "Design,NoSizeable");
    EXPECT_EQ(menu.size(), QSize(600, 380));
    EXPECT_EQ(menu.minimumSize(), QSize(600, 380));
    EXPECT_EQ(menu.maximumSize(), QSize(600, 380));
}

TEST_F(Aspecto, SetFormDimensionStdAjustada)
{
    TForm principal;
    principal.SetName("fPRINCIPAL");
    // The main window is kept away from the origin so that a form placed over it can be told from
    // one placed at (0, 0).
    principal.setGeometry(40, 30, 1280, 800);
    Application()->SetMainForm(&principal);
    DesplazamientoMenuLateral = 100;

    // A form like the main window takes the chosen window size at its place.
    DimensionesVentanaPrincipal = "SVGA 800x600";
    TForm previa;
    previa.SetName("fGENEPREV_2");
    marco.SetFormDimensionStd(&previa, "Fit,NoSizeable");
    EXPECT_EQ(previa.geometry(), QRect(40, 30, 800, 600));
    EXPECT_EQ(previa.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "NoSizeable is not applied";
    // The text has no height after the x, and the window still gets a complete size, 1280 × 720.
    DimensionesVentanaPrincipal = "HD 1280x";
    marco.SetFormDimensionStd(&previa, "Fit");
    EXPECT_EQ(previa.size(), QSize(1280, 720));

    // The main window itself is centred on the screen.
    DimensionesVentanaPrincipal = "SVGA 800x600";
    marco.SetFormDimensionStd(&principal, "Fit");
    // The screen is asked for its size instead of assuming one, since it depends on the platform
    // the tests run on.
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(principal.geometry(),
              QRect((pantalla.width() - 800) / 2, (pantalla.height() - 600) / 2, 800, 600));

    // Any other form fills the main window's client area less the side menu.
    principal.setGeometry(40, 30, 1280, 800);
    TForm ventas;
    ventas.SetName("fVENTAS");
    ventas.resize(500, 300);
    marco.SetFormDimensionStd(&ventas, "Fit");
    EXPECT_EQ(ventas.Position(), TPosition::poDesigned);
    // The position is (0, 0) and not (40, 30), because it counts inside the main window. With
    // DesplazamientoMenuLateral at 100 the width is 1280 - 200 = 1080, and the height is 800 - 12
    // = 788.
    EXPECT_EQ(ventas.geometry(), QRect(0, 0, 1280 - 200, 800 - 12)) << "classic mode without a menu bar";
    marco.SetFormDimensionStd(&ventas, "Fit,FitHeight");
    EXPECT_EQ(ventas.width(), 1080);
    // The width was already 1080 from the call before, which proves little. Starting from 500
    // shows that FitHeight really leaves it alone.
    ventas.resize(500, 300);
    marco.SetFormDimensionStd(&ventas, "Fit,FitHeight");
    EXPECT_EQ(ventas.size(), QSize(500, 788)) << "FitHeight keeps the width";

    // A bordered look loses 4 pixels each way.
    AspectoAplicacion = "Windows";
    marco.SetFormDimensionStd(&ventas, "Fit");
    EXPECT_EQ(ventas.size(), QSize(1080, 800 - 4 - 12));

    // The right quarter of the main window.
    marco.SetFormDimensionStd(&ventas, "RightSide");
    // A quarter of 1280 is 320, so the form starts at 960, and it takes the full height of 800.
    EXPECT_EQ(ventas.geometry(), QRect(960, 0, 320, 800));
}

TEST_F(Aspecto, ConfigurarAspectoEnModoEstilizado)
{
    // Style, bitmaps and theme configuration are loaded in this order before any form is
    // configured. An assertion guards the style, since the colours checked below depend on it.
    ASSERT_TRUE(CargarEstiloAplicacion("Donostia"));
    marco.CargarBitmapsEstandar();
    marco.CargarConfiguracionTema();
    TfArticulosPrueba f;
    marco.ConfigurarAspecto(&f);

    EXPECT_EQ(f.Color(), ColorFondoDialogo);
    EXPECT_EQ(f.PanelControl->Color(), ColorFondoDialogo);
    EXPECT_EQ(f.PanelNavegador->Color(), ColorFondoDialogo);
    // The two edits differ in being read-only: that one takes the information colour, while the
    // one open to typing keeps the window colour.
    EXPECT_EQ(f.EditCodigo->Color(), ColorFondoInfo) << "read-only edit";
    EXPECT_EQ(f.EditDescripcion->Color(), clWindow);
    EXPECT_EQ(f.ListaTarifas->Color(), ColorFondoInfo);
    EXPECT_EQ(ControlFontColor(f.ListaTarifas), TColor(0x30241C)) << "the style's window text";
    EXPECT_EQ(f.GridLineas->DrawingStyle(), TStringGrid::gdsClassic);
    // Only the vertical lines go, in the cells and in the fixed part alike; the horizontal ones
    // stay to separate the rows.
    EXPECT_FALSE(f.GridLineas->Options().testFlag(TStringGrid::goVertLine)) << "PrettyGrid";
    EXPECT_FALSE(f.GridLineas->Options().testFlag(TStringGrid::goFixedVertLine));
    EXPECT_TRUE(f.GridLineas->Options().testFlag(TStringGrid::goHorzLine));
    EXPECT_EQ(f.GridLineas->FixedColor(), ColorFondoDialogo);
    ASSERT_FALSE(f.StatusBar1->SimplePanel());
    // Asserted and not just expected, because the next line reads panel 0.
    ASSERT_EQ(f.StatusBar1->PanelCount(), 1);
    EXPECT_EQ(f.StatusBar1->Panel(0).Style, psOwnerDraw);
    EXPECT_EQ(f.EditCodigo->font().family(), "DejaVu Sans");
    EXPECT_EQ(f.EditCodigo->font().pointSize(), 8);
    EXPECT_FALSE(f.pbGrabar2->Glyph().isNull()) << "theme icons";

    // A font that is not the old system font stays as designed.
    TfArticulosPrueba g;
    // The font is set before the form is configured, as a designed font would be. It keeps both
    // its family and its 11 points, while the edit beside it goes from 8 to 12.
    g.EditDescripcion->setFont(QFont("DejaVu Serif", 11));
    Escala(144);
    marco.ConfigurarAspecto(&g);
    EXPECT_EQ(g.EditDescripcion->font().family(), "DejaVu Serif");
    EXPECT_EQ(g.EditDescripcion->font().pointSize(), 11);
    EXPECT_EQ(g.EditCodigo->font().pointSize(), 12) << "the application font at the scaled size";
}

TEST_F(Aspecto, ConfigurarAspectoSinEstilo)
{
    // These three settings together take the form out of the styled mode. They come before
    // CargarConfiguracionTema, which then leaves the list of theme features empty.
    AnularModalidadCoat = "SI";
    AspectoAplicacion = "Windows";
    ModosAplicacion = "ADO,evo";
    marco.CargarConfiguracionTema();
    EXPECT_TRUE(marco.ThemeFeatures.isEmpty());
    TfArticulosPrueba f;
    marco.ConfigurarAspecto(&f);
    EXPECT_EQ(f.Color(), ColorFondoDialogo);
    EXPECT_EQ(f.PanelControl->Color(), ColorFondoDialogo);
    EXPECT_EQ(f.EditCodigo->Color(), clWindow) << "no information colour outside styled mode";
    // With no theme features there is no PrettyGrid either, so the vertical lines stay as
    // designed.
    EXPECT_TRUE(f.GridLineas->Options().testFlag(TStringGrid::goVertLine));
    EXPECT_EQ(f.GridLineas->DrawingStyle(), TStringGrid::gdsClassic);
    EXPECT_TRUE(f.pbGrabar2->Glyph().isNull()) << "no theme icons";
    EXPECT_EQ(f.StatusBar1->PanelCount(), 1);
}

TEST_F(Aspecto, ColorDeFondoSegunElTipoDeFormulario)
{
    TfArticulosPrueba dialogo;
    marco.ConfigurarAspecto(&dialogo);
    EXPECT_EQ(dialogo.Color(), ColorFondoDialogo);
    TfArticulosPrueba hijo;
    // Same controls and same look as the form before: only the form style changes the background
    // from the dialog colour to the form colour.
    hijo.SetFormStyle(fsMDIChild);
    marco.ConfigurarAspecto(&hijo);
    EXPECT_EQ(hijo.Color(), ColorFondoFormulario);

    TfArticulosPrueba principal;
    principal.SetFormStyle(fsMDIForm);
    // A panel and an edit stand in for the picture and the web link: the frame finds them by name,
    // whatever their class.
    auto* imagen = new TPanel(&principal, &principal);
    imagen->SetName("Image1");
    auto* web = new TEdit(&principal, &principal);
    web->SetName("IrAPaginaWeb");
    AspectoAplicacion = "Basic";
    marco.ConfigurarAspecto(&principal);
    EXPECT_EQ(principal.Color(), ColorFondoPrincipal);
    EXPECT_TRUE(imagen->isHidden());
    EXPECT_TRUE(web->isHidden());
    EXPECT_FALSE(web->isEnabled()) << "no distributor address";
}

TEST_F(Aspecto, IconosDelTemaEnBotonesYMenus)
{
    // The drawn strip replaces the theme's own icons, so that a colour in a glyph tells which
    // square it was cut from.
    marco.ThemeIcons = TiraSintetica(8);
    // Each entry gives the left and top pixel of a square in the strip: 16,0 is column 1 of the
    // upper row, and 32,16 is column 2 of the lower one.
    marco.ThemeIconsList.SetText("pbSinImagen=0,0\r\npbGrabar2=16,0\r\npbGrabarG=32,16\r\npbImprimir=48,0\r\n"
                                 "mbDisco=64,0\r\nmbDefault=80,0\r\nmbDefault3=96,0\r\n");
    // Menu items take two steps: the beginning of the caption gives an icon name, and the list
    // above gives its place. «Graba» leads to mbDisco, then to 64,0, which is column 4 with red
    // 40.
    marco.ThemeMenuIconsList.SetText("Graba=mbDisco\r\n");
    TfArticulosPrueba f;
    auto* factura = new TSpeedButton(&f, &f);
    factura->SetName("pbImprimir_Factura");
    auto* otro = new TBitBtn(&f, &f);
    otro->SetName("pbCualquiera");
    auto* sub = new TMenuItem(&f);
    sub->SetCaption("Listados > Documentos");
    f.Ficha1->Add(sub);
    sub->Add(new TMenuItem(&f));
    sub->Items(0)->SetCaption("Albaranes");

    // Taken before the icons are assigned, as there would be nothing to compare with afterwards.
    const QPixmap disenado = f.pbx_Buscar->Glyph();
    marco.AsignarIconosTema(&f);

    // «pbGrabar2»: its own icon on the left, «pbGrabarG» (digits out, "G" in) on the right.
    ASSERT_EQ(f.pbGrabar2->Glyph().size(), QSize(32, 16));
    // One pixmap holds the normal and the disabled picture side by side, and the button has to be
    // told that there are two.
    EXPECT_EQ(f.pbGrabar2->NumGlyphs(), 2);
    EXPECT_EQ(ColorCentro(f.pbGrabar2->Glyph()), QColor(10, 200, 0));
    EXPECT_EQ(ColorCentro(f.pbGrabar2->Glyph(), 24), QColor(20, 100, 100));
    EXPECT_TRUE(f.pb_Salir->Glyph().isNull()) << "pb_ clears the glyph";
    EXPECT_EQ(f.pbx_Buscar->Glyph().toImage(), disenado.toImage()) << "pbx_ keeps the designed glyph";
    EXPECT_EQ(ColorCentro(factura->Glyph()), QColor(30, 200, 0)) << "the part before \"_\"";
    // No entry fits this name, so the button gets the one at 0,0, whose red is 0.
    EXPECT_EQ(ColorCentro(otro->Glyph()), QColor(0, 200, 0)) << "pbSinImagen";
    // The right half must be transparent: cutting the strip at a wrong place would show a
    // neighbour's square here.
    EXPECT_EQ(ColorCentro(otro->Glyph(), 24).alpha(), 0) << "no disabled icon: nothing of another button";

    EXPECT_EQ(ColorCentro(f.Grabar1->Bitmap()), QColor(40, 200, 0)) << "caption prefix «Graba»";
    EXPECT_EQ(ColorCentro(f.Eliminar1->Bitmap()), QColor(50, 200, 0)) << "mbDefault";
    EXPECT_TRUE(f.N1->Bitmap().isNull()) << "separators are skipped";
    EXPECT_EQ(ColorCentro(sub->Bitmap()), QColor(60, 200, 0)) << "an item with sub-items: mbDefault3";
    // The caption matches no prefix and the item has no children, so it gets mbDefault at 80,0,
    // with red 50.
    EXPECT_EQ(ColorCentro(sub->Items(0)->Bitmap()), QColor(50, 200, 0));
}

TEST_F(Aspecto, SetActiveTab)
{
    TfArticulosPrueba f;
    // Another page is active first, so that a call without effect would be noticed.
    f.PageControl1->SetActivePage(f.TabNotas);
    TfGENEINIC::SetActiveTab(f.PageControl1, f.TabPrecios);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabPrecios);
    f.TabPrecios->SetTabVisible(false);
    // «TabNotas» is active again before the call, so ending on «TabGeneral» shows that the first
    // visible page is taken and not simply the current one kept.
    f.PageControl1->SetActivePage(f.TabNotas);
    TfGENEINIC::SetActiveTab(f.PageControl1, f.TabPrecios);
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabGeneral) << "the first page with a visible tab";
    f.TabGeneral->SetTabVisible(false);
    TfGENEINIC::SetActiveTab(f.PageControl1, nullptr);
    // «TabPrecios» is still hidden from before and «TabGeneral» is now hidden too, so «TabNotas»
    // is the first page left. A null page takes the same way out.
    EXPECT_EQ(f.PageControl1->ActivePage(), f.TabNotas);
}
