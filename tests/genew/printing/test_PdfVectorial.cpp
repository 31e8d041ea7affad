// The vector PDF writer against golden files derived by hand from its file
// rules, and the files as PDF readers see them.
#include "genew/printing/DADERAVA.h"
#include "genew/printing/PdfVectorial.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A missing fixture fails the test without stopping it: the read then gives an empty array, so the
// comparison with a written PDF fails too. Opening without the Text flag keeps the bytes as
// stored.
QByteArray Golden(const char* Nombre)
{
    QFile file(QStringLiteral(QUORIX_FIXTURES "/printing/") + QLatin1String(Nombre));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Nombre;
    return file.readAll();
}

QImage Relleno(int Ancho, int Alto, QColor Color, QImage::Format Formato = QImage::Format_RGB32)
{
    QImage imagen(Ancho, Alto, Formato);
    imagen.fill(Color);
    return imagen;
}

// Each golden file, drawn through the writer.
void DibujarTexto(TPdfVectorialWriter& w)
{
    w.BeginPage(210, 297);
    w.DrawText(0, 0, QStringLiteral("Año (1)"));
    w.SetFont("Courier New", 12, clRed, {fsBold});
    w.DrawText(20, 30, "Negrita");
    w.SetFont("", 0, clBlack, {fsItalic});
    w.SetFont("Arial", -1, clBlack, {fsItalic, fsUnderline});
    w.DrawText(20, 40, "Cursiva");
    w.DrawLine(10, 100, 200, 100, 2, 150, clBlack, Qt::DotLine);
    w.DrawLine(10, 110, 200, 110, 2, 0, clBlue, Qt::SolidLine);
    w.DrawLine(10, 115, 200, 115, 2, 150, clBlue, Qt::NoPen);
    // The four rectangles cover fill without border, border without fill, both, and neither. The
    // colour probes read the centre of each: (35, 130) is the middle of 10-60 by 120-140.
    w.DrawRect(10, 120, 60, 140, 2, 2, 1, 150, clBlack, Qt::NoPen, clYellow, Qt::SolidPattern);
    w.DrawRect(70, 120, 120, 140, 0, 0, 0, 150, clRed, Qt::SolidLine, clWhite, Qt::NoBrush);
    w.DrawRect(130, 120, 180, 140, 0, 0, 3, 150, clBlue, Qt::DotLine, clLime, Qt::SolidPattern);
    w.DrawRect(10, 150, 60, 170, 0, 0, 1, 150, clBlack, Qt::NoPen, clRed, Qt::NoBrush);
}

void DibujarImagenes(TPdfVectorialWriter& w)
{
    w.BeginPage(210, 297);
    w.DrawGraphic(10, 10, 30, 30, Relleno(2, 2, Qt::red));
    w.DrawGraphic(40, 10, 50, 20, Relleno(1, 1, Qt::transparent, QImage::Format_ARGB32));
    w.DrawGraphic(60, 10, 70, 20, QImage());
    w.BeginPage(210, 297);
    w.DrawGraphic(100, 100, 150, 150, Relleno(3, 2, Qt::blue));
}

class Pdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Spanish settings write decimals with a comma, while PDF syntax needs a point, so a
        // number formatted through the locale would change the golden bytes.
        FormatSettings() = TFormatSettings::Spanish();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs a PDF tool; its standard output, or a failure.
    static QByteArray Herramienta(const QString& Programa, const QStringList& Argumentos, int* Salida = nullptr)
    {
        QProcess p;
        p.start(Programa, Argumentos);
        // The wait returns false for a program that cannot start as well as for one still running
        // after 30 seconds.
        EXPECT_TRUE(p.waitForFinished(30000)) << Programa.toStdString();
        // A caller that passes Salida judges the exit code itself; without it, any code but 0
        // fails here.
        if (Salida)
            *Salida = p.exitCode();
        else
            EXPECT_EQ(p.exitCode(), 0) << Programa.toStdString() << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput();
    }

    // GoogleTest builds a new fixture for each test, so tests do not share this directory, and it
    // is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(Pdf, GoldenFilesByteForByte)
{
    struct Caso {
        const char* golden;
        void (*dibujar)(TPdfVectorialWriter&);
        int paginas;
    };
    const Caso casos[] = {
        {"vacio.pdf", [](TPdfVectorialWriter&) {}, 0},
        {"texto.pdf", DibujarTexto, 1},
        {"imagenes.pdf", DibujarImagenes, 2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        TPdfVectorialWriter w;
        // Drawing before a page draws nothing.
        w.DrawText(0, 0, "perdido");
        c.dibujar(w);
        const QString ruta = dir.filePath(c.golden);
        w.SaveToFile(ruta);
        QFile file(ruta);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), Golden(c.golden));

        // qpdf exits with 2 for errors and 3 for warnings, so asking for 0 rejects both.
        int salida = -1;
        Herramienta("qpdf", {"--check", ruta}, &salida);
        EXPECT_EQ(salida, 0) << "qpdf found errors or warnings";
        if (c.paginas > 0) {
            const QByteArray info = Herramienta("pdfinfo", {ruta});
            EXPECT_TRUE(info.contains(QByteArray("Pages:           ") + QByteArray::number(c.paginas))) << info.data();
            // 210 × 72 / 25.4 = 595.276 and 297 × 72 / 25.4 = 841.89 points.
            EXPECT_TRUE(info.contains("595.276 x 841.89 pts (A4)")) << info.data();
        }
    }
}

TEST_F(Pdf, ReadersSeeTheTextAndTheColours)
{
    TPdfVectorialWriter w;
    DibujarTexto(w);
    const QString texto = dir.filePath("texto.pdf");
    w.SaveToFile(texto);
    const QString extraido = QString::fromUtf8(Herramienta("pdftotext", {texto, "-"}));
    EXPECT_TRUE(extraido.contains(QStringLiteral("Año (1)"))) << extraido.toStdString();
    EXPECT_TRUE(extraido.contains("Negrita"));

    // Reusing the writer checks that Clear drops the earlier pages: otherwise page 1 of the second
    // document would still be the text page and the red probe would fail.
    w.Clear();
    EXPECT_EQ(w.PageCount(), 0);
    DibujarImagenes(w);
    const QString imagenes = dir.filePath("imagenes.pdf");
    w.SaveToFile(imagenes);

    // One pixel per millimetre.
    struct Sonda {
        const QString* pdf;
        int pagina, x, y;
        QColor color;
    };
    const Sonda sondas[] = {
        {&texto, 1, 35, 130, Qt::yellow},  // filled, no border
        {&texto, 1, 95, 130, Qt::white},   // stroked only
        {&texto, 1, 155, 130, Qt::green},  // filled and stroked
        {&texto, 1, 35, 160, Qt::white},   // drew nothing
        {&imagenes, 1, 20, 20, Qt::red},
        {&imagenes, 1, 45, 15, Qt::white}, // transparent shows white
        {&imagenes, 2, 125, 125, Qt::blue},
        {&imagenes, 2, 20, 20, Qt::white},
    };
    for (const Sonda& s : sondas) {
        SCOPED_TRACE(QStringLiteral("%1 p%2 (%3,%4)").arg(*s.pdf).arg(s.pagina).arg(s.x).arg(s.y).toStdString());
        // The name carries just the page number, so a later probe of the same page overwrites the
        // picture; each one is loaded before the next run.
        const QString base = dir.filePath(QStringLiteral("sonda%1").arg(s.pagina));
        // 25.4 dots per inch gives one dot per millimetre, so probe coordinates are page
        // millimetres. With -singlefile no page number is added to the name, which is why base +
        // ".png" finds the picture.
        Herramienta("pdftoppm", {"-r", "25.4", "-png", "-singlefile", "-f", QString::number(s.pagina), "-l",
                                 QString::number(s.pagina), *s.pdf, base});
        const QImage pagina(base + ".png");
        ASSERT_FALSE(pagina.isNull());
        EXPECT_EQ(pagina.pixelColor(s.x, s.y), s.color);
    }
}

TEST_F(Pdf, AFileThatCannotBeCreatedThrows)
{
    TPdfVectorialWriter w;
    EXPECT_THROW(w.SaveToFile(dir.filePath("falta/x.pdf")), EFCreateError);
}

TEST_F(Pdf, EngineAdaptersPlaceElementsThroughTheLayout)
{
    TfDADERAVA f;
    f.AplicarFormato("A4", "");
    f.CargarInstrucciones("[SISTEMA]\r\nMargenes=10;20\r\nCompresion=0,5;0,5\r\n[CABECERA]");
    // 1240 × 1754 pixels is A4 at 150 dots per inch. The ratio to the page turns bitmap pixels
    // into millimetres: 124 / 1240 × 210 = 21.
    f.PantallaVisualWidth = 1240;
    f.PantallaVisualHeight = 1754;
    f.ResolucionPDF = 150;

    // Not a PDF run: nothing reaches the writer.
    f.NuevaPaginaPDF();
    f.TextoPDF("X", 0, 0);
    EXPECT_EQ(f.PdfVectorWriter->PageCount(), 0);

    // The same calls now add a page, because the printer name starts with PDF:. This test saves no
    // document to that path.
    f.ImpresoraIncondicional = "PDF:/tmp/x.pdf";
    f.NuevaPaginaPDF();
    f.TextoPDF("X", 0, 0);
    f.LineaPDF(0, 0, 10, 0, 0, "Rojo", "Puntos");
    // A "Ninguno" line adds no stroke: the expected content holds just one, from the dotted red
    // line.
    f.LineaPDF(0, 0, 10, 0, 1, "", "Ninguno");
    f.RectanguloPDF(0, 0, 10, 10, 4, 4, 1, "", "Ninguno", "Amarillo", "Solido");
    f.GraficoPDF(Relleno(124, 175, Qt::red), 0, 0, 0, 0);
    ASSERT_EQ(f.PdfVectorWriter->PageCount(), 1);
    // PDF heights grow upwards, so 20 mm down is 841.890 - 56.693 = 785.197. Ten layout units are
    // 5 mm, or 14.173 points, which puts the lower edge of the rectangle at 771.024. The line of
    // width 0 is stroked at 0.480 points, one pixel at 150 dots per inch (72 / 150).
    const TPdfVectorialPage* p = f.PdfVectorWriter->Page(0);
    // (0 + 10 / 0.5) × 0.5 = 10 mm across, (0 + 20 / 0.5) × 0.5 = 20 mm down.
    const QList<QByteArray> esperado = {
        "BT /F1 10 Tf 0.000 0.000 0.000 rg 28.346 776.997 Td (X) Tj ET",
        "[1 2] 0 d",
        "q 1.000 0.000 0.000 RG 0.480 w 28.346 785.197 m 42.520 785.197 l S Q",
        "[] 0 d",
        "q 0.000 0.000 0.000 RG 1.000 1.000 0.000 rg 0.480 w 28.346 771.024 14.173 14.173 re f Q",
        // 124 × 175 bitmap pixels are 21 × 29.6 mm of the page: the compression
        // divides them back out of the layout units and scales them again.
        "q 59.528 0 0 83.997 28.346 701.200 cm /Im1 Do Q",
    };
    EXPECT_EQ(p->Content, esperado);
}

} // namespace
