// The browser window on the real web engine, with local pages only: no
// request leaves this machine.
#include "genew/tools/GENEWEBB.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/os/Dialogos.h"
#include "platform/os/FakesOs.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"

#include "support/PixelesPrueba.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Drives ShowWebBrowser and ImprimirWebBrowser of TfGENEINIC against small HTML pages written to a
// temporary folder. The browser form is modal, so each test queues a lambda in dialogos first; it
// works the form while the call is in progress, copies what it sees into locals and closes it, and
// most checks follow the return. Messages are diverted through ServicioMensaje into this list,
// which SetUp empties, so a test can require that none appeared or look at the one that did.
QStringList mensajes;

void RegistrarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajes << Tipo + ":" + Texto;
}

// A page of one colour with a title, filling the view.
QString Pagina(const char* titulo, const char* color)
{
    // The title fills both %1 places. The percent sign in height:100% has no digit after it, so
    // arg leaves it alone.
    return QStringLiteral("<html><head><title>%1</title><style>html,body{margin:0;height:100%;background:%2}</style>"
                          "</head><body><h1>%1</h1></body></html>")
        .arg(QLatin1String(titulo), QLatin1String(color));
}

// Waits until the browser has finished its navigation (the web engine's
// first start is slow on a busy machine).
bool Cargada(TEdgeBrowser* web) { return QTest::qWaitFor([web] { return !web->Busy(); }, 90000); }

class Explorador : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass<TfGENEWEBB>();
        // Saved before the first ASSERT: TearDown runs even when SetUp stops at one, and would
        // otherwise put back null.
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &RegistrarMensaje;
        mensajes.clear();
        ASSERT_TRUE(carpeta.isValid());
        roja = Escribir("roja.html", Pagina("Roja", "#ff0000"));
        azul = Escribir("azul.html", Pagina("Azul", "#0000ff"));
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        UnRegisterClass("TfGENEWEBB");
    }
    // Returns the file's address as URL text, the form in which LocationURL is later compared with
    // roja and azul. The bytes reach the disk when f is destroyed on return.
    QString Escribir(const QString& nombre, const QString& texto)
    {
        QFile f(carpeta.filePath(nombre));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        return QUrl::fromLocalFile(f.fileName()).toString();
    }

    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    QTemporaryDir carpeta;
    QString roja, azul;
};

TEST_F(Explorador, ShowWebBrowserMuestraUnArchivoLocal)
{
    QImage captura;
    // Starts at the opposite of the expected value, so a lambda that never ran or stopped early at
    // an ASSERT cannot pass the check below.
    bool panelVisible = true;
    dialogos.Add([&](TForm& f) {
        auto* web = f.findChild<TEdgeBrowser*>("WebBrowser1");
        ASSERT_TRUE(web);
        ASSERT_TRUE(Cargada(web));
        panelVisible = f.findChild<QWidget*>("PanelControl")->isVisible();
        // The page reaches the screen a moment after it has loaded.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                captura = Captura(f);
                // Over half the pixels red ends the wait; the final check asks for over nine
                // tenths. For an 800x600 capture that is 240000 and then 432000 pixels.
                return Pixeles(captura, captura.rect(), clRed) > captura.width() * captura.height() / 2;
            },
            30000));
        f.close();
    });
    marco.ShowWebBrowser(roja, QString());
    ASSERT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(dialogos.Captions(), QStringList("Explorador Web"));
    EXPECT_FALSE(panelVisible);
    ASSERT_FALSE(captura.isNull());
    const QString carpetaCapturas = QStringLiteral(CARPETA_ARTEFACTOS);
    ASSERT_TRUE(QDir().mkpath(carpetaCapturas));
    EXPECT_TRUE(captura.save(carpetaCapturas + "/ShowWebBrowser.png"));
    // The red page fills the window: no control panel above it.
    EXPECT_GT(Pixeles(captura, captura.rect(), clRed), captura.width() * captura.height() * 9 / 10);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
}

TEST_F(Explorador, ConPanelDeControlSeNavegaYSeVuelveAtras)
{
    QStringList visitadas;
    bool panelVisible = false;
    QString direccionInicial;
    dialogos.Add([&](TForm& f) {
        auto& w = dynamic_cast<TfGENEWEBB&>(f);
        ASSERT_TRUE(Cargada(w.WebBrowser1));
        panelVisible = w.PanelControl->isVisible();
        direccionInicial = w.URL->Text();
        visitadas << w.WebBrowser1->LocationURL();

        w.URL->SetText(azul);
        QTest::mouseClick(w.pbAplicar, Qt::LeftButton);
        ASSERT_TRUE(Cargada(w.WebBrowser1));
        visitadas << w.WebBrowser1->LocationURL();

        QTest::mouseClick(w.pbAnterior, Qt::LeftButton);
        // Waits for the address as well as for Busy, because Busy alone could still be false from
        // the previous page before the step back has begun.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.WebBrowser1->LocationURL() == roja && !w.WebBrowser1->Busy(); }, 30000));
        visitadas << w.WebBrowser1->LocationURL();

        QTest::mouseClick(w.pbSiguiente, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.WebBrowser1->LocationURL() == azul && !w.WebBrowser1->Busy(); }, 30000));
        visitadas << w.WebBrowser1->LocationURL();

        // An address of another kind is refused with a warning; the page stays.
        w.URL->SetText("javascript:alert(1)");
        QTest::keyClick(w.URL, Qt::Key_Return);
        visitadas << w.WebBrowser1->LocationURL();
        f.close();
    });
    marco.ShowWebBrowser(roja, "Interactivo");
    EXPECT_TRUE(panelVisible);
    EXPECT_EQ(direccionInicial, roja);
    // In order: the first page, the address applied, back, forward, and the unchanged page after
    // the refused address.
    EXPECT_EQ(visitadas, QStringList({roja, azul, roja, azul, azul}));
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith("A:") && mensajes[0].contains("javascript:alert(1)"))
        << mensajes[0].toStdString();
}

TEST_F(Explorador, ImprimirWebBrowserImprimeLaPaginaTrasElDialogo)
{
    TDialogosFalsos dialogosOs;
    TForm f;
    f.resize(640, 480);
    auto* web = new TEdgeBrowser(&f, &f);
    web->resize(640, 480);
    // Only the opening tag matches "<h1>", so the heading becomes "Informe de prueba Informe" and
    // the closing tag stays whole.
    web->NavigateToString(Pagina("Informe", "#ffffff").replace("<h1>", "<h1>Informe de prueba "), QUrl());
    f.show();
    ASSERT_TRUE(Cargada(web));

    QPrinter& impresora = Impresora();
    const QString pdf = carpeta.filePath("pagina.pdf");
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(pdf);

    // Cancelled: nothing printed.
    dialogosOs.aceptarImpresora = false;
    marco.ImprimirWebBrowser(web, QString());
    EXPECT_FALSE(QFile::exists(pdf));

    dialogosOs.aceptarImpresora = true;
    marco.ImprimirWebBrowser(web, QString());
    // The printer object is reached by reference and outlives this test, so the path inside the
    // temporary folder is taken off it before the file is read.
    impresora.setOutputFileName(QString());
    EXPECT_EQ(dialogosOs.impresoras, QList<bool>({false, false}));
    QFile archivo(pdf);
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray datos = archivo.readAll();
    EXPECT_TRUE(datos.startsWith("%PDF-")) << datos.left(16).toStdString();
    // A size floor on top of the signature check, so that a bare PDF header would not pass.
    EXPECT_GT(datos.size(), 1000);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
}

} // namespace
