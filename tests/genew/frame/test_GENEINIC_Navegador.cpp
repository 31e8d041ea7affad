// The frame's side of the browser window, with a stand-in window registered
// under its class name: no web engine starts in this program.
#include "genew/common/RutinasMensajes.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TPanel.h"

#include "support/TestSupport.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

QStringList mensajes;

void RegistrarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajes << Tipo + ":" + Texto;
}

// What the shown window looked like.
struct Vista {
    QString direccion;
    bool panelVisible = false;
};

class Navegador : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window as the frame sees it: the control panel and the address box.
        RegisterClass("TfGENEWEBB", [](TComponent* owner) -> TComponent* {
            auto* f = new TForm(owner);
            f->SetName("fGENEWEBB");
            auto* panel = new TPanel(f, f);
            panel->SetName("PanelControl");
            auto* url = new TEdit(f, panel);
            url->SetName("URL");
            url->SetText("http://");
            return f;
        });
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &RegistrarMensaje;
        mensajes.clear();
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        UnRegisterClass("TfGENEWEBB");
    }

    // Records the shown window and closes it.
    TScriptedModalDialogs::TScript Mirar()
    {
        return [this](TForm& f) {
            ventana = &f;
            vistas.append({f.findChild<QLineEdit*>("URL")->text(), f.findChild<QWidget*>("PanelControl")->isVisible()});
            f.close();
        };
    }

    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    QList<Vista> vistas;
    QPointer<TForm> ventana;
};

TEST_F(Navegador, ShowWebBrowserEnseñaLaDireccionEnUnaVentanaModalQueSeLibera)
{
    const struct {
        const char* opciones;
        bool panelVisible;
    } casos[] = {
        {"", false},
        {"Interactivo", true},
        {"Maximizado,Interactivo", true},
        // Options are compared exactly, as everywhere in the frame.
        {"interactivo", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.opciones);
        vistas.clear();
        dialogos.Add(Mirar());
        marco.ShowWebBrowser("file:///tmp/pagina.html", c.opciones);
        ASSERT_EQ(vistas.size(), 1);
        EXPECT_EQ(vistas[0].direccion, "file:///tmp/pagina.html");
        EXPECT_EQ(vistas[0].panelVisible, c.panelVisible);
        // Freed once closed.
        EXPECT_TRUE(ventana.isNull());
    }
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
}

TEST_F(Navegador, SinLaVentanaEnElProgramaSeAvisa)
{
    UnRegisterClass("TfGENEWEBB");
    marco.ShowWebBrowser("https://example.org/", QString());
    EXPECT_EQ(dialogos.Shown(), 0);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains("TfGENEWEBB")) << mensajes[0].toStdString();
}

TEST_F(Navegador, ImprimirWebBrowserSinPaginaAvisaYNoPregunta)
{
    TDialogosFalsos dialogosOs;
    dialogosOs.aceptarImpresora = true;
    TForm f;
    TEdgeBrowser navegador(&f, &f);
    // Never shown nor navigated: the web view is not made.
    marco.ImprimirWebBrowser(&navegador, QString());
    marco.ImprimirWebBrowser(nullptr, QString());
    EXPECT_FALSE(navegador.WebViewCreated());
    EXPECT_EQ(mensajes, QStringList(2, "I:El control TEdgeBrowser no está inicializado."));
    EXPECT_TRUE(dialogosOs.impresoras.isEmpty());
}

} // namespace
