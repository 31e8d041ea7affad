// The chart window: series of every type drawn offscreen (a screenshot of
// each is kept beside the test), the parameters, the values and their
// colours, the legend and marks buttons, and the printed page.
#include "genew/datamodule/GENEGRAF.h"

#include "genew/common/RutinasColores.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Impresoras.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Both texts go in before show(), and pending events are processed before returning, so a test
// finds the series already read and the window laid out. Lines of Datos are separated by CR LF, at
// most one series each. The caller owns the window, which is destroyed with the pointer.
std::unique_ptr<TfGENEGRAF> Grafico(const QString& Parametros, const QString& Datos)
{
    auto grafico = std::make_unique<TfGENEGRAF>();
    grafico->ParametrosGrafico = Parametros;
    grafico->DatosGrafico = Datos;
    grafico->show();
    QApplication::processEvents();
    return grafico;
}

// Pixels of the image close to the colour.
int PixelesDeColor(const QImage& Imagen, const QColor& Color)
{
    int n = 0;
    for (int y = 0; y < Imagen.height(); ++y)
        for (int x = 0; x < Imagen.width(); ++x) {
            // A channel may differ by at most 23, which lets slightly shaded pixels count. Against
            // blue (0, 0, 255), the pixel (20, 10, 240) is counted, but (0, 0, 231) is not,
            // because its blue is off by exactly 24.
            const QColor c = Imagen.pixelColor(x, y);
            if (std::abs(c.red() - Color.red()) < 24 && std::abs(c.green() - Color.green()) < 24 &&
                std::abs(c.blue() - Color.blue()) < 24)
                ++n;
        }
    return n;
}

TEST(GENEGRAF, EverySeriesTypeIsDrawn)
{
    struct Caso {
        const char* tipo;
        int TfGENEGRAF::*contador;
    };
    const Caso casos[] = {{"Lineas", &TfGENEGRAF::IXLineSeries},
                          {"Tarta", &TfGENEGRAF::IXPieSeries},
                          {"Barras", &TfGENEGRAF::IXBarSeries},
                          {"Puntos", &TfGENEGRAF::IXPointSeries},
                          {"BarrasH", &TfGENEGRAF::IXHorizBarSeries}};
    const QString carpeta = QCoreApplication::applicationDirPath() + "/../test-artifacts/graficos";
    QDir().mkpath(carpeta);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Each entry of Valores is X:Y:label and a slash separates the entries, so every type is
        // given the same three: 10 at 1, 20 at 2 and 15 at 3.
        auto g = Grafico("Titulo=Ventas;Medidas=480x320;Marcas=SI;Leyenda=SI;ColorFondo=Ninguno",
                         QString("Tipo=%1;Color=Azul;Titulo=Ventas;IncluirEnLeyenda=SI;Estilo=Triangulo Invertido;"
                                 "Valores=1:10:Enero/2:20:Febrero/3:15:Marzo")
                             .arg(c.tipo));
        EXPECT_EQ((*g).*c.contador, 1);
        ASSERT_EQ(g->ValoresSeries.size(), 1);
        EXPECT_EQ(g->ValoresSeries[0].size(), 3);
        EXPECT_EQ(g->Caption(), "Ventas");
        const QImage imagen = g->grab().toImage();
        imagen.save(carpeta + "/" + c.tipo + ".png");
        // The counter and the values could be right with nothing painted, so the picture itself is
        // examined. Forty pixels is a low floor that a thin line across the window can pass.
        EXPECT_GT(PixelesDeColor(imagen, QColor(0, 0, 255)), 40) << "the series' colour, blue, is drawn";
    }
}

TEST(GENEGRAF, SeriesLinesAndTheirLimits)
{
    // A line without a known type draws nothing; the next still draws.
    auto g = Grafico("", "Titulo=Nada;Valores=1:1:a\r\nTipo=Columnas;Valores=1:1:a\r\nTipo=Lineas;Valores=1:2:b");
    // Neither the line without Tipo nor the one with Columnas leaves an empty slot in
    // ValoresSeries, so index 0 is the third line's series and its label is b.
    EXPECT_EQ(g->IXLineSeries, 1);
    ASSERT_EQ(g->ValoresSeries.size(), 1);
    EXPECT_EQ(g->ValoresSeries[0][0].Etiqueta, "b");

    // At most ten series of a type.
    QStringList once;
    for (int i = 0; i < 11; ++i)
        once << "Tipo=Puntos;Valores=1:1:a";
    // The pie comes after the eleventh point series to show that the limit is per type and that a
    // refused line does not end the reading: 10 + 1 = 11 series in the chart.
    once << "Tipo=Tarta;Valores=1:1:a";
    auto h = Grafico("", once.join("\r\n"));
    EXPECT_EQ(h->IXPointSeries, 10);
    EXPECT_EQ(h->IXPieSeries, 1);
    EXPECT_EQ(h->Chart1->chart()->series().size(), 11);
}

TEST(GENEGRAF, ValuesReadInTheProgramsFormat)
{
    const QChar anterior = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = u',';
    // An entry that does not convert is skipped; an empty one ends the list.
    auto g = Grafico("", "Tipo=Lineas;Valores=5:12,5:Enero/x:3:Mal/6:1e:Mal/7:-2:Julio:Verde//8:8:Nunca\r\n"
                         "Tipo=BarrasH;Valores=2:30:Feb");
    // Put back ahead of the ASSERT, which would leave the function early and keep the comma for
    // later tests. Grafico has already read the values by now, so the restored separator does not
    // affect them.
    FormatSettings().DecimalSeparator = anterior;
    ASSERT_EQ(g->ValoresSeries.size(), 2);
    const auto& v = g->ValoresSeries[0];
    // 5:12,5 is kept, x fails as X, 1e fails as Y, 7:-2 is kept, and the empty entry between the
    // two slashes ends the list before 8:8 is reached, which leaves two.
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0].X, 5);
    EXPECT_EQ(v[0].Y, 12.5);
    EXPECT_EQ(v[0].Etiqueta, "Enero");
    EXPECT_EQ(v[1].Y, -2);
    EXPECT_EQ(v[1].Color, ColorToQColor(ColorDeNombre("Verde")));
    // Horizontal bars take the point the other way round.
    EXPECT_EQ(g->ValoresSeries[1][0].X, 30);
    EXPECT_EQ(g->ValoresSeries[1][0].Y, 2);
}

// Values without a colour of their own take the series' colour, else the
// palette the whole chart shares; it stays on white after the eighteenth.
TEST(GENEGRAF, ColoursOfTheValues)
{
    QStringList valores;
    // Every %1 is replaced by the same number, so i = 3 gives 3:3:v3. Nineteen values go one past
    // the palette's eighteenth colour.
    for (int i = 1; i <= 19; ++i)
        valores << QString("%1:%1:v%1").arg(i);
    // Ten values go to the bars and nine to the line, so the palette has to carry on from one
    // series to the next. Negro on the line series counts here as no colour given: its values
    // still take palette colours. The third series has a colour of its own and is checked apart.
    auto g = Grafico("", "Tipo=Barras;Valores=" + valores.mid(0, 10).join("/") +
                             "\r\nTipo=Lineas;Color=Negro;Valores=" + valores.mid(10).join("/") +
                             "\r\nTipo=Puntos;Color=Rojo;Valores=1:1:a/2:2:b:Azul");
    ASSERT_EQ(g->ValoresSeries.size(), 3);
    QList<QColor> colores;
    for (int s = 0; s < 2; ++s)
        for (const auto& v : g->ValoresSeries[s])
            colores << v.Color;
    ASSERT_EQ(colores.size(), 19);
    EXPECT_EQ(colores[0], ColorToQColor(ColorDeNombre("Rojo")));
    EXPECT_EQ(colores[1], ColorToQColor(ColorDeNombre("Azul")));
    // Index 16 is the seventh value of the line series (16 - 10 = 6, counting from zero), so this
    // also shows that the palette did not start again there.
    EXPECT_EQ(colores[16], ColorToQColor(ColorDeNombre("Plateado")));
    EXPECT_EQ(colores[17], QColor(Qt::white));
    EXPECT_EQ(colores[18], QColor(Qt::white));
    EXPECT_EQ(g->ValoresSeries[2][0].Color, ColorToQColor(ColorDeNombre("Rojo")));
    EXPECT_EQ(g->ValoresSeries[2][1].Color, ColorToQColor(ColorDeNombre("Azul")));
}

TEST(GENEGRAF, ChartParameters)
{
    struct Caso {
        QString parametros;
        QSize medidas; // unscaled; empty: not set
        bool vista3D;
        bool panel, estado, leyenda, marcas;
    };
    // A size that cannot be read falls back to 200 for the width and 100 for the height, each on
    // its own: 300xzz gives 300x100. The switches need exact capitals, so Vista3D=no leaves the 3D
    // view on and Leyenda=si leaves the legend hidden.
    const QList<Caso> casos = {
        {"Medidas=abc", {200, 100}, true, true, true, false, false},
        {"Medidas=300x150;Vista3D=NO;PanelControl=NO", {300, 150}, false, false, true, false, false},
        {"Medidas=300xzz;Vista3D=no;StatusBar=NO;Leyenda=SI", {300, 100}, true, true, false, true, false},
        {"Vista3D=No;Marcas=SI;Leyenda=si", {}, true, true, true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parametros.toStdString());
        auto g = Grafico(c.parametros, "Tipo=Lineas;IncluirEnLeyenda=SI;Valores=1:1:a");
        if (!c.medidas.isEmpty()) {
            EXPECT_EQ(g->size(), QSize(TfGENEINIC::ScaleValue(c.medidas.width()),
                                       TfGENEINIC::ScaleValue(c.medidas.height())));
        }
        EXPECT_EQ(g->Vista3D, c.vista3D);
        EXPECT_EQ(g->PanelControl->isVisible(), c.panel);
        EXPECT_EQ(g->PanelStatusBar->isVisible(), c.estado);
        EXPECT_EQ(g->Chart1->chart()->legend()->isVisible(), c.leyenda);
        auto* serie = qobject_cast<QLineSeries*>(g->Chart1->chart()->series().value(0));
        ASSERT_NE(serie, nullptr);
        EXPECT_EQ(serie->pointLabelsVisible(), c.marcas);
    }
}

TEST(GENEGRAF, LegendAndMarksFollowTheirButtons)
{
    auto g = Grafico("", "Tipo=Lineas;Titulo=Uno;IncluirEnLeyenda=SI;Valores=1:1:a\r\n"
                         "Tipo=Barras;Titulo=Dos;Valores=1:1:a/2:2:b");
    QLegend* leyenda = g->Chart1->chart()->legend();
    EXPECT_FALSE(leyenda->isVisible());
    g->pbEtiqueta_Leyenda->click();
    QApplication::processEvents();
    EXPECT_TRUE(leyenda->isVisible());
    QStringList visibles;
    for (QLegendMarker* m : leyenda->markers())
        if (m->isVisible())
            visibles << m->label();
    EXPECT_EQ(visibles, QStringList{"Uno"}) << "one entry per series listed";
    g->pbEtiqueta2_Marcas->click();
    auto* linea = qobject_cast<QLineSeries*>(g->Chart1->chart()->series().value(0));
    ASSERT_NE(linea, nullptr);
    EXPECT_TRUE(linea->pointLabelsVisible());
    // The second click on each button undoes the first. The test still holds linea, so the buttons
    // have to change the existing series and not rebuild the chart.
    g->pbEtiqueta2_Marcas->click();
    g->pbEtiqueta_Leyenda->click();
    EXPECT_FALSE(linea->pointLabelsVisible());
    EXPECT_FALSE(leyenda->isVisible());
}

TEST(GENEGRAF, ThePrintButtonPrintsOnePageWithTheDeviceSettings)
{
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    const TAjustesDispositivo anteriores = AjustesDispositivoImpresora();
    const TAjustesDispositivo ajustes{QPrinter::DuplexLongSide, QPrinter::GrayScale, QPrinter::Manual};
    SetAjustesDispositivoImpresora(ajustes);
    auto g = Grafico("Titulo=Ventas del año", "Tipo=Barras;Valores=1:10:Enero/2:20:Febrero");

    g->pbImprimir->click(); // the dialog cancelled
    EXPECT_EQ(dialogos.impresoras.size(), 1);
    EXPECT_TRUE(impresoras.trabajos.isEmpty());

    dialogos.aceptarImpresora = true;
    g->pbImprimir->click();
    // The settings are shared by the process, so they are restored before the first ASSERT; a
    // failure there would otherwise leave them to other tests.
    SetAjustesDispositivoImpresora(anteriores);
    ASSERT_EQ(impresoras.trabajos.size(), 1);
    EXPECT_EQ(impresoras.trabajos[0].titulo, "Ventas del año");
    EXPECT_EQ(impresoras.trabajos[0].ajustes, ajustes);
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {impresoras.trabajos[0].archivo});
    ASSERT_TRUE(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // The line break in the pattern matters: without it, 10 or 12 pages would match as well.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
}

} // namespace
