#pragma once
// The printed report of application incidents: one block per incident of a
// number range, with its identification, origin, conditions, description
// and remarks, and a footer with the page and the print date.
#include "platform/ui/TForm.h"

class TKVOQuery;
class TQRBand;
class TQRImage;
class TQRLabel;
class TQRMemo;
class TQRSysData;
class TQuickRep;

class TfGEQRLINA : public TForm {
    Q_OBJECT
public:
    explicit TfGEQRLINA(TComponent* owner = nullptr);
    ~TfGEQRLINA() override;

    // Shows a report in the preview window without waiting and answers the
    // window (null when none opened); the program's preview window unless
    // replaced, none when unset.
    using TVisualizarInforme = QObject* (*)(TQuickRep* Informe);
    static TVisualizarInforme VisualizarInforme;

    // The range of incident numbers printed.
    int NumeroDesde = 0;
    int NumeroHasta = 0;

    TKVOQuery* Table1 = nullptr;
    TQuickRep* QuickRep = nullptr;
    TQRBand* BandaTitulo = nullptr;
    TQRLabel* Titulo = nullptr;
    TQRImage* Logo = nullptr;
    TQRBand* BandaDetalle = nullptr;
    TQRMemo* MemoCondiciones = nullptr;
    TQRMemo* MemoDescripcion = nullptr;
    TQRMemo* MemoObservaciones = nullptr;
    TQRBand* BandaPie = nullptr;
    TQRSysData* Pagina = nullptr;
    TQRSysData* FechaImpresion = nullptr;

    // Opens the range and dresses the report; true when it opened.
    bool Preparar();
    // Through the program's printer (true when printed) or the preview.
    bool Imprimir();
    // The form stays until the preview window closes; false when none opened.
    bool Previsualizar();

private:
    void BandaDetalleBeforePrint(bool& PrintBand);
};

inline TfGEQRLINA* fGEQRLINA = nullptr;
