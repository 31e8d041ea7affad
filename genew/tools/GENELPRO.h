#pragma once
// The run-time listing report: a form carrying one banded report whose
// per-field elements are made when the report starts, from whatever data set
// the caller gives it, either as cards (caption and value pairs in card
// columns) or as columns (titles in the page header, group headers and
// footers, totals). The caller sets the public fields, the report's data set
// and title, previews or prints the report and frees the form.
#include "platform/report/TQuickRep.h"
#include "platform/ui/TForm.h"

#include <QStringList>

#include <optional>

class TField;
class TDataSet;

class TfGENELPRO : public TForm {
    Q_OBJECT
public:
    explicit TfGENELPRO(TComponent* owner = nullptr);
    ~TfGENELPRO() override;

    // At most this many fields print; a data set with more is refused.
    static constexpr int MaxColumnas = 201;

    TQuickRep* QuickReport;
    TQRBand* CabeceraPagina;
    TQRLabel* QRTitulo;
    TQRLabel* TituloNombreEmpresa;
    TQRImage* TituloLogotipoEmpresa;
    TQRGroup* BandaCabeceraGrupo;
    TQRImage* ImgCabeceraGrupo;
    TQRShape* SeparadorCabecera;
    TQRBand* BandaDetalle;
    TQRShape* BordeBandaDetalle;
    TQRBand* BandaPieGrupo;
    TQRShape* SeparadorPieGrupo;
    TQRBand* BandaTotales;
    TQRShape* SeparadorTotales;
    TQRBand* PiePagina;
    TQRSysData* QRFechaImpreso;
    TQRSysData* QRNumeroPagina;

    // --- Set by the caller before printing ---
    std::optional<TQRFont> LBFont; // titles and values; none: the detail band's font
    bool TieneWordWrap = false;
    bool EsFormatoFicha = false;
    bool SepararPorPaginas = false;
    int NumeroColumnasFicha = 1;
    int NumeroLineasMemoFicha = 1;
    QString FormatoColumnas;    // relative widths by field position, "|" between them
    QString ColumnasConTotales; // "", "Todas" or field names separated by ","
    QString GroupExpression;    // field names joined by "+"
    bool ListarSoloTotales = false;
    QString TamanioPagina; // "A4" (also empty) or "A3"
    QString CamposNoVisibles; // field names left out, separated by ","

    // --- Handlers ---
    void FormCreate();
    // Lays the report out for its data set; raises when it cannot print it.
    void QuickReportBeforePrint(TComponent* Sender, bool& PrintReport);
    // Opens the preview window on the report.
    void QuickReportPreview(TComponent* Sender);
    void BandaDetalleBeforePrint(TComponent* Sender, bool& PrintBand);
    void LBDetallePrint(TComponent* Sender, QString& Value);
    void LBTotalesPrint(TComponent* Sender, QString& Value);
    void BandaCabeceraGrupoBeforePrint(TComponent* Sender, bool& PrintBand);
    void BandaPieGrupoBeforePrint(TComponent* Sender, bool& PrintBand);
    void BandaTotalesBeforePrint(TComponent* Sender, bool& PrintBand);

    // --- Layout ---
    void CrearListadoFicha();
    void CrearListadoColumnas();
    // The usable width of the page: by paper and orientation.
    int AnchoUtil() const;
    // The width in pixels of printed column Columna.
    int AnchoColumna(int Columna);
    static QString TituloColumna(const QString& NombreCampo);
    // The data set's field printed in column Columna; -1 when none.
    int IndiceCampoPorOrden(int Columna) const;
    // The last field that can print.
    int IXMaxCampo = -1;
    bool TieneInstruccionesListado = false;
    QStringList ListaColumnasConTotales;
    QStringList ListaInstrucciones;

    // The per-column elements of the last layout (null where a column has none).
    QList<TQRLabel*> LBCabecera, LBDetalle;
    QList<TQRExpr*> LBPieGrupo, LBTotales;
    QList<TQRImage*> LBImagen;
    QList<TQRLabel*> LBCabeceraGrupo;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TDataSet* Datos() const { return QuickReport->DataSet; }
    void NumerarCampos();
    void LiberarControles();
    QString InstruccionCampo(const QString& Campo) const;
    TQRFont FuenteTitulos() const;
    void PrepararRestricciones();
};

inline TfGENELPRO* fGENELPRO = nullptr;
