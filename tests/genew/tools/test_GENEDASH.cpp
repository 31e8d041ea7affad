// The dashboard window: panels built from the user's entries, titles that
// take a panel back to its address, the saved layout used on the next build,
// the menu handlers on the MDI window and the question on closing.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENEDASH.h"
#include "platform/component/TApplication.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/VistaWeb.h"
#include "support/VistaWebFalsa.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {


// Responder is a free function with no access to the fixture, so what it records and what it
// answers live here. SetUp resets both before each test.
QStringList preguntas;
QString respuestaConfirmacion;

// Stands in for the message service: notes the type and text as "type|text", then gives the answer
// the test has set. No dialog opens, so a question cannot block the run.
void Responder(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    preguntas << Tipo + u'|' + Texto;
    Respuesta = respuestaConfirmacion;
}

// Replaces the web view, the message service and the INI path for one test and puts the previous
// ones back afterwards. GoogleTest builds a new fixture per test, so each test gets its own folder
// and starts with no saved layout.
class Dashboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This must come before any dashboard is built, since the panels get their web view from
        // this factory.
        fabricaAnterior = TEdgeBrowser::SetFabricaVistaWeb(&TVistaWebFalsa::Crear);
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        preguntas.clear();
        // With "NO" as the default, a test that closes the window without choosing an answer does
        // not save its layout.
        respuestaConfirmacion = QStringLiteral("NO");
        iniAnterior = ArchivoINI;
        ArchivoINI = dir.filePath(QStringLiteral("ZAVUVO.INI"));
    }
    void TearDown() override
    {
        ArchivoINI = iniAnterior;
        ServicioMensaje = servicioAnterior;
        TEdgeBrowser::SetFabricaVistaWeb(fabricaAnterior);
    }
    static void Grabar(const QString& Clave, const QString& Valor)
    {
        // The section comes from the dashboard itself, so a value written here is found by the
        // window, and what the window saves is found by Leer.
        TModuloDatos::GrabarValorArchivoINI(QString(), TfGENEDASH::SeccionUsuario(), Clave, Valor);
    }
    static QString Leer(const QString& Clave)
    {
        return TModuloDatos::LeerValorArchivoINI(QString(), TfGENEDASH::SeccionUsuario(), Clave, QString());
    }
    static QStringList Direcciones(const TfGENEDASH& d)
    {
        QStringList r;
        // Addresses come in panel order, so a whole list can be compared at once and a swapped
        // pair would fail.
        for (TEdgeBrowser* b : d.WebBrowsers)
            r << b->LocationURL();
        return r;
    }

    QTemporaryDir dir;
    QString iniAnterior;
    TCrearVistaWeb fabricaAnterior = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
};

// A middle dot separates entries and a bar separates title from address: this text gives panel 0,
// "Ventas", and panel 1, "Stock".
const QString kEntradas = QStringLiteral("Ventas|https://ventas.example/·Stock|https://stock.example/panel");

TEST_F(Dashboard, PanelsFromTheEntries)
{
    const struct {
        const char* entradas;
        QStringList titulos;
        QStringList direcciones;
    } casos[] = {
        {"", {}, {}},
        {"Ventas|https://ventas.example/·Stock|https://stock.example/panel",
         {"Ventas", "Stock"},
         {"https://ventas.example/", "https://stock.example/panel"}},
        {"Solo|https://uno.example/", {"Solo"}, {"https://uno.example/"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.entradas);
        // Each case overwrites the key before its window is built, because the entries are read
        // while the panels are being created.
        Grabar(QStringLiteral("CfgMiDashboardDefault"), QString::fromUtf8(c.entradas));
        TfGENEDASH d;
        d.show();
        // The sizes are asserted rather than expected, since the loop below indexes the lists and
        // would run past the end if one were short.
        ASSERT_EQ(d.VParts.size(), c.titulos.size());
        ASSERT_EQ(d.Labels.size(), c.titulos.size());
        for (int i = 0; i < c.titulos.size(); ++i) {
            // Names count from 0. Other tests rely on this when they look up a dock as "VPart_1"
            // to reach the second panel.
            EXPECT_EQ(d.VParts.at(i)->Name(), QStringLiteral("VPart_%1").arg(i));
            EXPECT_EQ(d.Labels.at(i)->Name(), QStringLiteral("Label_%1").arg(i));
            EXPECT_EQ(d.WebBrowsers.at(i)->Name(), QStringLiteral("WebBrowser_%1").arg(i));
            EXPECT_EQ(d.Labels.at(i)->Caption(), c.titulos.at(i));
            EXPECT_EQ(d.Labels.at(i)->toolTip(), QStringLiteral("Ir a la dirección de la configuración inicial"));
        }
        EXPECT_EQ(Direcciones(d), c.direcciones);
        // Without a saved layout every panel is docked, in order, left to right.
        QCoreApplication::processEvents();
        // Positions are mapped to the window because each panel's own x is relative to its parent.
        // With no panels or just one there is no pair to compare and the loop does nothing.
        for (int i = 1; i < d.VParts.size(); ++i)
            EXPECT_LT(d.VParts.at(i - 1)->mapTo(&d, QPoint()).x(), d.VParts.at(i)->mapTo(&d, QPoint()).x());
    }
}

TEST_F(Dashboard, AnUnreadableSavedLayoutDocksThePanelsInOrder)
{
    Grabar(QStringLiteral("CfgMiDashboardDefault"), kEntradas);
    // None of these values yields a layout, and each must give the same result as having none:
    // both panels visible, in entry order.
    for (const char* guardado : {"00FF00FF", "ZZ", "0"}) {
        SCOPED_TRACE(guardado);
        Grabar(QStringLiteral("CfgMiDashboard"), QString::fromLatin1(guardado));
        TfGENEDASH d;
        d.show();
        // The dock layout settles in the event loop, so positions are measured after it has run.
        QCoreApplication::processEvents();
        ASSERT_EQ(d.VParts.size(), 2);
        EXPECT_TRUE(d.VParts.at(0)->isVisibleTo(&d));
        EXPECT_TRUE(d.VParts.at(1)->isVisibleTo(&d));
        EXPECT_LT(d.VParts.at(0)->mapTo(&d, QPoint()).x(), d.VParts.at(1)->mapTo(&d, QPoint()).x());
        EXPECT_EQ(Direcciones(d), QStringList({"https://ventas.example/", "https://stock.example/panel"}));
    }
}

TEST_F(Dashboard, TitleClickReturnsToTheConfiguredAddress)
{
    Grabar(QStringLiteral("CfgMiDashboardDefault"), kEntradas);
    TfGENEDASH d;
    d.show();
    ASSERT_EQ(d.WebBrowsers.size(), 2);
    // Both panels leave their address first. Otherwise the untouched panel would look the same
    // whether or not the click had moved it.
    d.WebBrowsers.at(1)->Navigate(QStringLiteral("https://otra.example/"));
    d.WebBrowsers.at(0)->Navigate(QStringLiteral("https://otra.example/"));
    QTest::mouseClick(d.Labels.at(1), Qt::LeftButton);
    EXPECT_EQ(Direcciones(d), QStringList({"https://otra.example/", "https://stock.example/panel"}))
        << "only the clicked panel goes back";
}

TEST_F(Dashboard, SavedLayoutIsUsedAndNoKeepsIt)
{
    Grabar(QStringLiteral("CfgMiDashboardDefault"), kEntradas);
    {
        // This window is gone before the next one is built, so the INI file is the sole path by
        // which the layout can reach it.
        TfGENEDASH d;
        d.show();
        // The user closes the second panel and saves.
        d.MainDockSite->findChild<QDockWidget*>(QStringLiteral("VPart_1"))->close();
        d.GuardarConfiguracionActualMiDashboardClick(&d);
    }
    const QString guardado = Leer(QStringLiteral("CfgMiDashboard"));
    ASSERT_FALSE(guardado.isEmpty());

    TfGENEDASH d;
    d.show();
    // A closed panel still counts: it is created and listed, merely hidden.
    ASSERT_EQ(d.VParts.size(), 2);
    EXPECT_FALSE(d.VParts.at(1)->isVisibleTo(&d)) << "the saved layout hides it";
    EXPECT_EQ(Direcciones(d), QStringList({"https://ventas.example/", ""})) << "a hidden panel does not browse";

    // Restoring after changes rebuilds from the saved layout again.
    d.MainDockSite->findChild<QDockWidget*>(QStringLiteral("VPart_0"))->close();
    d.RestablecerConfiguracionPreviaMiDashboardClick(&d);
    // Still two and not four: the rebuild replaces the old panels instead of adding to them. Panel
    // 0 returns because its closing was never saved.
    ASSERT_EQ(d.VParts.size(), 2);
    EXPECT_TRUE(d.VParts.at(0)->isVisibleTo(&d));
    EXPECT_FALSE(d.VParts.at(1)->isVisibleTo(&d));

    // Closing with "NO" keeps what was saved; "SI" saves the current layout.
    for (const char* respuesta : {"NO", "SI"}) {
        SCOPED_TRACE(respuesta);
        // "NO" has to run first, as "SI" overwrites the value that the "NO" case compares with.
        respuestaConfirmacion = QString::fromLatin1(respuesta);
        preguntas.clear();
        // Created on the heap because closing makes it delete itself; a window on the stack would
        // then be destroyed twice. The QPointer turns null when that happens.
        QPointer<TfGENEDASH> otra = new TfGENEDASH;
        otra->show();
        // Showing the hidden panel makes the current layout differ from the saved one, so a save
        // is noticeable.
        otra->MainDockSite->findChild<QDockWidget*>(QStringLiteral("VPart_1"))->show();
        otra->close();
        // Qt holds back deferred deletions until control returns to the event loop; without this
        // call the window would still exist here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(otra.isNull()) << "a window of its own frees itself";
        EXPECT_EQ(preguntas, QStringList({"C|¿Desea guardar la configuración actual del dashboard?"}));
        if (respuestaConfirmacion == QLatin1String("NO")) {
            EXPECT_EQ(Leer(QStringLiteral("CfgMiDashboard")), guardado);
        } else {
            EXPECT_NE(Leer(QStringLiteral("CfgMiDashboard")), guardado);
        }
    }
}

TEST_F(Dashboard, MenuHandlersOnTheMdiWindow)
{
    Grabar(QStringLiteral("CfgMiDashboardDefault"), kEntradas);
    TForm principal;
    auto* area = new QMdiArea(&principal);
    area->setGeometry(0, 0, 800, 600);
    auto* submenu = new TMenuItem(&principal);
    submenu->SetName(QStringLiteral("MiDashboard"));
    // Four entries: the first opens the dashboard and the other three apply while it is open, as
    // the enabled states checked at the end show.
    for (const char* nombre : {"AbrirMiDashboard", "", "", ""}) {
        auto* item = new TMenuItem(&principal);
        item->SetName(QString::fromLatin1(nombre));
        submenu->Add(item);
    }
    principal.show();
    TComponent* principalAnterior = Application()->MainForm();
    // The main form is shared by the whole program, so the earlier one is kept and put back while
    // this local form is still alive.
    Application()->SetMainForm(&principal);

    QPointer<TfGENEDASH> d = new TfGENEDASH(&principal);
    QMdiSubWindow* marco = area->addSubWindow(d);
    marco->show();
    EXPECT_EQ(d->VParts.size(), 2);

    d->OcultarMiDashboardClick(submenu->Items(1));
    EXPECT_TRUE(marco->isMinimized());
    d->MostrarMiDashboardClick(submenu->Items(1));
    EXPECT_FALSE(marco->isMinimized());

    d->CerrarMiDashboardClick(submenu->Items(1));
    // Closing from the menu also ends in a deferred deletion, which must be delivered before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull()) << "the window frees itself";
    EXPECT_EQ(preguntas.size(), 1);
    // With the window gone, opening is possible again and items 1 to 3 are disabled.
    EXPECT_TRUE(submenu->Items(0)->Enabled());
    for (int i = 1; i < submenu->Count(); ++i)
        EXPECT_FALSE(submenu->Items(i)->Enabled()) << i;
    Application()->SetMainForm(principalAnterior);
}

} // namespace
