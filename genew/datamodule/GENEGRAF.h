#pragma once
// The chart window: a chart drawn from a text of chart parameters and a
// text of data series (line, pie, vertical bar, point and horizontal bar),
// with buttons for printing, the legend and the value marks. The data
// module creates it, fills both texts, shows it modally and frees it.
#include "platform/rtl/TStringList.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/TForm.h"

#include <QColor>
#include <QList>
#include <QString>
#include <array>

class QChart;
class QChartView;
class QAbstractSeries;
class QLineSeries;
class QPieSeries;
class QStackedBarSeries;
class QScatterSeries;
class QHorizontalStackedBarSeries;
class TPanel;
class TSpeedButton;

class TfGENEGRAF : public TForm {
    Q_OBJECT
public:
    explicit TfGENEGRAF(TComponent* owner = nullptr);
    ~TfGENEGRAF() override;

    static constexpr int MaximoSeries = 10;

    TPanel* PanelControl;
    TSpeedButton* pbImprimir;
    TSpeedButton* pbEtiqueta_Leyenda;
    TSpeedButton* pbEtiqueta2_Marcas;
    QChartView* Chart1;
    TPanel* PanelStatusBar;

    QString ParametrosGrafico;
    QString DatosGrafico;
    TStringList ListaDatos;
    TStringList ListaDatosGrafico;

    // The series created, by type, and how many of each.
    std::array<QLineSeries*, MaximoSeries> LineSeries{};
    std::array<QPieSeries*, MaximoSeries> PieSeries{};
    std::array<QStackedBarSeries*, MaximoSeries> BarSeries{};
    std::array<QScatterSeries*, MaximoSeries> PointSeries{};
    std::array<QHorizontalStackedBarSeries*, MaximoSeries> HorizBarSeries{};
    int IXLineSeries = 0;
    int IXPieSeries = 0;
    int IXBarSeries = 0;
    int IXPointSeries = 0;
    int IXHorizBarSeries = 0;

    // One value as it was added: X and Y of the point (Y and X for
    // horizontal bars), its label and its colour.
    struct TValor {
        double X = 0;
        double Y = 0;
        QString Etiqueta;
        QColor Color;
    };
    // The values of each series created, in the order the series were added.
    QList<QList<TValor>> ValoresSeries;
    // The depth the chart is drawn with ("Vista3D" other than "NO"): Qt
    // Charts has no 3D view, so the plot is drawn flat over a drop shadow.
    bool Vista3D = true;

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    // Prints the chart on one page after the print dialog.
    void pbImprimirClick(TComponent* Sender);
    void pbEtiqueta_LeyendaClick(TComponent* Sender);
    void pbEtiqueta2_MarcasClick(TComponent* Sender);
    Q_INVOKABLE void BuscarDatosDBEdit(TComponent*) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AgregarSerie(const TStringList& Linea);
    QList<TValor> LeerValores(const QString& Valores, const QColor& ColorSerie, bool Horizontal);
    QColor SiguienteColorPaleta();
    void AplicarLeyenda();
    void AplicarMarcas();

    QChart* m_grafico = nullptr;
    QList<QAbstractSeries*> m_series;
    QList<bool> m_enLeyenda;
    QStringList m_titulos;
    int m_indicePaleta = 0;
};
