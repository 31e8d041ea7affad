/*
 * Edits a text in a memo and answers with mrOk or mrCancel; the text itself stays in Memo1 for the
 * caller to read. The geometry found on construction is copied before the window is placed and
 * written back on hiding, so GeometriaGENETEXT leaves as it came in.
 */
#include "genew/tools/GENETEXT.h"

#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TPanel.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfGENETEXT::TfGENETEXT(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENETEXT"));
    SetCaption(QStringLiteral("Editor de Textos"));
    setWindowFlags(Qt::Dialog);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbAceptar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbAceptar"), QStringLiteral("&Aceptar"), mrOk);
    pbCancelar = CrearBotonDialogo(this, Panel1, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), mrCancel);
    pbAceptar->setToolTip(QStringLiteral("Aceptar los datos actuales"));
    pbCancelar->setToolTip(QStringLiteral("Abandonar sin asignar los datos"));
    auto* botones = new QHBoxLayout(Panel1);
    botones->addWidget(pbAceptar);
    botones->addWidget(pbCancelar);
    auto* capas = new QVBoxLayout(this);
    capas->addWidget(Memo1, 1);
    capas->addWidget(Panel1, 0, Qt::AlignHCenter);

    resize(500, 400);
    // Copied before AplicarGeometriaDialogo is given the shared structure, so these are the values
    // as found.
    OldLeft = GeometriaGENETEXT.Left;
    OldTop = GeometriaGENETEXT.Top;
    OldWidth = GeometriaGENETEXT.Width;
    OldHeight = GeometriaGENETEXT.Height;
    AplicarGeometriaDialogo(this, GeometriaGENETEXT, true);
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        fGENEINIC->ConfigurarAspecto(this);
        TfGENEINIC::SetInternacionalizacion(this, QString());
    }
    fGENETEXT = this;
}

TfGENETEXT::~TfGENETEXT()
{
    // Left alone when another form has since become the current one.
    if (fGENETEXT == this)
        fGENETEXT = nullptr;
}

void TfGENETEXT::showEvent(QShowEvent* event)
{
    TForm::showEvent(event);
    // With the focus on the button, keys pressed on opening do not alter the text.
    pbAceptar->setFocus();
}

void TfGENETEXT::hideEvent(QHideEvent* event)
{
    // Overwrites whatever the shared geometry holds by now, on accepting and cancelling alike.
    GeometriaGENETEXT = {OldLeft, OldTop, OldWidth, OldHeight};
    TForm::hideEvent(event);
}
