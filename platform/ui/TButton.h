#pragma once
// A push button. Clicking one whose ModalResult is not mrNone sets that
// result on its form (which ends the form when it is modal). Default and
// Cancel make it the form's Enter and Escape button while it is visible.
#include "platform/component/TComponent.h"

#include <QPushButton>

using TModalResult = int;

class TButton : public QPushButton, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ toolTip WRITE setToolTip)
public:
    TButton(TComponent* owner, QWidget* parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }

    TModalResult ModalResult() const { return m_modalResult; }
    void SetModalResult(TModalResult result) { m_modalResult = result; }
    bool Default() const { return m_default; }
    void SetDefault(bool value) { m_default = value; }
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool value) { m_cancel = value; }

private:
    TModalResult m_modalResult = 0;
    bool m_default = false;
    bool m_cancel = false;
};

// A dialog's button: named, captioned, ending the modal form with Resultado;
// the mrCancel one is also the form's Escape button.
TButton* CrearBotonDialogo(TComponent* Owner, QWidget* Parent, const QString& Nombre, const QString& Caption,
                           TModalResult Resultado);
