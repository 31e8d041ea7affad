/*
 * Checks how the parameters of a listing change a report form, and how the page header is laid out
 * from one page to the next. The first two tests build a fresh form for each row of their table,
 * hand it to AplicarParametrosListado and read the properties back, so no row sees the changes of
 * another. The header tests call PageHeaderBeforePrint directly, once per page. It takes its input
 * from globals that the fixture fills, and PrimeraCabeceraListado carries the state from the first
 * page to the second.
 */
#include "genew/frame/GENEINIC.h"
#include "platform/report/TQuickRep.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A report form: a page header with a white-on-dark heading and a plain
// label, a silver detail band with a data text, an expression, system
// data, a memo, a shape and the logo.
struct FormularioInforme {
    // Members are initialised in the order they are declared, so form must come before the
    // components that take its address, informe before its bands, and the bands before their
    // elements.
    TNonVisualComponent form;
    TQuickRep* informe = new TQuickRep(&form);
    TQRBand* cabecera = new TQRBand(&form, informe, TQRBandType::rbPageHeader);
    TQRBand* detalle = new TQRBand(&form, informe);
    TQRLabel* titulo = new TQRLabel(&form, cabecera);
    TQRLabel* etiqueta = new TQRLabel(&form, cabecera);
    TQRDBText* dato = new TQRDBText(&form, detalle);
    TQRExpr* expresion = new TQRExpr(&form, detalle);
    TQRSysData* sistema = new TQRSysData(&form, cabecera);
    TQRMemo* memo = new TQRMemo(&form, detalle);
    TQRShape* forma = new TQRShape(&form, detalle);
    TQRImage* logo = new TQRImage(&form, cabecera);

    FormularioInforme()
    {
        logo->SetName("TituloLogotipoEmpresa");
        logo->Stretch = true;
        cabecera->Color = clNavy;
        detalle->Color = clSilver;
        titulo->Font.Color = clWhite;
        titulo->Color = clNavy;
        // Equal starting values let one expected number serve all the texts, and yellow, which
        // neither band uses, shows whether a background was replaced.
        for (TQRPrintable* t : std::initializer_list<TQRPrintable*>{titulo, etiqueta, dato, expresion, sistema, memo,
                                                                     forma, logo}) {
            t->Left = 100;
            t->Width = 50;
            t->Font.Name = "Times New Roman";
            t->Font.Size = 10;
            t->Color = clYellow;
        }
        for (TQRPrintable* t : std::initializer_list<TQRPrintable*>{etiqueta, dato, expresion, sistema, memo})
            t->Font.Color = clRed;
        forma->Pen.Color = clRed;
        informe->Page.LeftMargin = 10;
    }
};

TEST(ParametrosListados, CompressionMovesShrinksAndSetsTheFont)
{
    // posicion scales Left and Width, and a moved element also shifts 4 units to the right: 0.8
    // gives 100 * 0.8 + 4 = 84 and 50 * 0.8 = 40, while 1 gives 104 and 50. letra scales the font
    // size and drops the fraction, so 10 * 0.55 = 5.5 becomes 5. A factor of 0 in either place
    // cancels the whole change, font name included, and so does the neutral set of 1, 1 and "Por
    // Defecto".
    struct Caso {
        const char* nombre;
        double posicion, letra;
        QString fuente;
        int left, width, tamano; // of every text element
        QString nombreFuente;
        int leftDibujo, tamanoBanda; // shape and image; bands' font size
    } casos[] = {
        {"0,8", 0.8, 1, "Por Defecto", 84, 40, 10, "Times New Roman", 84, 10},
        {"1 con Arial", 1, 1, "Arial", 104, 50, 10, "Arial", 104, 10},
        {"letra a la mitad", 1, 0.55, "Por Defecto", 104, 50, 5, "Times New Roman", 104, 5},
        {"1 y Por Defecto: nada", 1, 1, "Por Defecto", 100, 50, 10, "Times New Roman", 100, 10},
        {"posicion 0: nada", 0, 0.8, "Arial", 100, 50, 10, "Times New Roman", 100, 10},
        {"letra 0: nada", 0.8, 0, "Arial", 100, 50, 10, "Times New Roman", 100, 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FormularioInforme f;
        TParametrosListados p;
        p.FCompresionListados = c.posicion;
        p.FCompresionTLetraListados = c.letra;
        p.TipoLetraListados = c.fuente;
        TfGENEINIC::AplicarParametrosListado(&f.form, f.informe, p);
        for (TQRPrintable* t : std::initializer_list<TQRPrintable*>{f.titulo, f.etiqueta, f.dato, f.expresion,
                                                                     f.sistema, f.memo}) {
            SCOPED_TRACE(t->ClassName().toStdString());
            EXPECT_EQ(t->Left, c.left);
            EXPECT_EQ(t->Width, c.width);
            EXPECT_EQ(t->Font.Size, c.tamano);
            EXPECT_EQ(t->Font.Name, c.nombreFuente);
        }
        for (TQRPrintable* t : std::initializer_list<TQRPrintable*>{f.forma, f.logo}) {
            EXPECT_EQ(t->Left, c.leftDibujo);
            EXPECT_EQ(t->Font.Name, "Times New Roman");
            EXPECT_EQ(t->Font.Size, 10);
        }
        EXPECT_EQ(f.detalle->Font.Size, c.tamanoBanda);
        EXPECT_FALSE(f.logo->Stretch);
        EXPECT_EQ(f.informe->Page.LeftMargin, 10); // a margin of 0 keeps the report's
    }
}

TEST(ParametrosListados, ShadedCellsByCombinationMode)
{
    // Outside "Standard" the silver detail band turns white while the navy header keeps its
    // colour, and the plain texts end up with the colour of their band: etiqueta navy, dato white.
    // The white-font heading is treated apart: a framed, transparent box with black letters in
    // "Basica" and "Blanco y Negro", white on black in the other two. "Blanco y Negro" also turns
    // the red fonts and the pen of the shape black.
    struct Caso {
        QString modo;
        TColor bandaDetalle;
        TColor fondoTitulo, letraTitulo;
        bool tituloEnmarcado;
        TColor fondoEtiqueta, letraEtiqueta, fondoDato, letraTextos, lapiz;
    } casos[] = {
        // Standard: only white-font labels change, to a black background.
        {"Standard", clSilver, clBlack, clWhite, false, clYellow, clRed, clYellow, clRed, clRed},
        {"Basica", clWhite, clWhite, clBlack, true, clNavy, clRed, clWhite, clRed, clRed},
        {"Blanco y Negro", clWhite, clWhite, clBlack, true, clNavy, clBlack, clWhite, clBlack, clBlack},
        {"Otro", clWhite, clBlack, clWhite, false, clNavy, clRed, clWhite, clRed, clRed},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo.toStdString());
        FormularioInforme f;
        TParametrosListados p;
        p.TipoCombinacionTramas = c.modo;
        p.MargenIzquierdoImpresora = 25;
        TfGENEINIC::AplicarParametrosListado(&f.form, f.informe, p);
        EXPECT_EQ(f.detalle->Color, c.bandaDetalle);
        EXPECT_EQ(f.cabecera->Color, clNavy);
        EXPECT_EQ(f.titulo->Color, c.fondoTitulo);
        EXPECT_EQ(f.titulo->Font.Color, c.letraTitulo);
        EXPECT_EQ(f.titulo->Transparent, c.tituloEnmarcado);
        const TQRFrame& marco = f.titulo->Frame;
        EXPECT_EQ(marco.DrawLeft && marco.DrawTop && marco.DrawRight && marco.DrawBottom, c.tituloEnmarcado);
        EXPECT_EQ(f.etiqueta->Color, c.fondoEtiqueta);
        EXPECT_EQ(f.etiqueta->Font.Color, c.letraEtiqueta);
        EXPECT_EQ(f.dato->Color, c.fondoDato);
        for (TQRPrintable* t : std::initializer_list<TQRPrintable*>{f.dato, f.expresion, f.sistema, f.memo})
            EXPECT_EQ(t->Font.Color, c.letraTextos) << t->ClassName().toStdString();
        EXPECT_EQ(f.forma->Pen.Color, c.lapiz);
        EXPECT_EQ(f.informe->Page.LeftMargin, 25);
    }
}

// The listing's page header: a memo below the logo and three labels.
class CabeceraListado : public ::testing::Test {
protected:
    TNonVisualComponent form;
    TQuickRep* informe = new TQuickRep(&form);
    TQRBand* cabecera = new TQRBand(&form, informe, TQRBandType::rbPageHeader);
    TQRMemo* memo = new TQRMemo(&form, cabecera);
    TQRLabel* empresa = new TQRLabel(&form, cabecera);
    TQRLabel* fecha = new TQRLabel(&form, cabecera);
    TQRLabel* columna = new TQRLabel(&form, cabecera);
    const int linea = TfGENEINIC::ScaleValue(15, "AppliedDPI");

    void SetUp() override
    {
        empresa->SetName("TituloNombreEmpresa");
        fecha->SetName("TituloFecha");
        columna->SetName("ColumnaCodigo");
        for (TQRLabel* l : {empresa, fecha, columna})
            l->Top = 999; // wherever the previous listing left them
        // The handler receives just the band and the print flag; the memo, the designed positions,
        // the designed height and the first-page flag reach it through these globals. Positions
        // are name=value lines, and a label with no entry counts as placed at 0.
        MemoRestriccionesListado = memo;
        PosicionesCabeceraListado = "TituloNombreEmpresa=5\r\nTituloFecha=20\r\n"; // ColumnaCodigo: none
        AlturaCabeceraListado = 80;
        PrimeraCabeceraListado = true;
    }
    // The global outlives the fixture, so the pointer is cleared to keep a later test from
    // reaching the memo of a finished one.
    void TearDown() override { MemoRestriccionesListado = nullptr; }

    void Imprimir()
    {
        bool imprimir = true;
        TfGENEINIC::PageHeaderBeforePrint(cabecera, imprimir);
        EXPECT_TRUE(imprimir);
    }
};

TEST_F(CabeceraListado, TheRestrictionsShowOnTheFirstPageOnly)
{
    // The handler puts a 38-character heading before the text, so 300 characters become 338 and
    // need three lines in portrait but two on the wider landscape page.
    struct Caso {
        const char* nombre;
        TQRPrinterOrientation orientacion;
        int caracteres;
        int lineas; // memo height in units of ScaleValue(15); 0: ScaleValue(30)
    } casos[] = {
        {"300 vertical", TQRPrinterOrientation::poPortrait, 300, 3},
        {"300 apaisada", TQRPrinterOrientation::poLandscape, 300, 2},
        {"corta", TQRPrinterOrientation::poPortrait, 10, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The rows share one form, so labels, flag and text are put back by hand: the second page
        // of the previous row left the labels at 5, 20 and 0 and the heading already in the memo.
        for (TQRLabel* l : {empresa, fecha, columna})
            l->Top = 999;
        informe->Page.Orientation = c.orientacion;
        PrimeraCabeceraListado = true;
        memo->Lines.SetText(QString(c.caracteres, u'x'));
        const int altura = c.lineas ? c.lineas * linea : TfGENEINIC::ScaleValue(30, "AppliedDPI");

        Imprimir();
        EXPECT_TRUE(memo->Lines.Text().startsWith("RESTRICCIONES Y OPCIONES DEL LISTADO: xxx"));
        EXPECT_TRUE(memo->Enabled);
        EXPECT_EQ(memo->Height, altura);
        // The band grows by the height of the memo, and fecha and columna move down by the same
        // amount, counted from their designed Top (20 and 0) and not from the 999.
        EXPECT_EQ(cabecera->Height, 80 + altura);
        EXPECT_EQ(empresa->Top, 999); // the company's name stays where it is
        EXPECT_EQ(fecha->Top, 20 + altura);
        EXPECT_EQ(columna->Top, altura);
        EXPECT_FALSE(PrimeraCabeceraListado);

        // This page undoes the first: the band returns to 80 and the labels to their designed
        // places, empresa included. The count of 1 shows that the heading is not added twice.
        Imprimir(); // second page
        EXPECT_EQ(memo->Lines.Text().count("RESTRICCIONES"), 1);
        EXPECT_FALSE(memo->Enabled);
        EXPECT_EQ(cabecera->Height, 80);
        EXPECT_EQ(empresa->Top, 5);
        EXPECT_EQ(fecha->Top, 20);
        EXPECT_EQ(columna->Top, 0);
    }
}

// An empty memo gets no heading, so nothing moves and both pages come out alike. Unlike a first
// page with restrictions, this one does place empresa at its designed 5, and the first-page flag
// is used up all the same.
TEST_F(CabeceraListado, WithoutRestrictionsTheHeaderKeepsItsDesignedHeight)
{
    memo->Lines.Clear();
    for (int pagina = 1; pagina <= 2; ++pagina) {
        SCOPED_TRACE(pagina);
        Imprimir();
        EXPECT_TRUE(memo->Lines.Text().isEmpty());
        EXPECT_FALSE(memo->Enabled);
        EXPECT_EQ(cabecera->Height, 80);
        EXPECT_EQ(empresa->Top, 5);
        EXPECT_EQ(fecha->Top, 20);
        EXPECT_FALSE(PrimeraCabeceraListado);
    }
}

} // namespace
