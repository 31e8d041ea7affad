#pragma once
// The text editor form: a memo and its accept and cancel buttons. The
// frame's text dialog creates it by class name (register it with
// RegisterClass<TfGENETEXT>()), fills it, shows it modally and frees it.
// It opens with the remembered geometry and, unlike the option form, does
// not keep where the user left it.
#include "platform/ui/TForm.h"

class QHideEvent;
class QShowEvent;

class QPlainTextEdit;
class TButton;
class TPanel;

class TfGENETEXT : public TForm {
    Q_OBJECT
public:
    explicit TfGENETEXT(TComponent* owner = nullptr);
    ~TfGENETEXT() override;

    QPlainTextEdit* Memo1;
    TPanel* Panel1;
    TButton* pbAceptar;
    TButton* pbCancelar;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The remembered geometry it was opened with, put back on closing.
    int OldLeft = 0;
    int OldTop = 0;
    int OldWidth = 0;
    int OldHeight = 0;
};

inline TfGENETEXT* fGENETEXT = nullptr;
