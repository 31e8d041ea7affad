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
    TMenuItem* Opciones1;
    TMenuItem* SeleccionarTodo1;
    TMenuItem* DeseleccionarTodo1;
    TMenuItem* InvertirSeleccion1;
    TMenuItem* RestaurarSeleccionInicial1;

    void SeleccionarTodo();
    void DeseleccionarTodo();
    // Each item's selection turned over (a single-choice list keeps its own).
    void InvertirSeleccion();
    // Only the items selected when the dialog was shown.
    void RestaurarSeleccionInicial();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void FormShow();
    // The index of every item selected on showing, each quoted: "0""3".
    QString SeleccionInicial;
};

inline TfGENESELE* fGENESELE = nullptr;
