// Layout loading and page geometry of the print engine.
#include "genew/printing/DADERAVA.h"

#include "platform/os/Dialogos.h"
#include "platform/os/FakesOs.h"
#include "platform/rtl/FormatSettings.h"
#include "support/TestSupport.h"

#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// CRLF goes between the lines and not after the last one; the loading tests of this suite build
// their layout text here.
QString Layout(const QStringList& Lineas)
{
    return Lineas.join(CRLF);
}

// A fresh engine under Spanish settings, no watermark, the question scripted.
class Motor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings are program-wide. With the decimal comma in force, Margenes=12,5;3 below
        // reads as 12.5 and 3.
        FormatSettings() = TFormatSettings::Spanish();
        // A watermark left over from elsewhere would add lines to InstrucCab and break the exact
        // comparisons of the header.
        MarcaAguaImpreso.clear();
        OmitirDialogoImpresora = false;
        // Setting the handler returns the one before, which TearDown needs. The lambda holds a
        // pointer to this fixture, so it must not stay installed longer than the fixture lives.
        m_anterior = SetPreguntarPosicionEtiqueta([this](const QString& Pregunta, QString& Respuesta) {
            // The proposed answer is logged in brackets after the question, so a test checks both
            // with one string.
            preguntas << Pregunta + u'[' + Respuesta + u']';
            // With the script used up, Respuesta keeps the proposed value, and the true below
            // hands it back as an answer given.
            if (!respuestas.isEmpty())
                Respuesta = respuestas.takeFirst();
            return true;
        });
    }
    void TearDown() override
    {
        SetPreguntarPosicionEtiqueta(m_anterior);
        MarcaAguaImpreso.clear();
        OmitirDialogoImpresora = false;
    }

    // Built before SetUp runs, so the Spanish settings apply to what the engine reads later, not
    // to its construction.
    TfDADERAVA f;
    TDialogosFalsos dialogos;
    QStringList preguntas, respuestas;

private:
    TPreguntarPosicionEtiqueta m_anterior;
};

TEST_F(Motor, SplitsTheLayoutIntoSections)
{
    struct Caso {
        const char* nombre;
        QStringList layout;
        QStringList sis, cab, lin, pie;
        // True in each case with a header other than [SISTEMA], even when the four lists stay
        // empty, as with a lone [PIEPAGINA].
        bool tiene;
    };
    const Caso casos[] = {
        {"lines before the first header are dropped",
         {"//comentario", "[SISTEMA]", "AlturaLinea=5", "[CABECERA]", "Text=1;1;Hola"},
         {"[SISTEMA]", "AlturaLinea=5"}, {"[CABECERA]", "Text=1;1;Hola"}, {}, {}, true},
        {"a header with a trailing blank is a plain line of the previous section",
         {"[CABECERA]", "Text=1;1;A", "[SISTEMA] ", "Margenes=3;4"},
         {}, {"[CABECERA]", "Text=1;1;A", "[SISTEMA] ", "Margenes=3;4"}, {}, {}, true},
        {"headers compare with case",
         {"[SISTEMA]", "[lineas]", "Camp=1;1;X"}, {"[SISTEMA]", "[lineas]", "Camp=1;1;X"}, {}, {}, {}, false},
        {"a repeated section accumulates its lines",
         {"[LINEAS]", "Camp=1;1;A", "[PIE]", "Text=1;1;F", "[LINEAS]", "Camp=9;1;B"},
         {}, {}, {"[LINEAS]", "Camp=1;1;A", "[LINEAS]", "Camp=9;1;B"}, {"[PIE]", "Text=1;1;F"}, true},
        {"a header with parameters is still a header",
         {"[PIE]=x", "Text=1;1;F"}, {}, {}, {}, {"[PIE]=x", "Text=1;1;F"}, true},
        {"only settings draw nothing", {"[SISTEMA]", "AlturaLinea=5"}, {"[SISTEMA]", "AlturaLinea=5"}, {}, {}, {}, false},
        {"a lone header draws", {"[PIEPAGINA]"}, {}, {}, {}, {}, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The same engine loads one layout after another, so each case also shows that the lists
        // of the one before are gone. A section's own header line is stored as its first entry.
        f.CargarInstrucciones(Layout(c.layout));
        EXPECT_EQ(f.InstrucSis, c.sis);
        EXPECT_EQ(f.InstrucCab, c.cab);
        EXPECT_EQ(f.InstrucLin, c.lin);
        EXPECT_EQ(f.InstrucPie, c.pie);
        EXPECT_EQ(f.TieneInstrucciones, c.tiene);
    }
}

// Each Suma or SumaTotal line of a footer section takes the next slot of SumaYSigue. Here Base,
// the nameless line, Total and Cuota take 0 to 3; the Suma in [LINEAS] and the ISum in [PIEPAGINA]
// take none.
TEST_F(Motor, FootersNameTheSummedFieldsInOrder)
{
    f.CargarInstrucciones(Layout({"[LINEAS]", "Suma=1;1;9;NoCuenta", "[PIESUMAYSIGUE]", "Suma=1;1;9;Base",
                                  "[PIE]", "Suma=1;1", "SumaTotal=1;1;9;Total", "[PIEPAGINA]", "ISum=1;1;9;Otro",
                                  "Suma=1;1;9;Cuota"}));
    // A line too short for a name still takes its number.
    EXPECT_EQ(SumaYSigue.Campo[0], "Base");
    EXPECT_EQ(SumaYSigue.Campo[1], "");
    EXPECT_EQ(SumaYSigue.Campo[2], "Total");
    EXPECT_EQ(SumaYSigue.Campo[3], "Cuota");
    EXPECT_EQ(SumaYSigue.Campo[4], "");

    // One name more than the slots 0 to 99 can hold: C100 must stay in slot 99 and not be replaced
    // by C101.
    QStringList Muchas{"[PIE]"};
    for (int i = 1; i <= 101; ++i)
        Muchas << QStringLiteral("Suma=1;1;9;C%1").arg(i);
    f.CargarInstrucciones(Layout(Muchas));
    EXPECT_EQ(SumaYSigue.Campo[99], "C100");

    // A new load forgets the names of the previous one.
    f.CargarInstrucciones(Layout({"[PIE]"}));
    EXPECT_EQ(SumaYSigue.Campo[0], "");
}

// CaracterLibre returns the highest character from 0 to 255 that the text does not use, or an
// empty string when all are in use. A load puts it in place of a bar written in a value, because
// it uses the bar itself as the separator of the stored parts.
TEST_F(Motor, TheFreeCharacterCarriesAWrittenBar)
{
    struct Caso {
        const char* nombre;
        QString texto;
        QString libre;
    };
    // Holds all 256 candidates, the null character included, so that nothing is left to choose.
    QString Todos;
    for (int c = 0; c < 256; ++c)
        Todos += QChar(c);
    const Caso casos[] = {
        {"plain text", "[LINEAS]", QString(QChar(0xFF))},
        {"the highest in use", QString("a") + QChar(0xFF) + QChar(0xFE), QString(QChar(0xFD))},
        {"characters past 255 do not count", QString(QChar(0x20AC)), QString(QChar(0xFF))},
        {"all in use", Todos, QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(TfDADERAVA::CaracterLibre(c.texto), c.libre);
    }

    // In a|b;c the written bar becomes 0xFF and the semicolon becomes the bar. The keys ending in
    // 00 and ZZ are no analysis groups and leave no entry. Of the connection, what follows the
    // second > is dropped.
    f.CargarInstrucciones(Layout({"[SISTEMA]", "GrupoAnalisis01=a|b;c", "GrupoAnalisis00=x", "GrupoAnalisisZZ=y",
                                  "Conexion=CLIENTES>Codigo;Nombre>resto"}));
    EXPECT_EQ(f.ListaGruposAnalisis, QStringList{QString("GrupoAnalisis01;a") + QChar(0xFF) + "b|c"});
    ASSERT_EQ(f.ListaConexion.size(), 1);
    EXPECT_TRUE(f.ListaConexion[0].endsWith(">Codigo|Nombre")) << f.ListaConexion[0].toStdString();
}

TEST_F(Motor, SettingsAndLineCapacities)
{
    // The capacity is the height of the lines area divided by the line height, rounded down: (251
    // - 100) / 5 gives 30. With FinLineasContinuo at 150 the second capacity is (150 - 100) / 5 =
    // 10. An end of 9999 means no limit, and no line height means no lines.
    struct Caso {
        const char* nombre;
        QStringList sistema;
        double margenX, margenY, compX, compY;
        int altura, lineasMax, continuo, porHoja;
    };
    const Caso casos[] = {
        {"decimals in the Spanish format", {"Margenes=12,5;3", "Compresion=0,5;2"}, 12.5, 3, 0.5, 2, 0, 0, 9999, 1},
        {"text past a second equals sign is not read", {"Margenes=7;8=9;10"}, 7, 8, 1, 1, 0, 0, 9999, 1},
        {"invalid numbers read as 0, a compression of 0 as 1", {"Margenes=x;", "Compresion=0;", "AlturaLinea=5,5"}, 0, 0, 1, 1, 0, 0, 9999, 1},
        {"no line height: no lines fit", {"InicioLineas=100", "FinLineas=250"}, 0, 0, 1, 1, 0, 0, 9999, 1},
        {"lines between start and end", {"InicioLineas=100", "FinLineas=251", "AlturaLinea=5"}, 0, 0, 1, 1, 5, 30,
         9999, 1},
        {"unlimited lines", {"InicioLineas=100", "FinLineas=9999", "AlturaLinea=5"}, 0, 0, 1, 1, 5, 9999, 9999, 1},
        {"continuous end", {"InicioLineas=100", "FinLineas=200", "FinLineasContinuo=150", "AlturaLinea=5"}, 0, 0, 1,
         1, 5, 20, 10, 1},
        {"keys compare with case", {"margenes=5;5", "ALTURALINEA=5"}, 0, 0, 1, 1, 0, 0, 9999, 1},
        {"labels per sheet", {"FormatoEtiqueta=3;8;70;37"}, 0, 0, 1, 1, 0, 0, 9999, 24},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Puts the continuous end back to unlimited, so that the 150 of one case cannot count in
        // the next.
        f.FinLineasContinuo = 9999;
        f.CargarInstrucciones(Layout(QStringList{"[SISTEMA]"} + c.sistema + QStringList{"[CABECERA]"}));
        EXPECT_DOUBLE_EQ(f.MargenX, c.margenX);
        EXPECT_DOUBLE_EQ(f.MargenY, c.margenY);
        EXPECT_DOUBLE_EQ(f.CompresionX, c.compX);
        EXPECT_DOUBLE_EQ(f.CompresionY, c.compY);
        EXPECT_EQ(f.AlturaLinea, c.altura);
        EXPECT_EQ(f.NumeroLineasMax, c.lineasMax);
        EXPECT_EQ(f.NumeroLineasMaxContinuo, c.continuo);
        EXPECT_EQ(f.NumeroImpresosPorHoja, c.porHoja);
        // A load leaves the counter one past the sheet: 25 for 3 × 8 labels, 2 for a plain page.
        EXPECT_EQ(f.ContadorImpresosPorHoja, c.porHoja + 1);
    }
}

// The second layout names neither margins nor labels, and both return to their defaults. The lines
// area stays at 80 to 200, so the new line height of 6 gives 120 / 6 = 20 lines.
TEST_F(Motor, ALoadResetsSettingsButKeepsTheLinesArea)
{
    f.CargarInstrucciones(Layout({"[SISTEMA]", "Margenes=5;6", "InicioLineas=80", "FinLineas=200", "AlturaLinea=4",
                                  "DriverAlternativo=", "FormatoEtiqueta=2;2;10;10"}));
    f.CargarInstrucciones(Layout({"[SISTEMA]", "AlturaLinea=6"}));
    EXPECT_EQ(f.MargenX, 0);
    EXPECT_EQ(f.NumColumnasX, 1);
    EXPECT_EQ(f.InicioLineas, 80);
    EXPECT_EQ(f.FinLineas, 200);
    EXPECT_EQ(f.NumeroLineasMax, 20);
}

// A format that is neither a known name nor two positive numbers falls back to A4, turned on its
// side if it contains Apaisado. In "100x150 Apaisado" the second part is no number, so the result
// is 297 × 210. Names and modes compare with case.
TEST_F(Motor, PageFormats)
{
    struct Caso {
        QString formato, modo;
        int ancho, alto;
        bool texto;
    };
    const Caso casos[] = {
        {"A4", "Grafico", 210, 297, false},
        {"A4-Apaisado", "", 297, 210, false},
        {"A5", "Texto", 148, 210, true},
        {"A5-Apaisado", "", 210, 148, false},
        {"a5", "", 210, 297, false},
        {"100x150", "", 100, 150, false},
        {"100x150 Apaisado", "", 297, 210, false},
        {"150x100Apaisado", "", 297, 210, false},
        {"Apaisadox100", "", 297, 210, false},
        {"Sin Formato", "texto", 210, 297, false},
        {"100x150x7", "", 100, 150, false},
        {"0x150", "", 210, 297, false},
        {"-100x150 Apaisado", "", 297, 210, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formato.toStdString());
        // The engine is reused, so the fallback must write the A4 size again and not just leave
        // the page of the case before.
        f.AplicarFormato(c.formato, c.modo);
        EXPECT_EQ(f.PaginaWidth, c.ancho);
        EXPECT_EQ(f.PaginaHeight, c.alto);
        EXPECT_EQ(f.EsModoTexto, c.texto);
    }
}

// The watermark adds a font line, a text line and a repeat of the last Font line seen before the
// insertion point, so the rest of the header prints as it did. The text spans the page width at
// the middle of the lines area: (100 + 251) / 2 gives 175, and 155 with TicketBAI.
TEST_F(Motor, WatermarkGoesIntoTheHeader)
{
    struct Caso {
        const char* nombre;
        QStringList layout;
        QStringList cabecera;
        int inicio, fin;
    };
    const Caso casos[] = {
        {"before the body marker, with the header's last font again",
         {"[SISTEMA]", "InicioLineas=100", "FinLineas=251", "[CABECERA]", "Font=Arial;10", "Font=Courier New;12",
          "//FORMATO DEL CUERPO", "Text=1;1;A"},
         {"[CABECERA]", "Font=Arial;10", "Font=Courier New;12", "Font=Arial;40;Plateado;Negrita",
          "Text=0;175;210;COPIA;C", "Font=Courier New;12", "//FORMATO DEL CUERPO", "Text=1;1;A"},
         100, 251},
        {"at the end without the marker, and an empty font line",
         {"[SISTEMA]", "InicioLineas=100", "FinLineas=250", "[CABECERA]", "Text=1;1;A"},
         {"[CABECERA]", "Text=1;1;A", "Font=Arial;40;Plateado;Negrita", "Text=0;175;210;COPIA;C", ""}, 100, 250},
        {"20 mm higher under TicketBAI",
         {"[SISTEMA]", "directiva=TicketBAI", "InicioLineas=100", "FinLineas=250"},
         {"Font=Arial;40;Plateado;Negrita", "Text=0;155;210;COPIA;C", ""}, 100, 250},
        {"missing lines area", {"[CABECERA]"}, {"[CABECERA]", "Font=Arial;40;Plateado;Negrita", "Text=0;0;210;COPIA;C", ""},
         0, 0},
    };
    MarcaAguaImpreso = "COPIA";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The format comes before the load, because the load writes the page width, 210, into the
        // watermark's text line.
        f.AplicarFormato("A4", "");
        f.CargarInstrucciones(Layout(c.layout));
        EXPECT_EQ(f.InstrucCab, c.cabecera);
        // In the last case neither end is given, and with a watermark both come back as 0 instead
        // of the 100 and 250 of the case before.
        EXPECT_EQ(f.InicioLineas, c.inicio);
        EXPECT_EQ(f.FinLineas, c.fin);
        // The TicketBAI case has nothing but settings. It still counts as having something to
        // draw, since the watermark lines have gone into the header.
        EXPECT_TRUE(f.TieneInstrucciones);
    }

    // This word means no watermark, so the header stays as written.
    MarcaAguaImpreso = "Ninguna";
    f.CargarInstrucciones(Layout({"[CABECERA]"}));
    EXPECT_EQ(f.InstrucCab, QStringList{"[CABECERA]"});
}

// A position is checked against columns × rows, here 3 × 8 = 24, and 24 itself is accepted. A
// larger one shows the message and is asked for again with 1 proposed, or becomes 1 when the
// dialog is omitted.
TEST_F(Motor, FirstLabelPositionOnThePrinter)
{
    struct Caso {
        const char* nombre;
        QString dispositivo, linea;
        bool omitir;
        QStringList respuestas;
        int posicion;
        QStringList preguntas, mensajes;
    };
    // The [1] comes from the handler of SetUp, which adds the proposed value.
    const QString P = "Introduzca la posición de la primera etiqueta: [1]";
    const Caso casos[] = {
        {"a given position asks nothing", "Impresora", "FormatoEtiqueta=3;8;70;37;5", false, {}, 5, {}, {}},
        {"no position: asked with 1", "Impresora", "FormatoEtiqueta=3;8;70;37", false, {"7"}, 7, {P}, {}},
        {"past the sheet: asked again", "Impresora", "FormatoEtiqueta=3;8;70;37", false, {"30", "24"}, 24, {P, P},
         {"La posición no puede ser mayor que 24"}},
        {"a given position past the sheet", "Impresora", "FormatoEtiqueta=3;8;70;37;25", false, {"2"}, 2, {P},
         {"La posición no puede ser mayor que 24"}},
        {"no question when the dialog is omitted", "Impresora", "FormatoEtiqueta=3;8;70;37", true, {}, 1, {}, {}},
        {"an empty sheet holds one label", "Impresora", "FormatoEtiqueta=0;0;70;37;9", true, {}, 1, {},
         {"La posición no puede ser mayor que 0"}},
        {"not on the screen", "Pantalla", "FormatoEtiqueta=3;8;70;37", false, {}, -1, {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        preguntas.clear();
        dialogos.mensajes.clear();
        respuestas = c.respuestas;
        OmitirDialogoImpresora = c.omitir;
        f.Dispositivo = c.dispositivo;
        // A value no answer gives, so the Pantalla case can show that the position was left alone.
        f.PosicionContadorImpresosPorHoja = -1;
        f.EjecutarInstruccion(c.linea);
        EXPECT_EQ(f.PosicionContadorImpresosPorHoja, c.posicion);
        EXPECT_EQ(preguntas, c.preguntas);
        EXPECT_EQ(dialogos.mensajes, c.mensajes);
    }
}

TEST_F(Motor, AlternativeDriverIsCopiedAtEveryLoad)
{
    QTemporaryDir dir;
    const QString origen = dir.filePath("driver.txt"), destino = dir.filePath("copia.txt");
    {
        QFile file(origen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ESC");
    }
    f.CargarInstrucciones(Layout({"[SISTEMA]", "DriverAlternativo=" + origen + ">" + destino}));
    EXPECT_TRUE(QFile::exists(destino));
    EXPECT_TRUE(dialogos.mensajes.isEmpty());

    // The copy is tried again at this load, now from a source that does not exist. The load
    // reports it in a message and returns.
    f.CargarInstrucciones(Layout({"[SISTEMA]", "DriverAlternativo=" + dir.filePath("falta") + ">" + destino}));
    EXPECT_EQ(dialogos.mensajes, QStringList{"¡Imposible copiar el Driver Alternativo!"});
}

// PosicionX and PosicionY turn layout coordinates into a position on the page, and the Pixeles
// methods scale that to the screen or the printer. Margins are divided by the compression first,
// so scaling restores them: 10 + 10 / 0.5 = 30, then 30 × 0.5 = 15 mm, which is 5 mm of text
// offset plus the full 10 mm margin.
TEST_F(Motor, PositionsAndPixels)
{
    struct Caso {
        const char* nombre;
        QStringList sistema;
        bool texto, lineas, pie;
        int contador, numeroLinea, posYTexto;
        double x, y;
        double posX, posY;
        int pantX, pantY, impX, impY;
    };
    // A4 on a 1000 × 1414 bitmap and a 4960 × 7016 printer page (600 dpi).
    const Caso casos[] = {
        {"plain", {}, false, false, false, 2, 1, 0, 10, 20, 10, 20, 48, 95, 236, 472},
        {"margins under compression", {"Margenes=10;20", "Compresion=0,5;2"}, false, false, false, 2, 1, 0, 10, 20,
         30, 30, 71, 286, 354, 1417},
        {"a missing compression counts as 1", {"Margenes=10;20", "Compresion="}, false, false, false, 2, 1, 0, 10, 20,
         20, 40, 95, 190, 472, 945},
        {"third label of a 3 × 8 sheet, row 2", {"FormatoEtiqueta=3;8;70;37;1"}, false, false, false, 6, 1, 0, 0, 0,
         140, 37, 667, 176, 3307, 874},
        {"lines section", {"InicioLineas=100", "AlturaLinea=5"}, false, true, false, 2, 3, 0, 0, 1, 0, 111, 0, 528,
         0, 2622},
        {"footer after the last line when unlimited", {"InicioLineas=100", "FinLineas=9999", "AlturaLinea=5"}, false,
         false, true, 2, 4, 0, 0, 0, 0, 115, 0, 548, 0, 2717},
        {"footer on a fixed area stays put", {"InicioLineas=100", "FinLineas=250", "AlturaLinea=5"}, false, false,
         true, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"Texto mode grid", {"Compresion=2;2"}, true, false, false, 2, 1, 0, 10, 6, 10, 6, 121, 121, 600, 6},
        {"Texto mode footer at the row reached", {"FinLineas=9999"}, true, false, true, 2, 1, 40, 0, 0, 0, 40, 0, 806,
         0, 40},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        f.AplicarFormato("A4", c.texto ? "Texto" : "Grafico");
        f.Dispositivo = "Pantalla";
        f.CargarInstrucciones(Layout(QStringList{"[SISTEMA]"} + c.sistema));
        f.PantallaVisualWidth = 1000;
        f.PantallaVisualHeight = 1414;
        f.AnchuraPaginaImpresora = 4960;
        f.LongitudPaginaImpresora = 7016;
        // The state of a run is set after the load, which would otherwise overwrite the counter
        // with the sheet size plus one.
        f.EstaProcesandoLineas = c.lineas;
        f.EstaProcesandoPie = c.pie;
        f.ContadorImpresosPorHoja = c.contador;
        f.NumeroLinea = c.numeroLinea;
        f.PosYModoTexto = c.posYTexto;
        const double px = f.PosicionX(c.x), py = f.PosicionY(c.y);
        EXPECT_DOUBLE_EQ(px, c.posX);
        EXPECT_DOUBLE_EQ(py, c.posY);
        EXPECT_EQ(f.PixelesPantallaX(px), c.pantX);
        EXPECT_EQ(f.PixelesPantallaY(py), c.pantY);
        EXPECT_EQ(f.PixelesImpresoraX(px), c.impX);
        EXPECT_EQ(f.PixelesImpresoraY(py), c.impY);
        EXPECT_DOUBLE_EQ(f.EscalarX(px), px * f.CompresionX);
    }
}

TEST_F(Motor, PixelRoundingGoesToEven)
{
    // 1000 px over 200 mm: 0.5 mm steps give exact halves.
    f.AplicarFormato("200x200", "");
    f.CargarInstrucciones(Layout({"[SISTEMA]"}));
    f.PantallaVisualWidth = 1000;
    struct Caso { double p; int px; };
    // At 5 pixels per mm these give 0.5, 1.5, 2.5, 3.5 and 4.5. Rounding halves upwards would give
    // 1, 2, 3, 4 and 5 instead.
    for (const Caso c : {Caso{0.1, 0}, Caso{0.3, 2}, Caso{0.5, 2}, Caso{0.7, 4}, Caso{0.9, 4}}) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(f.PixelesPantallaX(c.p), c.px);
    }
}

TEST_F(Motor, PhysicalPaperOfTheRunsPrinter)
{
    // A reference to the program's shared printer, so the size and orientation set here are what
    // the engine measures.
    QPrinter& impresora = Impresora();
    impresora.setPageSize(QPageSize(QPageSize::A4));
    impresora.setPageOrientation(QPageLayout::Portrait);
    const double ppp = impresora.resolution();
    // Paper size in dots: millimetres to inches, times the resolution. At 600 dpi, 210 mm is about
    // 4961; one dot of difference is allowed for rounding.
    EXPECT_NEAR(f.AnchoFisicoImpresora(), 210 / 25.4 * ppp, 1);
    EXPECT_NEAR(f.AltoFisicoImpresora(), 297 / 25.4 * ppp, 1);
}

} // namespace
