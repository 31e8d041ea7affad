#pragma once
// The report preview: the pages of a banded report as they are made, page
// and zoom navigation, printing the whole report or the page shown, exports
// (text, CSV, HTML, XLS, PDF, the report's data to Excel), cancelling the
// listing and handing the report to the AI assistant. The report's preview
// event opens it; it frees itself when closed, never while its report is
// being made or printed from it.
#include "platform/ui/TForm.h"

#include <QPointer>

class QProgressBar;
class QSpinBox;
class QAction;
class TQRPreview;
class TQuickRep;
class TSpeedButton;

class TfGENEPREV : public TForm {
    Q_OBJECT
public:
    explicit TfGENEPREV(TComponent* owner = nullptr);
    ~TfGENEPREV() override;

    TQRPreview* QRPreview1;
    QSpinBox* SpinEditPagina;
    QSpinBox* SpinEditZoom;
    QProgressBar* ProgressBar1;
    TSpeedButton *pbPrimero_Pagina, *pbUltimo_Pagina, *pbAjustar_ZoomToFit, *pb_ZoomTo100, *pbAjustar2_ZoomToWidth,
        *pbImprimir, *pbImprimirPagina, *pbExportar, *pbExcel_Exportar, *pbPDF_Exportar, *pbAyuda, *pbIAG, *pbSalir;
    QAction* CancelarelListado1;

    TQuickRep* QuickReport = nullptr;
    bool EsPrimeraVez = true;
    int UltimaPagina = 0;
    QString SituacionImpresion;
    bool ListadoDesdePrevisualizacion = false;
    bool ListadoNoCancelable = false;

    // The report shown; its pages are made once the window shows.
    void SetQuickReport(TQuickRep* Informe);
    void QuickReportAfterPrint(TComponent* Sender);

    void FormShow();
    void QRPreview1PageAvailable(TComponent* Sender, int PageNum);
    void QRPreview1ProgressUpdate(TComponent* Sender, int Progress);
    void SpinEditPaginaChange();
    void SpinEditZoomChange();
    void QRPreview1MouseWheelUp(bool Ctrl);
    void QRPreview1MouseWheelDown(bool Ctrl);
    void pbImprimirClick(TComponent* Sender);
    void pbExportarClick();
    void pbExcel_ExportarClick();
    void pbPDF_ExportarClick();
    void pbIAGClick();
    void CancelarelListado1Click();
    void pbAyudaClick();
    // The zoom of the company's FmtVisualizacionPrevia: "Normal" (100),
    // "Pagina Completa", "Ancho Ajustado" or a percentage (100 when not a whole number).
    void ZoomInicial();
    void ZoomInicial(const QString& Formato);
    // The report's pages made anew; true when they were.
    bool Generar();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The name the PDF and Excel exports propose: the report's title.
    QString NombreArchivoInforme() const;
    void ColocarEnEsquina();
    bool m_colocando = false;
    // The report may go before the window: its form frees it.
    QPointer<TQuickRep> m_informe;
};

inline TfGENEPREV* fGENEPREV = nullptr;
