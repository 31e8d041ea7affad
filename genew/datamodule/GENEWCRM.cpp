/*
 * Shows a web page in a modal window and reloads it on request. The caller fills UrlWeb and Filtro
 * between construction and the show; FormShow then builds the full address, stores it back in
 * UrlWeb and navigates there. The refresh button goes to a blank page first, and the completion
 * handler, finding EsRefrescarPagina set, returns to UrlWeb. An empty UrlWeb ends the modal show
 * with a message.
 */
#include "genew/datamodule/GENEWCRM.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfGENEWCRM::TfGENEWCRM(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEWCRM"));
    SetCaption(QStringLiteral("CRM"));
    setWindowFlags(Qt::Dialog);

    Panel1 = new TPanel(this, this);
    Panel1->SetName(QStringLiteral("Panel1"));
    pbRefrescar = new TSpeedButton(this, Panel1);
    pbRefrescar->SetName(QStringLiteral("pbRefrescar"));
    pbRefrescar->SetCaption(QStringLiteral("Refrescar"));
    pbRefrescar->setToolTip(QStringLiteral("Refrescar"));
    pbRefrescar->OnClick = [this](TComponent* Sender) { pbRefrescarClick(Sender); };
    auto* botones = new QHBoxLayout(Panel1);
    botones->addWidget(pbRefrescar);
    botones->addStretch(1);

    WebBrowser1 = new TEdgeBrowser(this, this);
    WebBrowser1->SetName(QStringLiteral("WebBrowser1"));
    // The signal's flag is ignored: a failed navigation takes the same path, with the address the
    // browser reports.
    connect(WebBrowser1, &TEdgeBrowser::NavigationCompleted, this,
            [this](bool) { WebBrowser1NavigationCompleted(WebBrowser1->LocationURL()); });

    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(Panel1);
    capas->addWidget(WebBrowser1, 1);

    OnShow = [this](TComponent* Sender) { FormShow(Sender); };
    OnActivate = [this](TComponent* Sender) { FormActivate(Sender); };
    // Runs once the controls exist and have their names, so that the frame's configuration and
    // translation can work on them.
    FormCreate(this);
    fGENEWCRM = this;
}

TfGENEWCRM::~TfGENEWCRM()
{
    // A later form overwrites the global, so an older one going away must leave that pointer
    // alone.
    if (fGENEWCRM == this)
        fGENEWCRM = nullptr;
}

void TfGENEWCRM::FormCreate(TComponent*)
{
    if (fGENEINIC) {
        fGENEINIC->ConfigurarForm(this);
        TfGENEINIC::SetInternacionalizacion(this, QString());
    }
    EsRefrescarPagina = false;
    PaginaLoginMostrado = false;
    CabecerasModificadas = false;
    Authority = TModuloDatos::LeerValorArchivoINI(QString(), QStringLiteral("Configuración"),
                                                  QStringLiteral("HostWebCRM"), HostWebCRMDefecto);
    resize(1024, 768);
}

QString TfGENEWCRM::DireccionCompleta() const
{
    QString direccion = UrlWeb;
    if (!direccion.contains(QLatin1String("://")))
        direccion = QStringLiteral("http://") + direccion;
    // The code is appended with "&", so UrlWeb has to carry its query already: "host/p?id=1" ends
    // as "host/p?id=1&filtro=" plus the scrambled text, behind the scheme.
    if (!Filtro.isEmpty())
        direccion += QStringLiteral("&filtro=") + TfGENEINIC::EncriptarTextoKVO(Filtro, QStringLiteral("HEX"));
    return direccion;
}

void TfGENEWCRM::FormShow(TComponent*)
{
    if (UrlWeb.isEmpty()) {
        MensajeAviso(QStringLiteral("¡ La Url no es correcta !"));
        SetModalResult(mrAbort); // ends the modal show before it waits
        return;
    }
    // Kept in the field because the refresh navigates to UrlWeb again and needs the prefix and the
    // filter too.
    UrlWeb = DireccionCompleta();
    if (!WebBrowser1->Navigate(UrlWeb))
        MensajeAviso(QStringLiteral("¡ La Url no es correcta !"));
}

void TfGENEWCRM::FormActivate(TComponent*) { update(); }

void TfGENEWCRM::FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyDownStandard(Sender, Key, Shift);
}

void TfGENEWCRM::FormKeyPress(TComponent* Sender, QChar& Key)
{
    if (fGENEINIC)
        fGENEINIC->FormKeyPressStandard(Sender, Key);
}

void TfGENEWCRM::keyPressEvent(QKeyEvent* event)
{
    if (!TfGENEINIC::TeclaEstandarForm(this, event))
        TForm::keyPressEvent(event);
}

void TfGENEWCRM::pbRefrescarClick(TComponent*)
{
    // Raised before navigating: the completion of the blank page is ignored unless the flag is
    // set.
    EsRefrescarPagina = true;
    WebBrowser1->Navigate(QStringLiteral("about:blank"));
}

void TfGENEWCRM::WebBrowser1NavigationCompleted(const QString& Url)
{
    // Lower case on both sides makes the tests below ignore case.
    const QString direccion = Url.toLower();
    if (direccion.contains(QLatin1String("signalr")))
        return;
    if (direccion.contains(QLatin1String("about:blank")) && !EsRefrescarPagina)
        return;
    CabecerasModificadas = false;
    if (direccion.contains(QLatin1String("/account/index")) ||
        direccion == QStringLiteral("http://") + Authority.toLower() + QLatin1Char('/'))
        PaginaLoginMostrado = true;
    // Cleared before the second navigation; otherwise its completion would start another one,
    // without end.
    if (EsRefrescarPagina) {
        EsRefrescarPagina = false;
        WebBrowser1->Navigate(UrlWeb);
    }
}

void TfGENEWCRM::WebBrowser1NavigateComplete2(const QString& Url) { WebBrowser1NavigationCompleted(Url); }

void TfGENEWCRM::WebBrowser1BeforeNavigate2(const QString&) {}

void TfGENEWCRM::BuscarDatosDBEdit(TComponent*) {}
