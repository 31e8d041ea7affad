// The browser window shown from the frame, and printing the page of an
// embedded browser.
#include "genew/frame/GENEINIC.h"

#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/component/Published.h"
#include "platform/os/Dialogos.h"
#include "platform/ui/TEdgeBrowser.h"

#include <QLineEdit>

void TfGENEINIC::ShowWebBrowser(const QString& URL, const QString& Opciones)
{
    // Made here and freed on return: a form opened as an MDI child could not
    // be shown modally.
    std::unique_ptr<TForm> form = CrearFormularioRegistrado(QStringLiteral("TfGENEWEBB"), true);
    if (!form)
        return;
    if (!Opciones.contains(QLatin1String("Interactivo")))
        if (auto* panel = form->findChild<QWidget*>(QStringLiteral("PanelControl")))
            panel->hide();
    if (auto* direccion = form->findChild<QLineEdit*>(QStringLiteral("URL")))
        direccion->setText(URL);
    CallPublishedMethod(form.get(), QStringLiteral("Ir"));
    form->ShowModal();
}

void TfGENEINIC::ImprimirWebBrowser(TEdgeBrowser* WebBrowser, const QString& Opciones)
{
    Q_UNUSED(Opciones);
    if (!WebBrowser || !WebBrowser->WebViewCreated()) {
        MensajeInformacion(QStringLiteral("El control TEdgeBrowser no está inicializado."));
        return;
    }
    if (!Dialogos().ElegirImpresora(false))
        return;
    WebBrowser->Print(Impresora());
}
