/*
 * Passes a button's modal result to its form when clicked, and builds ready-made dialog buttons.
 * The result and the form are looked up at the click, so later changes count, and a button with no
 * form does nothing more.
 */
#include "platform/ui/TButton.h"

#include "platform/ui/TForm.h"

TButton::TButton(TComponent* owner, QWidget* parent) : QPushButton(parent), TComponent(this, owner)
{
    // The form decides what Enter does (focused button, else the default one).
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_modalResult != mrNone)
            if (TForm* form = ParentForm(this))
                form->SetModalResult(m_modalResult);
    });
}

TButton* CrearBotonDialogo(TComponent* Owner, QWidget* Parent, const QString& Nombre, const QString& Caption,
                           TModalResult Resultado)
{
    auto* boton = new TButton(Owner, Parent);
    boton->SetName(Nombre);
    boton->SetCaption(Caption);
    boton->SetModalResult(Resultado);
    boton->SetCancel(Resultado == mrCancel);
    return boton;
}
