#pragma once
// The option form: a description over a list of options to choose. The
// frame's option dialog creates it by class name (register it with
// RegisterClass<TfGENESELE>()), fills it, shows it modally and frees it.
// It opens with the remembered geometry and keeps its own when it closes.
#include "platform/ui/TForm.h"

class QHideEvent;
class TButton;
class TLabel;
class TListBox;
class TMainMenu;
class TMenuItem;
class TPanel;

class TfGENESELE : public TForm {
    Q_OBJECT
public:
    explicit TfGENESELE(TComponent* owner = nullptr);
    ~TfGENESELE() override;

    TLabel* Descripcion;
    TListBox* ListBox1;
    TPanel* Panel1;
    TButton* pbAceptar;
    TButton* pbCancelar;
    TMainMenu* MainMenu1;
    TMenuItem* miMarcarTodas;
    TMenuItem* miDesmarcarTodas;

protected:
    void hideEvent(QHideEvent* event) override;
};

inline TfGENESELE* fGENESELE = nullptr;
