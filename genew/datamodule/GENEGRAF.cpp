/*
 * Shows a chart window described by two texts: ParametrosGrafico holds the window's options and
 * DatosGrafico one series a line. FormShow parses both, builds the series through AgregarSerie and
 * LeerValores, and then sets axes, legend and labels, so both texts must be filled before the
 * window is shown. The lists m_series, ValoresSeries, m_titulos and m_enLeyenda grow together and
 * share one index. The legend and label steps work from the finished series and run again when
 * their buttons are clicked.
 */
#include "genew/datamodule/GENEGRAF.h"

#include "genew/common/RutinasColores.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Dialogos.h"
#include "platform/os/Impresoras.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalStackedBarSeries>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>

namespace {

// Names that ColorDeNombre turns into colours. Their order is the order in which values without a
// colour of their own, in a series without one, receive them.
const char* const Paleta[] = {"Rojo",  "Azul",       "Amarillo",    "Verde", "Fucsia", "Rojo Oscuro",
                              "Azul Marino", "Oliva", "Esmeralda", "Purpura", "Aguamarina", "Verde Claro",
                              "Negro", "Gris Oscuro", "Gris",   "Gris Claro", "Plateado", "Blanco"};
constexpr int ColoresPaleta = int(std::size(Paleta));

// Colour values come in the platform's blue-green-red order.
QColor ColorBGR(TColor Valor) { return ColorToQColor(Valor); }

// The items of a "Name=Value;Name=Value" text, one a line.
void CargarElementos(TStringList& Lista, const QString& Texto)
{
    // With one item a line, Values can look each one up by name: "Titulo=Ventas;Leyenda=SI"
    // becomes two lines. A value therefore cannot contain ";" itself.
    QString lineas = Texto;
    lineas.replace(u';', QStringLiteral("\r\n"));
    Lista.SetText(lineas);
}

// A downward triangle, the marker of "Triangulo Invertido".
QImage TrianguloInvertido(const QColor& Color)
{
    QImage imagen(16, 16, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; the transparent fill leaves only the triangle visible
    // over the plot.
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangulo;
    triangulo.moveTo(1, 2);
    triangulo.lineTo(15, 2);
    triangulo.lineTo(8, 15);
    triangulo.closeSubpath();
    pintor.fillPath(triangulo, Color);
    pintor.setPen(Qt::black);
    pintor.drawPath(triangulo);
    return imagen;
}

QBrush Degradado(const QColor& Color)
{
    QLinearGradient degradado(0, 0, 1, 0);
    // In object mode the coordinates are fractions of the painted shape, so the same gradient
    // spans a bar of any width, from the lighter tone at the left edge to the plain colour at the
    // right.
    degradado.setCoordinateMode(QGradient::ObjectMode);
    degradado.setColorAt(0, Color.lighter(160));
    degradado.setColorAt(1, Color);
    return QBrush(degradado);
}

} // namespace

TfGENEGRAF::TfGENEGRAF(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEGRAF"));
    setWindowFlags(Qt::Dialog);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    // The two checkable buttons hold the on/off state themselves: FormShow sets it from the
    // parameters, and AplicarLeyenda and AplicarMarcas read it back.
    auto nuevoBoton = [this](const char* nombre, const QString& texto, const QString& ayuda, bool conmutable) {
        auto* boton = new TSpeedButton(this, PanelControl);
        boton->SetName(QString::fromLatin1(nombre));
        boton->SetCaption(texto);
        boton->setToolTip(ayuda);
        boton->setCheckable(conmutable);
        return boton;
    };
    pbImprimir = nuevoBoton("pbImprimir", QStringLiteral("Imprimir"), QStringLiteral("Imprimir el Gráfico"), false);
    pbEtiqueta_Leyenda =
        nuevoBoton("pbEtiqueta_Leyenda", QStringLiteral("Leyenda"), QStringLiteral("Ver/No Ver Leyenda"), true);
    pbEtiqueta2_Marcas =
        nuevoBoton("pbEtiqueta2_Marcas", QStringLiteral("Marcas"), QStringLiteral("Ver/No Ver Marcas"), true);
    pbImprimir->OnClick = [this](TComponent* Sender) { pbImprimirClick(Sender); };
    pbEtiqueta_Leyenda->OnClick = [this](TComponent* Sender) { pbEtiqueta_LeyendaClick(Sender); };
    pbEtiqueta2_Marcas->OnClick = [this](TComponent* Sender) { pbEtiqueta2_MarcasClick(Sender); };
    auto* botones = new QHBoxLayout(PanelControl);
    botones->setContentsMargins(2, 2, 2, 2);
    for (TSpeedButton* boton : {pbImprimir, pbEtiqueta_Leyenda, pbEtiqueta2_Marcas})
        botones->addWidget(boton);
    botones->addStretch(1);

    // The view takes ownership of the chart, and the chart of every series added to it, so these
    // plain pointers are not deleted here.
    m_grafico = new QChart();
    Chart1 = new QChartView(m_grafico, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);

    PanelStatusBar = new TPanel(this, this);
    PanelStatusBar->SetName(QStringLiteral("PanelStatusBar"));
    PanelStatusBar->setMinimumHeight(18);

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(PanelControl);
    capas->addWidget(Chart1, 1);
    capas->addWidget(PanelStatusBar);
    // The window takes the size the parameters give, however small.
    capas->setSizeConstraint(QLayout::SetNoConstraint);

    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    OnActivate = [this](TComponent* Sender) { FormActivate(Sender); };
    // Called last, when the controls and layout exist, because the frame's set-up receives the
    // whole form.
    FormCreate(this);
}

TfGENEGRAF::~TfGENEGRAF() = default;

void TfGENEGRAF::FormCreate(TComponent*)
{
    // Without the frame object the form still opens, with its default look.
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        fGENEINIC->ConfigurarAspecto(this);
    }
}

void TfGENEGRAF::FormShow(TComponent*)
{
    CargarElementos(ListaDatos, ParametrosGrafico);
    ListaDatosGrafico.SetText(DatosGrafico);

    // With blue-green-red values, 0xFF8000 is red 0, green 128, blue 255, and 0x80FFFF is red 255,
    // green 255, blue 128: the background runs from blue at the top to light yellow at the bottom.
    m_grafico->setBackgroundBrush([] {
        QLinearGradient degradado(0, 0, 0, 1);
        degradado.setCoordinateMode(QGradient::ObjectMode);
        degradado.setColorAt(0, ColorBGR(0xFF8000));
        degradado.setColorAt(1, ColorBGR(0x80FFFF));
        return QBrush(degradado);
    }());
    m_grafico->setPlotAreaBackgroundBrush(ColorBGR(0xD9FFFF));
    // Qt keeps the plot area's own background hidden by default, so the brush alone would not
    // show.
    m_grafico->setPlotAreaBackgroundVisible(true);

    const QString titulo = ListaDatos.Values(QStringLiteral("Titulo"));
    SetCaption(titulo);
    m_grafico->setTitle(titulo);
    // Must come after the gradient, which it replaces with plain white.
    if (ListaDatos.Values(QStringLiteral("ColorFondo")) == QLatin1String("Ninguno"))
        m_grafico->setBackgroundBrush(Qt::white);
    // Options differ in their default: Vista3D, PanelControl and StatusBar hold unless the text is
    // exactly "NO", while Marcas and Leyenda need exactly "SI". Vista3D only switches the chart's
    // drop shadow.
    Vista3D = ListaDatos.Values(QStringLiteral("Vista3D")) != QLatin1String("NO");
    m_grafico->setDropShadowEnabled(Vista3D);
    pbEtiqueta2_Marcas->setChecked(ListaDatos.Values(QStringLiteral("Marcas")) == QLatin1String("SI"));
    pbEtiqueta_Leyenda->setChecked(ListaDatos.Values(QStringLiteral("Leyenda")) == QLatin1String("SI"));

    const QString medidas = ListaDatos.Values(QStringLiteral("Medidas"));
    if (!medidas.isEmpty()) {
        bool bien = false;
        // "800x600" gives 800 by 600 before scaling. Each part falls back on its own, because
        // toInt returns 0 on failure: "800" alone gives 800 by 100, and "x600" gives 200 by 600.
        int ancho = medidas.section(u'x', 0, 0).trimmed().toInt(&bien);
        if (!bien)
            ancho = 200;
        int alto = medidas.section(u'x', 1, 1).trimmed().toInt(&bien);
        if (!bien)
            alto = 100;
        resize(TfGENEINIC::ScaleValue(ancho), TfGENEINIC::ScaleValue(alto));
    }
    PanelControl->setVisible(ListaDatos.Values(QStringLiteral("PanelControl")) != QLatin1String("NO"));
    PanelStatusBar->setVisible(ListaDatos.Values(QStringLiteral("StatusBar")) != QLatin1String("NO"));

    for (const QString& linea : ListaDatosGrafico.Lines()) {
        TStringList elementos;
        CargarElementos(elementos, linea);
        AgregarSerie(elementos);
    }
    // Qt derives the axes from the series already in the chart, so this has to follow the loop
    // above.
    m_grafico->createDefaultAxes();
    // Room around the values, so points at the ends are not cut by the frame.
    for (QAbstractAxis* eje : m_grafico->axes())
        if (auto* valores = qobject_cast<QValueAxis*>(eje)) {
            // The margin is a tenth of the span, but at least 1, so that a single value still gets
            // a range. An axis from 20 to 50 becomes 17 to 53; one from 5 to 5 becomes 4 to 6. A
            // lower end of exactly 0 stays where it is, so 0 to 50 becomes 0 to 55.
            const double margen = std::max((valores->max() - valores->min()) * 0.1, 1.0);
            valores->setRange(valores->min() - (valores->min() != 0 ? margen : 0), valores->max() + margen);
        }
    // Bars show their values' labels on the axis across them.
    QStringList verticales, horizontales;
    for (int i = 0; i < m_series.size(); ++i) {
        QStringList* destino = m_series[i]->type() == QAbstractSeries::SeriesTypeStackedBar ? &verticales
                               : m_series[i]->type() == QAbstractSeries::SeriesTypeHorizontalStackedBar
                                   ? &horizontales
                                   : nullptr;
        // The first bar series of each direction that has values supplies the labels; later ones
        // find the list filled and are passed over.
        if (destino && destino->isEmpty())
            for (const TValor& v : ValoresSeries[i])
                *destino << v.Etiqueta;
    }
    for (QAbstractAxis* eje : m_grafico->axes()) {
        auto* categorias = qobject_cast<QBarCategoryAxis*>(eje);
        if (!categorias)
            continue;
        // Vertical bars have their categories along the horizontal axis and horizontal bars along
        // the vertical one. With no labels collected, the categories Qt made stay.
        const QStringList& etiquetas = eje->orientation() == Qt::Horizontal ? verticales : horizontales;
        if (!etiquetas.isEmpty())
            categorias->setCategories(etiquetas);
    }
    // Legend markers and slice percentages exist only once the series are in place, so both steps
    // wait until here.
    AplicarLeyenda();
    AplicarMarcas();
    TfGENEINIC::SetInternacionalizacion(this, QString());
}

QColor TfGENEGRAF::SiguienteColorPaleta()
{
    // The position is a member, so a second series goes on in the palette where the first one
    // stopped. The list has 18 names; from index 17 on, the last one is given again and again.
    const int indice = std::min(m_indicePaleta, ColoresPaleta - 1);
    ++m_indicePaleta;
    return ColorBGR(ColorDeNombre(QString::fromUtf8(Paleta[indice])));
}

// Reads entries "x:y:label:colour" separated by "/", label and colour being optional.
// "1:25:Enero:Rojo/2:30:Febrero" gives (1, 25) in its own "Rojo" and (2, 30) in the series' colour
// or, failing that, the next palette colour. Labels cannot contain "/" or ":".
QList<TfGENEGRAF::TValor> TfGENEGRAF::LeerValores(const QString& Valores, const QColor& ColorSerie, bool Horizontal)
{
    QList<TValor> valores;
    for (const QString& entrada : Valores.split(u'/')) {
        // An empty entry ends the reading, so a trailing "/" does no harm, but "1:5//2:6" yields
        // only the first value.
        if (entrada.isEmpty())
            break;
        const QStringList partes = entrada.split(u':');
        int x = 0;
        double y = 0;
        // A malformed entry is skipped and the reading goes on. The x part must be a whole number;
        // only y may have decimals.
        if (partes.size() < 2 || !TryStrToInt(partes[0].trimmed(), x) || !TryStrToFloat(partes[1].trimmed(), y))
            continue;
        TValor valor;
        // Horizontal bars carry their length in X: "1:25" is stored as X 25 and Y 1. AgregarSerie
        // picks the matching member when it fills the bars.
        valor.X = Horizontal ? y : x;
        valor.Y = Horizontal ? x : y;
        valor.Etiqueta = partes.value(2);
        // The entry's own colour wins, then the series' colour. The palette comes last and moves
        // on only when it is used.
        const QString propio = partes.value(3).trimmed();
        if (!propio.isEmpty())
            valor.Color = ColorBGR(ColorDeNombre(propio));
        else if (ColorSerie.isValid())
            valor.Color = ColorSerie;
        else
            valor.Color = SiguienteColorPaleta();
        valores << valor;
    }
    return valores;
}

// Tipo chooses the kind of series. MaximoSeries limits each kind by its own counter, so a line
// past the limit, like one with an unknown Tipo, adds nothing to the chart.
void TfGENEGRAF::AgregarSerie(const TStringList& Linea)
{
    const QString tipo = Linea.Values(QStringLiteral("Tipo"));
    const QString nombreColor = Linea.Values(QStringLiteral("Color"));
    QColor colorSerie;
    if (!nombreColor.isEmpty()) {
        const TColor color = ColorDeNombre(nombreColor);
        // Black counts as no series colour: colorSerie stays invalid and the values take their own
        // or palette colours.
        if (color != clBlack)
            colorSerie = ColorBGR(color);
    }
    const QString titulo = Linea.Values(QStringLiteral("Titulo"));
    const QString valores = Linea.Values(QStringLiteral("Valores"));

    QAbstractSeries* serie = nullptr;
    QList<TValor> leidos;
    if (tipo == QLatin1String("Lineas") && IXLineSeries < MaximoSeries) {
        auto* lineas = new QLineSeries();
        leidos = LeerValores(valores, colorSerie, false);
        for (int i = 0; i < leidos.size(); ++i) {
            lineas->append(leidos[i].X, leidos[i].Y);
            lineas->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, leidos[i].Color);
        }
        lineas->setPointsVisible(true);
        // The line between the points has a single colour, that of the first value when the series
        // has none. Calling value(0) instead of indexing lets an empty series through with a
        // default entry.
        lineas->setColor(colorSerie.isValid() ? colorSerie : leidos.value(0).Color);
        LineSeries[IXLineSeries++] = lineas;
        serie = lineas;
    } else if (tipo == QLatin1String("Puntos") && IXPointSeries < MaximoSeries) {
        auto* puntos = new QScatterSeries();
        leidos = LeerValores(valores, colorSerie, false);
        const bool invertido = Linea.Values(QStringLiteral("Estilo")) == QLatin1String("Triangulo Invertido");
        for (int i = 0; i < leidos.size(); ++i) {
            puntos->append(leidos[i].X, leidos[i].Y);
            // A point of its own colour would be drawn with the series' shape.
            if (!invertido)
                puntos->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, leidos[i].Color);
        }
        const QColor color = colorSerie.isValid() ? colorSerie : leidos.value(0).Color;
        puntos->setColor(color);
        // Qt's triangle points up: the light marker draws it the other way.
        if (invertido)
            puntos->setLightMarker(TrianguloInvertido(color));
        PointSeries[IXPointSeries++] = puntos;
        serie = puntos;
    } else if (tipo == QLatin1String("Tarta") && IXPieSeries < MaximoSeries) {
        auto* tarta = new QPieSeries();
        leidos = LeerValores(valores, colorSerie, false);
        for (const TValor& v : leidos) {
            // A pie uses only the label and y of each entry; x is ignored, though it must still be
            // a valid number for LeerValores to keep the entry.
            QPieSlice* porcion = tarta->append(v.Etiqueta, v.Y);
            // AplicarMarcas overwrites the slice's label with a longer text. The bare label kept
            // here lets it build that text afresh each time instead of adding to the previous one.
            porcion->setProperty("Etiqueta", v.Etiqueta);
            porcion->setColor(v.Color);
            porcion->setLabelArmLengthFactor(0.03);
        }
        PieSeries[IXPieSeries++] = tarta;
        serie = tarta;
    } else if ((tipo == QLatin1String("Barras") && IXBarSeries < MaximoSeries) ||
               (tipo == QLatin1String("BarrasH") && IXHorizBarSeries < MaximoSeries)) {
        const bool horizontal = tipo == QLatin1String("BarrasH");
        QAbstractBarSeries* barras = horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries())
                                                : static_cast<QAbstractBarSeries*>(new QStackedBarSeries());
        leidos = LeerValores(valores, colorSerie, horizontal);
        // One set per value, so each bar keeps its own colour.
        for (int i = 0; i < leidos.size(); ++i) {
            auto* conjunto = new QBarSet(leidos[i].Etiqueta);
            // Values 10, 20 and 30 give the sets (10, 0, 0), (0, 20, 0) and (0, 0, 30). As the
            // sets are stacked, the zeros add no length and each bar stands alone at its own
            // category.
            for (int j = 0; j < leidos.size(); ++j)
                *conjunto << (i == j ? (horizontal ? leidos[j].X : leidos[j].Y) : 0.0);
            conjunto->setBrush(Degradado(leidos[i].Color));
            conjunto->setColor(leidos[i].Color);
            barras->append(conjunto);
        }
        if (horizontal)
            HorizBarSeries[IXHorizBarSeries++] = static_cast<QHorizontalStackedBarSeries*>(barras);
        else
            BarSeries[IXBarSeries++] = static_cast<QStackedBarSeries*>(barras);
        serie = barras;
    }
    // Leaving before the appends below keeps the parallel lists in step when no series was made.
    if (!serie)
        return;
    serie->setName(titulo);
    m_grafico->addSeries(serie);
    m_series << serie;
    ValoresSeries << leidos;
    m_titulos << titulo;
    m_enLeyenda << (Linea.Values(QStringLiteral("IncluirEnLeyenda")) == QLatin1String("SI"));
}

void TfGENEGRAF::AplicarLeyenda()
{
    QLegend* leyenda = m_grafico->legend();
    leyenda->setVisible(pbEtiqueta_Leyenda->isChecked());
    leyenda->setAlignment(Qt::AlignRight);
    // One entry per series: its first marker, titled as the series.
    for (int i = 0; i < m_series.size(); ++i) {
        // Qt makes one marker per slice of a pie and per set of a bar series, so a bar series of
        // 12 values has 12 markers, of which one at most stays visible. Series whose line lacks
        // "IncluirEnLeyenda=SI" show none.
        const QList<QLegendMarker*> marcas = leyenda->markers(m_series[i]);
        for (int k = 0; k < marcas.size(); ++k) {
            marcas[k]->setVisible(m_enLeyenda[i] && k == 0);
            if (k == 0)
                marcas[k]->setLabel(m_titulos[i]);
        }
    }
}

void TfGENEGRAF::AplicarMarcas()
{
    const bool visibles = pbEtiqueta2_Marcas->isChecked();
    QFont fuente = FuenteAplicacion.value_or(QApplication::font());
    // The point size is -1 when a font was set in pixels; such a font is left unscaled.
    if (fuente.pointSize() > 0)
        fuente.setPointSize(TfGENEINIC::ScaleValue(fuente.pointSize()));
    fuente.setBold(false);
    fuente.setItalic(false);
    fuente.setUnderline(false);
    fuente.setStrikeOut(false);
    const QColor color = ColorToQColor(fGENEINIC ? fGENEINIC->GetStyleSystemColor(clWindowText) : clWindowText);
    for (QAbstractSeries* serie : std::as_const(m_series)) {
        if (auto* xy = qobject_cast<QXYSeries*>(serie)) {
            // Line and scatter points show only their y value.
            xy->setPointLabelsFormat(QStringLiteral("@yPoint"));
            xy->setPointLabelsFont(fuente);
            xy->setPointLabelsColor(color);
            // With clipping on, labels of points near the edge would be cut off at the plot area.
            xy->setPointLabelsClipping(false);
            xy->setPointLabelsVisible(visibles);
        } else if (auto* barras = qobject_cast<QAbstractBarSeries*>(serie)) {
            barras->setLabelsFormat(QStringLiteral("@value"));
            barras->setLabelsVisible(visibles);
            for (QBarSet* conjunto : barras->barSets()) {
                conjunto->setLabelFont(fuente);
                conjunto->setLabelColor(color);
            }
        } else if (auto* tarta = qobject_cast<QPieSeries*>(serie)) {
            // Label, share and value of each slice.
            for (QPieSlice* porcion : tarta->slices()) {
                // The last figure is the total of the pie, not the slice's own value: a slice of
                // 25 labelled "Enero" in a pie of 200 reads "Enero 12.5% de 200". percentage()
                // returns a fraction from 0 to 1, hence the factor of 100.
                porcion->setLabel(QStringLiteral("%1 %2% de %3")
                                      .arg(porcion->property("Etiqueta").toString())
                                      .arg(porcion->percentage() * 100, 0, 'f', 1)
                                      .arg(tarta->sum()));
                porcion->setLabelFont(fuente);
                porcion->setLabelColor(color);
                porcion->setLabelVisible(visibles);
            }
        }
    }
}

void TfGENEGRAF::FormActivate(TComponent*) { update(); }

void TfGENEGRAF::FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(Sender, Key, Shift);
}

void TfGENEGRAF::FormKeyPress(TComponent* Sender, QChar& Key)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyPressStandard(Sender, Key);
}

void TfGENEGRAF::keyPressEvent(QKeyEvent* event)
{
    // The frame's standard keys are tried first; TForm receives only the keys they do not take.
    if (!TfGENEINIC::TeclaEstandarForm(this, event))
        TForm::keyPressEvent(event);
}

void TfGENEGRAF::pbImprimirClick(TComponent*)
{
    // The data module's print dialog is used when that module exists, otherwise the system's
    // printer choice. Cancelling either one prints nothing.
    const bool aceptado = ModuloDatos ? ModuloDatos->PrintDialog1->Execute() : Dialogos().ElegirImpresora(false);
    if (!aceptado)
        return;
    QPrinter& impresora = PrepararTrabajoImpresion(Caption());
    QPainter lienzo;
    // A printer that cannot start the job ends the action without a message.
    if (!lienzo.begin(&impresora))
        return;
    // The whole page, 5 % of it left free on every side.
    const QRect pagina(0, 0, lienzo.device()->width() - 1, lienzo.device()->height() - 1);
    // Multiplying before dividing matters in whole numbers, since 5 / 100 alone would be 0. A page
    // rectangle 4960 wide gets 248 on each side.
    const int margenX = pagina.width() * 5 / 100;
    const int margenY = pagina.height() * 5 / 100;
    // Prints the view as it stands on screen, with the current legend and labels. By default
    // render keeps the proportions, so the chart may leave part of the rectangle empty.
    Chart1->render(&lienzo, QRectF(pagina.adjusted(margenX, margenY, -margenX, -margenY)));
    lienzo.end();
}

void TfGENEGRAF::pbEtiqueta_LeyendaClick(TComponent*) { AplicarLeyenda(); }

void TfGENEGRAF::pbEtiqueta2_MarcasClick(TComponent*) { AplicarMarcas(); }
