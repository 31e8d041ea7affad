#pragma once
// The on-screen numeric keypad: a small window of touch buttons that types
// into the focused edit box or grid cell of another form (ParentForm). The
// frame opens it by class name beside that form (register it with
// RegisterClass<TfGENEKPAD>()); closing it frees it.
#include "genew/frame/GENEINIC.h"
#include "platform/ui/TForm.h"

class TPanel;
class QLineEdit;
class TDBGrid;

class TfGENEKPAD : public TForm, public TDatosTecladoNumerico {
    Q_OBJECT
public:
    explicit TfGENEKPAD(TComponent* owner = nullptr);
    ~TfGENEKPAD() override;

    // The button's caption goes to ParentForm's focused control; ParentForm
    // gets the focus back.
    Q_INVOKABLE void BotonClick(TComponent* Sender);
    // The button with that caption; null when none.
    TPanel* Boton(const QString& Caption) const;

private:
    void TeclaEdit(QLineEdit* Edit, const QString& Tecla);
    void TeclaRejilla(TDBGrid* Rejilla, const QString& Tecla);
};
