#pragma once
// The web browser window: an address box with its go, back and forward
// buttons over the embedded browser. The frame creates it by class name
// (register it with RegisterClass<TfGENEWEBB>()), fills the address, calls
// Ir, shows it modally and frees it.
#include "platform/ui/TForm.h"

class TEdgeBrowser;
class TEdit;
class TLabel;
class TPanel;
class TSpeedButton;

class TfGENEWEBB : public TForm {
    Q_OBJECT
public:
    explicit TfGENEWEBB(TComponent* owner = nullptr);
    ~TfGENEWEBB() override;

    TPanel* PanelControl;
    TLabel* Label1;
    TEdit* URL;
    TSpeedButton* pbAplicar;
    TSpeedButton* pbSiguiente;
    TSpeedButton* pbAnterior;
    TPanel* Panel2;
    TEdgeBrowser* WebBrowser1;

public slots:
    // Shows the address of the box; an address the browser cannot show is told.
    void Ir();
    void pbAplicarClick(TComponent* Sender);
    void pbSiguienteClick(TComponent* Sender);
    void pbAnteriorClick(TComponent* Sender);
};

inline TfGENEWEBB* fGENEWEBB = nullptr;
