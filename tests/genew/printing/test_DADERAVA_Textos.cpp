// The text elements of the print engine: alignment, legends, inline marks,
// print variables and fonts, as drawn on a screen page, on a fake printer
// and by the PDF writer.
#include "genew/printing/DADERAVA.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/os/FakesOs.h"
#include "platform/os/ImpresorasFalsas.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The box of the non-white pixels of a page; empty when it is all white.
QRect Tinta(const QImage& Pagina)
{
    // A default QRect is empty, and uniting it with a first pixel gives just that pixel, so no
    // special start is needed.
    QRect Caja;
    for (int Y = 0; Y < Pagina.height(); ++Y) {
        // The cast reads four bytes a pixel, so the page must be in a 32-bit format such as RGB32.
        // The mask below leaves out the top byte, which holds no colour there.
        const auto* Fila = reinterpret_cast<const QRgb*>(Pagina.constScanLine(Y));
        for (int X = 0; X < Pagina.width(); ++X)
            if ((Fila[X] & 0xFFFFFF) != 0xFFFFFF)
                Caja |= QRect(X, Y, 1, 1);
    }
    return Caja;
}

// Each word pdftotext finds: text, left and top in millimetres.
struct TPalabra {
    QString Texto;
    double X, Y;
    // Counted from 1, as the pages are in the order of the file.
    int Pagina;
};

// Runs pdftotext and picks the words out of its -bbox output, with the top of the page as the
// origin. The list is empty if the program cannot start.
QList<TPalabra> PalabrasPdf(const QString& Archivo)
{
    QProcess P;
    P.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Archivo, QStringLiteral("-")});
    P.waitForFinished(30000);
    const QString Html = QString::fromUtf8(P.readAllStandardOutput());
    static const QRegularExpression Palabra(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<TPalabra> Palabras;
    for (auto I = Palabra.globalMatch(Html); I.hasNext();) {
        const auto M = I.next();
        // The page is the number of page tags that come before the word: a word after the second
        // tag is on page 2.
        const int Pagina = int(Html.left(M.capturedStart()).count(QLatin1String("<page ")));
        QString Texto = M.captured(3);
        // The ampersand has to be decoded last. A written "&lt;" arrives as "&amp;lt;" and would
        // otherwise end as "<".
        Texto.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        // pdftotext measures in points of 1/72 inch, so 72 becomes 25.4 mm.
        Palabras.append({Texto, M.captured(1).toDouble() * 25.4 / 72, M.captured(2).toDouble() * 25.4 / 72, Pagina});
    }
    return Palabras;
}

// Joins the words with single blanks, so any padding between or before them is lost. Expected
// texts must be simplified before they are compared with this.
QString Frase(const QList<TPalabra>& Palabras)
{
    QStringList T;
    for (const TPalabra& P : Palabras)
        T << P.Texto;
    return T.join(u' ');
}

enum class TSalida { Pantalla, PDF, Impresora };

const char* Nombre(TSalida S)
{
    return S == TSalida::Pantalla ? "screen" : S == TSalida::PDF ? "pdf" : "printer";
}

// One engine with one A4 page of 4 pixels a millimetre on the screen, a
// PDF page beside it, or a print job on the fake printer.
class Textos : public ::testing::Test {
protected:
    TfDADERAVA f;
    TImpresorasFalsas impresoras;
    QTemporaryDir carpeta;

    void SetUp() override
    {
        // The elements carry decimals with a comma, as in "0,5", and the dates are expected as
        // day/month/year, so the tests depend on these settings.
        FormatSettings() = TFormatSettings::Spanish();
        MarcaAguaImpreso.clear();
        f.PaginaWidth = 210;
        f.PaginaHeight = 297;
        // 840 pixels over 210 mm and 1188 over 297 mm both give 4 pixels a millimetre, the factor
        // the ink checks multiply by.
        f.PantallaVisualWidth = 840;
        f.PantallaVisualHeight = 1188;
        f.DelimitadorStdAlt = TfDADERAVA::CaracterLibre(QString());
        f.NumeroPagina = 1;
        f.NumeroCopia = 1;
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the painter is finished while the
        // fake printer it draws on still exists.
        if (f.PintorImpresora) {
            f.PintorImpresora->end();
            f.PintorImpresora.reset();
        }
        SetClock(nullptr);
        // Restored here as well as in the tests, so that a test that stops early cannot pass a
        // changed resolution on to the next.
        DPIAplicacion = 96;
    }

    // Starts a clean page or job for one output and can be called many times in a test. It leaves
    // NumeroPagina, NumeroCopia and EsModoTexto alone, so a test that changes them has to set them
    // for each case.
    void Empezar(TSalida Salida)
    {
        if (f.PintorImpresora) {
            f.PintorImpresora->end();
            f.PintorImpresora.reset();
        }
        // Both fonts return to their defaults, or the font of one case would leak into the next.
        // FontElement relies on this when it expects Arial 8.
        f.FuentePantalla = f.FuenteImpresora = TfDADERAVA::TFuenteLienzo();
        if (Salida == TSalida::Impresora) {
            f.Dispositivo = "Impresora";
            f.ImpresoraIncondicional.clear();
            PrepararTrabajoImpresion("Prueba");
            // Constructing the painter already begins painting on the printer, so the job is
            // prepared before it. The page sizes are read once both are done.
            f.PintorImpresora = std::make_unique<QPainter>(&Impresora());
            f.AnchuraPaginaImpresora = f.AnchoFisicoImpresora();
            f.LongitudPaginaImpresora = f.AltoFisicoImpresora();
            return;
        }
        f.Dispositivo = "Pantalla";
        f.BitMap.clear();
        // The bitmap is made for PDF too, because that output draws on the screen page and in the
        // PDF page at once.
        f.BitMap.emplace_back(f.PantallaVisualWidth, f.PantallaVisualHeight, QImage::Format_RGB32);
        f.BitMap.back().fill(Qt::white);
        f.ContadorPaginas = 1;
        f.PdfVectorWriter->Clear();
        f.ImpresoraIncondicional.clear();
        if (Salida == TSalida::PDF) {
            // The "PDF:" prefix is what selects the file output; the device stays "Pantalla". The
            // tests read the lines from the writer in memory and not from this path.
            f.ImpresoraIncondicional = "PDF:" + carpeta.filePath("salida.pdf");
            f.PdfVectorWriter->BeginPage(210, 297);
        }
    }
    // The words of the print job, once it has ended.
    QList<TPalabra> Impreso()
    {
        // The file is complete only when the painter has ended, so this comes before pdftotext
        // reads it. The job cannot be drawn on afterwards: the next one needs Empezar.
        f.PintorImpresora->end();
        f.PintorImpresora.reset();
        return PalabrasPdf(impresoras.trabajos.last().archivo);
    }
    // The text lines of the PDF page: "font size colour (text)".
    QStringList LineasPdf() const
    {
        QStringList Lineas;
        // With no page begun there is no Page(0) to look at.
        if (f.PdfVectorWriter->PageCount() == 0)
            return Lineas;
        // Keeps the font, size, colour and string of a text line and drops its position; other
        // drawing operators do not match. The string keeps its brackets, so a red bold text gives
        // "F6 10 1.000 0.000 0.000 (Hola)".
        static const QRegularExpression Texto(QStringLiteral("^BT /(F\\d) (\\d+) Tf ([0-9. ]+) rg [0-9.]+ [0-9.]+ Td (.*) Tj ET$"));
        for (const QByteArray& L : f.PdfVectorWriter->Page(0)->Content) {
            const auto M = Texto.match(QString::fromLatin1(L));
            if (M.hasMatch())
                Lineas << M.captured(1) + u' ' + M.captured(2) + u' ' + M.captured(3) + u' ' + M.captured(4);
        }
        return Lineas;
    }
    // Passes an expected text through the writer's own escaping, which adds the brackets and the
    // encoding that LineasPdf returns.
    static QString Escrito(const QString& Texto)
    {
        return QString::fromLatin1(TPdfVectorialWriter::EscapePdfString(Texto));
    }
};

TEST_F(Textos, TextElementOnEveryOutput)
{
    struct Caso {
        const char* nombre;
        QString linea;
        int pagina;
        QString esperado; // what is written, blanks included; empty: nothing
        std::optional<double> izquierda = {}; // where the ink starts on the screen, mm
    };
    // Courier New 10: every character as wide as a blank; a box of 40 mm
    // is 160 pixels, so n blanks fill it less the text's 4 characters.
    QImage muestra(10, 10, QImage::Format_RGB32);
    // The metrics are taken for an image like the page bitmap, so the width is in the same pixels
    // as the box.
    const double blanco = QFontMetricsF(QFont("Courier New", 10), &muestra).horizontalAdvance(' ');
    // With a blank of 8 pixels, for example, (160 - 32) / 8 gives n = 16: right alignment then
    // writes 15 blanks before the text and centring writes 8.
    const int n = qRound((160 - 4 * blanco) / blanco);
    const Caso casos[] = {
        {"width 0 with D is left-aligned", "Text=10;20;0;ABCD;D", 1, "ABCD", 10.0},
        {"right: n - 1 blanks", "Text=10;20;40;ABCD;D", 1, QString(n - 1, ' ') + "ABCD"},
        {"centred: half of n", "Text=10;20;40;ABCD;C", 1, QString(n / 2, ' ') + "ABCD"},
        {"a text wider than its box is not centred", "Text=10;20;10;ABCDEFGHIJKL;C", 1, "ABCDEFGHIJKL", 10.0},
        {"a legend on page 1", "Text=10;20;0;VERI*FACTU", 1, "VERI*FACTU"},
        {"a legend in small letters, page 2", "Text=10;20;0;veri*factu", 2, ""},
        {"a qualified legend, page 3", "Text=10;20;0;QR tributario:", 3, ""},
        {"an accented small letter is no legend", "Text=10;20;0;Factura verificable en la sede electrónica de la AEAT", 2,
         "Factura verificable en la sede electrónica de la AEAT"},
        {"a second = cuts the parameters", "Text=10;20;0;A=B", 1, "A"},
        {"a | written in the layout", "Text=10;20;0;A|B", 1, "A|B"},
        {"a line without =", "Text", 1, ""},
        {"an unknown key", "Texto=10;20;0;ABCD", 1, ""},
        {"a later element draws nothing yet", "Rect=10;20;30;40", 1, ""},
    };
    for (TSalida salida : {TSalida::Pantalla, TSalida::PDF, TSalida::Impresora}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(Nombre(salida)) + ": " + c.nombre);
            Empezar(salida);
            // No page is really turned. The number alone decides whether a legend is written: it
            // shows on page 1 and is dropped on pages 2 and 3.
            f.NumeroPagina = c.pagina;
            f.EjecutarInstruccion("Font=Courier New;10");
            f.EjecutarInstruccion(c.linea);
            const bool dibuja = !c.esperado.isEmpty();
            if (salida == TSalida::Impresora) {
                // Only the words can be compared here, as the blanks used for alignment do not
                // survive the extraction.
                EXPECT_EQ(Frase(Impreso()), c.esperado.simplified());
                continue;
            }
            // Holds for the screen and for PDF alike, since both draw on the bitmap.
            const QRect tinta = Tinta(f.BitMap[0]);
            EXPECT_EQ(!tinta.isEmpty(), dibuja);
            if (c.izquierda && dibuja) {
                // A left edge of 10 mm is pixel 40; the two pixels of tolerance allow for the
                // space beside the first letter.
                EXPECT_NEAR(tinta.left(), *c.izquierda * 4, 2);
            }
            if (salida == TSalida::PDF) {
                // The one check that sees the exact number of blanks. F5 is plain Courier New, and
                // the default colour is black.
                EXPECT_EQ(LineasPdf(), dibuja ? QStringList{"F5 10 0.000 0.000 0.000 " + Escrito(c.esperado)} : QStringList{});
            }
        }
    }
}

TEST_F(Textos, RightAlignmentAndJustificationReachTheBox)
{
    // The ink's right edge against the box's, in pixels of 0.25 mm.
    struct Caso {
        const char* nombre;
        QString linea;
        // The smallest and largest gap allowed between the ink and the right edge of the box. From
        // 200 to 400 means that the text ends well short of it, as a left-aligned line does.
        int desdeFin, hastaFin;
    };
    const Caso casos[] = {
        {"right-aligned leaves one blank", "Text=10;20;100;Uno dos tres;D", 1, 16},
        {"justified fills the box", "Text=10;20;100;Uno dos tres;J", 0, 4},
        {"the last line of a paragraph is left-aligned", "Text=10;20;100;Uno dos tres<ULTIMALINEA>;J", 200, 400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Empezar(TSalida::Pantalla);
        f.EjecutarInstruccion("Font=Arial;12");
        f.EjecutarInstruccion(c.linea);
        // The box starts at 10 mm and is 100 mm wide, so it ends at 110 mm, pixel 440.
        const int fin = 110 * 4;
        const QRect tinta = Tinta(f.BitMap[0]);
        // On an all-white page right() would be -1, and the gaps measured below would mean
        // nothing.
        ASSERT_FALSE(tinta.isEmpty());
        EXPECT_GE(fin - tinta.right(), c.desdeFin);
        EXPECT_LE(fin - tinta.right(), c.hastaFin);
    }
    // a clipped box keeps the ink inside it
    Empezar(TSalida::Pantalla);
    // The box runs from 10 to 20 mm, so the ink may not pass pixel 80 although the text is far
    // wider.
    f.EjecutarInstruccion("Text=10;20;10;Un texto que no cabe en su caja;I");
    EXPECT_LE(Tinta(f.BitMap[0]).right(), 20 * 4);
}

TEST_F(Textos, InlineMarksLastOneText)
{
    struct Caso {
        const char* nombre;
        QString texto;
        QString linea; // the text element's PDF line
    };
    // Courier New: F5 plain, F6 bold, F7 italic, F8 both
    const Caso casos[] = {
        {"bold red", "<N><R>Hola", "F6 10 1.000 0.000 0.000 (Hola)"},
        {"blanks before a mark stay", "  <N>Hola", "F6 10 0.000 0.000 0.000 (  Hola)"},
        {"</> cancels the marks", "<N></>Hola", "F5 10 0.000 0.000 0.000 (Hola)"},
        {"an unknown mark is printed", "<X>Hola", "F5 10 0.000 0.000 0.000 (<X>Hola)"},
        {"a lone <", "<", "F5 10 0.000 0.000 0.000 (<)"},
        {"a size, no compression", "<14><A>Hola", "F5 14 0.000 0.000 1.000 (Hola)"},
        {"three styles", "<N><C><S>Hola", "F8 10 0.000 0.000 0.000 (Hola)"},
        {"the last colour wins", "<R><V>Hola", "F5 10 0.000 0.502 0.000 (Hola)"},
        {"a mark without a number", "<>Hola", "F5 10 0.000 0.000 0.000 (<>Hola)"},
        {"a mark that never closes", "<N Hola", "F5 10 0.000 0.000 0.000 (<N Hola)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Empezar(TSalida::PDF);
        // Halves the size 20 set below to 10. The case with the mark <14> still expects 14, which
        // shows that a size given by a mark is not compressed.
        f.EjecutarInstruccion("Compresion=0,5;1");
        f.EjecutarInstruccion("Font=Courier New;20");
        f.EjecutarInstruccion("Text=10;20;0;" + c.texto);
        // A second text without marks: it would come out bold, coloured or larger if the marks of
        // the first were still in force.
        f.EjecutarInstruccion("Text=10;30;0;Siguiente");
        // The colours are fractions of 255, so the 0.502 of <V> is 128. Comparing the whole list
        // also proves that each element wrote exactly one line.
        EXPECT_EQ(LineasPdf(), QStringList({c.linea, "F5 10 0.000 0.000 0.000 (Siguiente)"}));
        // The font object itself is back to what the element Font set, not just the output of the
        // next text.
        EXPECT_EQ(f.FuentePantalla.Size, 10);
        EXPECT_TRUE(f.FuentePantalla.Estilo.Empty());
        EXPECT_EQ(f.FuentePantalla.Color, clBlack);
    }
}

TEST_F(Textos, LeadingMarksOfAMemoLine)
{
    struct Caso {
        QString texto;
        bool resultado;
        QString prefijo;
        bool negrita;
    };
    // The prefix is the run of marks with the blanks between them removed: "<N> <R>" gives
    // "<N><R>". Blanks alone or an unknown mark give no prefix, while <N></> is returned whole
    // although it leaves no style.
    const Caso casos[] = {
        {"<N> <R>texto largo", true, "<N><R>", true},
        {"texto", false, "", false},
        {"  texto", false, "", false},
        {"<N></>texto", true, "<N></>", false},
        {"<X>texto", false, "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        Empezar(TSalida::Pantalla);
        // A value no case expects, so that the cases returning false also prove that the prefix is
        // emptied.
        QString prefijo = "sin leer";
        EXPECT_EQ(f.LeerMarcasIniciales(c.texto, prefijo), c.resultado);
        EXPECT_EQ(prefijo, c.prefijo);
        // The marks stay applied to the font after the call, unlike those of a text element, which
        // last for that element alone.
        EXPECT_EQ(f.FuentePantalla.Estilo.Contains(fsBold), c.negrita);
    }
}

TEST_F(Textos, PrintVariables)
{
    // A fixed clock makes the two date variables predictable. The time is a fraction of a day and
    // is added to the date.
    SetClock([] { return EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 0); });
    NombreEmpresaInstalacion = "Ferreterías Ruiz SL";
    struct Caso {
        QString variable;
        QString esperado;
    };
    const Caso casos[] = {
        {"NumeroPagina", "3"},
        {"ContadorPaginas", "1"},
        {"NumeroCopia", "2"},
        {"FechaImpresion", "05/03/2026"},
        {"FechaYHoraImpresion", "05/03/2026 14:07:09"},
        {"NombreEmpresa", "Ferreterías Ruiz SL"},
        {"Desconocida", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.variable.toStdString());
        Empezar(TSalida::PDF);
        // Differs from the page counter, which Empezar leaves at 1, and from the copy below, so a
        // mix-up of the three would show.
        f.NumeroPagina = 3;
        f.NumeroCopia = 2;
        f.EjecutarInstruccion("Vari=10;20;0;" + c.variable);
        const QStringList lineas = LineasPdf();
        // The first five fields are the font, the size and three colour numbers, so the text
        // starts at the sixth and may itself hold blanks. An unknown variable writes no line at
        // all.
        EXPECT_EQ(lineas.isEmpty() ? QString() : lineas[0].section(' ', 5), c.esperado.isEmpty() ? "" : Escrito(c.esperado));
    }
    NombreEmpresaInstalacion.clear();

    // The copy's name over three copies on the printer
    struct Copias {
        QString variable;
        QStringList esperado;
    };
    // With both names empty the default ones apply. Once one name is given, an empty second stays
    // empty, and the third copy repeats the name of the second.
    const Copias copias[] = {
        {"OriginalCopia", {"ORIGINAL", "COPIA", "COPIA"}},
        {"OriginalCopia,,", {"ORIGINAL", "COPIA", "COPIA"}},
        {"OriginalCopia,Ejemplar para el cliente,", {"Ejemplar para el cliente", "", ""}},
        {"OriginalCopia,Cliente,Archivo", {"Cliente", "Archivo", "Archivo"}},
    };
    for (const Copias& c : copias) {
        SCOPED_TRACE(c.variable.toStdString());
        Empezar(TSalida::Impresora);
        for (int copia = 1; copia <= 3; ++copia) {
            // Every copy gets a page of its own, so the page of a word tells which copy it belongs
            // to.
            if (copia > 1)
                Impresora().newPage();
            f.NumeroCopia = copia;
            f.EjecutarInstruccion("Vari=10;20;0;" + c.variable);
        }
        // Starts with three empty strings, so a copy that prints nothing still counts as "" in the
        // comparison.
        QStringList porCopia(3);
        for (const TPalabra& p : Impreso())
            porCopia[p.Pagina - 1] = (porCopia[p.Pagina - 1] + ' ' + p.Texto).trimmed();
        EXPECT_EQ(porCopia, c.esperado);
    }
}

TEST_F(Textos, FontElement)
{
    struct Caso {
        const char* nombre;
        QString compresion, fuente;
        int dpi;
        TSalida salida;
        TfDADERAVA::TFuenteLienzo esperada;
    };
    // The sizes follow from 10: 0,5 gives 5; 0,75 gives 7.5, which ends as 7; and a resolution of
    // 144 against 96 gives 15, on the preview only. The number 255 is red because the low byte of
    // a colour holds the red part.
    const Caso casos[] = {
        {"name, size, colour, two styles", "1;1", "Arial;10;Rojo;Negrita,Italica", 96, TSalida::Pantalla,
         {"Arial", 10, clRed, {fsBold, fsItalic}}},
        {"size by the horizontal compression", "0,5;1", "Arial;10", 96, TSalida::Pantalla, {"Arial", 5, clBlack, {}}},
        {"else by the vertical one", "0,8;0,75", "Arial;10", 96, TSalida::Pantalla, {"Arial", 7, clBlack, {}}},
        {"screen magnification on the preview", "1;1", "Times New Roman;10;Azul;fsUnderline", 144,
         TSalida::Pantalla, {"Times New Roman", 15, clBlue, {fsUnderline}}},
        {"not for a PDF file", "1;1", "Times New Roman;10", 144, TSalida::PDF, {"Times New Roman", 10, clBlack, {}}},
        {"not on the printer", "1;1", "Arial;10", 144, TSalida::Impresora, {"Arial", 10, clBlack, {}}},
        {"size 0 and no name keep them; unknown style", "1;1", ";0;Verde;Gruesa", 96, TSalida::Pantalla,
         {"Arial", 8, clGreen, {}}},
        {"a colour number", "1;1", "Arial;9;255", 96, TSalida::Pantalla, {"Arial", 9, clRed, {}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Empezar(c.salida);
        DPIAplicacion = c.dpi;
        // The compression has to come before the font, whose size is worked out when its element
        // runs.
        f.EjecutarInstruccion("Compresion=" + c.compresion);
        f.EjecutarInstruccion("Font=" + c.fuente);
        // The size is already fixed in the font, so the resolution can return to 96 before the
        // checks.
        DPIAplicacion = 96;
        // The printer has a font of its own, and the element changes the one of the current
        // device.
        const auto& fuente = c.salida == TSalida::Impresora ? f.FuenteImpresora : f.FuentePantalla;
        EXPECT_EQ(fuente.Nombre, c.esperada.Nombre);
        EXPECT_EQ(fuente.Size, c.esperada.Size);
        EXPECT_EQ(fuente.Color, c.esperada.Color);
        // Compares the whole set as one number, so a style too many fails as well as a missing
        // one.
        EXPECT_EQ(fuente.Estilo.Byte(), c.esperada.Estilo.Byte());
    }

    // Texto mode: the element is ignored, every header sets Courier New 12
    Empezar(TSalida::Pantalla);
    f.EsModoTexto = true;
    f.EjecutarInstruccion("Font=Arial;20;Rojo");
    EXPECT_EQ(f.FuentePantalla.Nombre, "Arial");
    // Arial 8 is the default left by Empezar, which proves that the name and the size were both
    // ignored.
    EXPECT_EQ(f.FuentePantalla.Size, 8);
    f.ProcesarCabecera();
    EXPECT_EQ(f.FuentePantalla.Nombre, "Courier New");
    EXPECT_EQ(f.FuentePantalla.Size, 12);
}

} // namespace
