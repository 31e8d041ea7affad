#pragma once
// The list exchanger: two lists side by side and the buttons that move
// items between them. The frame's IntercambiarListas creates it by class
// name (register it with RegisterClass<TfGENEXLIS>()), loads both lists,
// shows it modally and reads them back on OK.
#include "platform/ui/TForm.h"

class TButton;
class TLabel;
class TListBox;

class TfGENEXLIS : public TForm {
    Q_OBJECT
public:
    explicit TfGENEXLIS(TComponent* owner = nullptr);
    ~TfGENEXLIS() override;

    TLabel* TituloListaA;
    TLabel* TituloListaB;
    TListBox* ListaA;
    TListBox* ListaB;
    TButton* pb_AListaB;
    TButton* pb_AListaBTodo;
    TButton* pb_AListaA;
    TButton* pb_AListaATodo;
    TButton* pbAceptar;
    TButton* pbCancelar;

    void pb_AListaBClick();
    void pb_AListaBTodoClick();
    void pb_AListaAClick();
    void pb_AListaATodoClick();

private:
    void FormShow();
    void FormActivate();
    bool m_desplazada = false;
};

inline TfGENEXLIS* fGENEXLIS = nullptr;
