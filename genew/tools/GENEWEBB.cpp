/*
 * Builds a dialog whose address box and buttons drive an embedded browser. The go button and
 * Return in the box both end in Ir, which hands the box's text to the browser and warns the user
 * when Navigate refuses it; back and forward go straight to the browser. The global fGENEWEBB is
 * set at the end of the constructor and cleared by the destructor.
 */
#include "genew/tools/GENEWEBB.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/frame/GENEINIC.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfGENEWEBB::TfGENEWEBB(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEWEBB"));
    SetCaption(QStringLiteral("Explorador Web"));
    setWindowFlags(Qt::Dialog);

    PanelControl = new TPanel(this, this);
    PanelControl->SetName(QStringLiteral("PanelControl"));
    Label1 = new TLabel(this, PanelControl);
    Label1->SetName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("URL"));
    URL = new TEdit(this, PanelControl);
    URL->SetName(QStringLiteral("URL"));
    URL->SetText(QStringLiteral("http://"));
    // Each button belongs to the form and sits in PanelControl. The handler comes as a member
    // pointer and is called on this form, so the three buttons share one piece of wiring.
    auto boton = [this](const char* nombre, const char* titulo, void (TfGENEWEBB::*manejador)(TComponent*)) {
        auto* b = new TSpeedButton(this, PanelControl);
        b->SetName(QString::fromLatin1(nombre));
        b->SetCaption(QString::fromLatin1(titulo));
        b->OnClick = [this, manejador](TComponent* Sender) { (this->*manejador)(Sender); };
        return b;
    };
    pbAplicar = boton("pbAplicar", "Ir", &TfGENEWEBB::pbAplicarClick);
    pbAnterior = boton("pbAnterior", "Anterior", &TfGENEWEBB::pbAnteriorClick);
    pbSiguiente = boton("pbSiguiente", "Siguiente", &TfGENEWEBB::pbSiguienteClick);
    auto* control = new QHBoxLayout(PanelControl);
    control->addWidget(Label1);
    control->addWidget(URL, 1);
    control->addWidget(pbAplicar);
    control->addWidget(pbAnterior);
    control->addWidget(pbSiguiente);
    // Return in the address box goes there, as the button does.
    connect(URL, &QLineEdit::returnPressed, this, &TfGENEWEBB::Ir);

    Panel2 = new TPanel(this, this);
    Panel2->SetName(QStringLiteral("Panel2"));
    WebBrowser1 = new TEdgeBrowser(this, Panel2);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    auto* vista = new QVBoxLayout(Panel2);
    vista->setContentsMargins(0, 0, 0, 0);
    vista->addWidget(WebBrowser1);

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(PanelControl);
    capas->addWidget(Panel2, 1);

    resize(1024, 700);
    // The frame may not exist; the window then keeps the 1024 by 700 set just above.
    if (fGENEINIC) {
        fGENEINIC->SetFormDimensionStd(this, QStringLiteral("Design"));
        fGENEINIC->ConfigurarForm(this);
        TfGENEINIC::SetInternacionalizacion(this, QString());
    }
    fGENEWEBB = this;
}

TfGENEWEBB::~TfGENEWEBB()
{
    // A later window takes the global over in its constructor, so destroying an older one must
    // leave the pointer alone.
    if (fGENEWEBB == this)
        fGENEWEBB = nullptr;
}

void TfGENEWEBB::Ir()
{
    // The text goes to the browser as typed, and a refused address stays in the box so that the
    // user can correct it.
    if (!WebBrowser1->Navigate(URL->Text()))
        MensajeAviso(QStringLiteral("El explorador solo abre direcciones http, https y archivos locales: «%1».")
                         .arg(URL->Text()));
}

void TfGENEWEBB::pbAplicarClick(TComponent* Sender) { Ir(); }

void TfGENEWEBB::pbSiguienteClick(TComponent* Sender) { WebBrowser1->GoForward(); }

void TfGENEWEBB::pbAnteriorClick(TComponent* Sender) { WebBrowser1->GoBack(); }
