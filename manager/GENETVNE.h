#pragma once
// The daily task that starts the exchange platform's status program, and the
// companies it checks: settings in the INI section "Semaforos VNE", which the
// status program reads.
#include "platform/ui/TForm.h"

#include <QString>
#include <QStringList>

class QGroupBox;
class QPlainTextEdit;
class TADOQuery;
class TButton;
class TEdit;
class TLabel;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;

class TfGENETVNE : public TForm {
    Q_OBJECT
public:
    explicit TfGENETVNE(TComponent* owner = nullptr);
    ~TfGENETVNE() override;

    TPageControl* PageControl1 = nullptr;
    TTabSheet* PagSemaforosVNE = nullptr;
    QPlainTextEdit* edEmpresas = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    TMenuItem* AgregartodaslasBasesdeDatos1 = nullptr;
    QGroupBox* GestorTarea = nullptr;
    TEdit* edUsuarioWindows = nullptr;
    TEdit* edPasswordWindows = nullptr;
    TEdit* edHoraInicio = nullptr;
    TButton* pbEjecutar_CrearTareaSemaforosVNE = nullptr;
    TButton* pbSalir = nullptr;
    TButton* pbAyuda = nullptr;
    TADOQuery* Query = nullptr; // on msdb, no time-out

    void LeerConfiguracion();
    void GrabarConfiguracion();
    void ProgramarTareaSemaforos();
    // The status program, and the argument that names the INI file for it.
    static QString EjecutableSemaforos();
    static QString ArgumentoSemaforos();

public slots:
    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void GestorTareaVNEClick(TComponent* Sender);
    void AgregartodaslasBasesdeDatos1Click(TComponent* Sender);
    void pbEjecutar_CrearTareaSemaforosVNEClick(TComponent* Sender);
    void pbSalirClick(TComponent* Sender);
};
