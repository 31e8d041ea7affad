/*
 * Drives the progress window through its three messages (ON opens it, an empty command changes its
 * text, OFF closes it) and then checks how status bar texts are split and translated. The fixture
 * builds a main form with three MDI children, because ON also disables the children and remembers
 * the active one, and OFF enables them and makes that one active again. The window is created
 * through the class registry, so its class must be registered before ON. The main form and the
 * silence level are application-wide state that TearDown resets.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENEPROG.h"
#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStatusBar.h"

#include "support/TestSupport.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

namespace {

// A main form with three MDI children, the second one active.
class Progreso : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TForm principal;
    // This pointer and those in hijos do not own anything: the area belongs to the main form, and
    // the children end up inside the area.
    QMdiArea* area = nullptr;
    TForm* hijos[3] = {};

    void SetUp() override
    {
        RegisterClass<TfGENEPROG>();
        principal.setGeometry(0, 0, 1000, 700);
        area = new QMdiArea(&principal);
        area->setGeometry(0, 0, 1000, 700);
        for (TForm*& hijo : hijos) {
            hijo = new TForm(&principal);
            // The area wraps the child in a QMdiSubWindow, which becomes its parent. That is why
            // the tests reach the subwindow through parentWidget().
            area->addSubWindow(hijo)->show();
        }
        principal.show();
        // The middle child is made active, neither the first nor the last, so that a remembered
        // child cannot be mistaken for a default choice.
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(hijos[1]->parentWidget()));
        Application()->SetMainForm(&principal);
    }
    void TearDown() override
    {
        Application()->SetMainForm(nullptr);
        // A test that fails halfway may leave windows open. The loop ends because a deleted form
        // leaves the screen's list; if it did not, the same form would be found again.
        while (TForm* v = Ventana())
            delete v;
        UnRegisterClass("TfGENEPROG");
        GradoSilencioProceso.clear();
    }

    // Finds the first open progress window, or null. The name is compared by its start because a
    // second window gets a suffix, as in "fGENEPROG_1".
    static TForm* Ventana()
    {
        for (int i = 0; i < Screen()->FormCount(); ++i)
            if (Screen()->Forms(i)->Name().startsWith("fGENEPROG"))
                return Screen()->Forms(i);
        return nullptr;
    }
    QList<bool> Habilitados() const
    {
        return {hijos[0]->isEnabled(), hijos[1]->isEnabled(), hijos[2]->isEnabled()};
    }
};

} // namespace

TEST_F(Progreso, OnShowsTheWindowOverTheMainFormUpdateChangesTheTextOffRestores)
{
    GradoSilencioProceso = "Silenciosa"; // progress is never silenced
    MostrarProgreso("ON", "Copia de Seguridad de la Base de Datos", "Generando...", "");
    ASSERT_NE(fGENEPROG, nullptr);
    EXPECT_EQ(Ventana(), fGENEPROG);
    EXPECT_TRUE(fGENEPROG->isVisible());
    EXPECT_EQ(fGENEPROG->Caption(), "Copia de Seguridad de la Base de Datos");
    EXPECT_EQ(fGENEPROG->EditProgreso->Caption(), "Generando...");
    EXPECT_EQ(Habilitados(), QList<bool>({false, false, false}));
    EXPECT_EQ(marco.MDIChildForm, hijos[1]);
    // At least 330 wide, 78 high, centred, its bottom 150 above the main form's.
    const QRect principalMarco = principal.frameGeometry();
    EXPECT_EQ(fGENEPROG->width(), 330);
    EXPECT_EQ(fGENEPROG->height(), 78);
    const QRect ventana = fGENEPROG->frameGeometry();
    // With frames 1000 and 330 wide, the left edge is (1000 - 330) / 2 = 335 to the right of the
    // main form's.
    EXPECT_EQ(ventana.left(), principalMarco.left() + (principalMarco.width() - ventana.width()) / 2);
    EXPECT_EQ(ventana.bottom(), principalMarco.bottom() - 150);

    // A text of 120 characters needs more than the minimum width, so the window grows to the label
    // plus 40.
    const QString largo(120, QChar('x'));
    MostrarProgreso("", "", largo, "");
    EXPECT_EQ(fGENEPROG->EditProgreso->Caption(), largo);
    EXPECT_EQ(fGENEPROG->width(), fGENEPROG->EditProgreso->width() + 40);
    EXPECT_GT(fGENEPROG->width(), 330);

    // Another child becomes active while the window is open. OFF must return to the remembered one
    // and not keep this one.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(hijos[2]->parentWidget()));
    MostrarProgreso("OFF", "", "", "");
    EXPECT_EQ(Ventana(), nullptr);
    // The global pointer must be null again, or a later update would use a deleted window.
    EXPECT_EQ(fGENEPROG, nullptr);
    EXPECT_EQ(Habilitados(), QList<bool>({true, true, true}));
    EXPECT_EQ(principal.ActiveMDIChild(), hijos[1]);
}

TEST_F(Progreso, OffOrUpdateWithoutAWindowChangeNothingAndASecondOnOpensAnother)
{
    // A child disabled beforehand serves as a probe: if OFF enabled the children without having a
    // window to close, this one would change.
    hijos[0]->setEnabled(false);
    marco.MensajeProgreso("OFF", "", "", "");
    marco.MensajeProgreso("", "", "texto", "");
    EXPECT_EQ(Ventana(), nullptr);
    EXPECT_EQ(Habilitados(), QList<bool>({false, true, true}));

    marco.MensajeProgreso("ON", "Uno", "1", "");
    marco.MensajeProgreso("ON", "Dos", "2", "");
    QStringList nombres;
    for (int i = 0; i < Screen()->FormCount(); ++i)
        if (Screen()->Forms(i)->Name().startsWith("fGENEPROG"))
            nombres << Screen()->Forms(i)->Name();
    EXPECT_EQ(nombres, QStringList({"fGENEPROG", "fGENEPROG_1"}));
    marco.MensajeProgreso("OFF", "", "", "");
    marco.MensajeProgreso("OFF", "", "", "");
    EXPECT_EQ(Ventana(), nullptr);
}

TEST_F(Progreso, ChildrenAreEnabledAgainAlsoWhenTheRememberedChildWasClosed)
{
    marco.MensajeProgreso("ON", "Proceso", "...", "");
    ASSERT_EQ(marco.MDIChildForm, hijos[1]);
    // Deleting the subwindow deletes the child inside it. From here on hijos[1] dangles, so
    // Habilitados() must not be called and the other two are checked one by one.
    delete hijos[1]->parentWidget();
    // The remembered pointer becomes null by itself, so OFF does not try to activate a deleted
    // form.
    EXPECT_EQ(marco.MDIChildForm, nullptr);
    marco.MensajeProgreso("OFF", "", "", "");
    EXPECT_TRUE(hijos[0]->isEnabled());
    EXPECT_TRUE(hijos[2]->isEnabled());
}

TEST_F(Progreso, OnWithoutTheProgressWindowRegisteredChangesNothing)
{
    UnRegisterClass("TfGENEPROG");
    marco.MensajeProgreso("ON", "Proceso", "...", "");
    EXPECT_EQ(Ventana(), nullptr);
    // ON must not disable the children unless it has a window, since an OFF without a window does
    // not enable them again.
    EXPECT_EQ(Habilitados(), QList<bool>({true, true, true}));
}

TEST(MensajeStatusBar, PanelsFromBarSeparatedElements)
{
    struct Caso {
        QString mensaje, opciones;
        QStringList paneles;
    };
    // The bar at the end is optional, and reading stops at the first empty element, so "A||B"
    // loses its B. An empty first element still gives one empty panel. $Total is replaced from the
    // "Total=10" line unless the options say SinTraducir.
    const QList<Caso> casos = {
        {"Registro 1|Total 10|", "", {"Registro 1", "Total 10"}},
        {"Registro 1|Total 10", "", {"Registro 1", "Total 10"}},
        {"A||B", "", {"A"}},
        {"", "", {""}},
        {"|B", "", {""}},
        {"Total $Total", "", {"Total 10"}},
        {"Total $Total", "SinTraducir", {"Total $Total"}},
    };
    TfGENEINIC marco;
    TForm form;
    TStatusBar barra(&form, &form);
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.mensaje + " " + c.opciones).toStdString());
        // An old panel is added before each call, to show that the call replaces the panels and
        // does not append to them.
        barra.AddPanel().Text = "anterior";
        marco.MensajeStatusBar(&barra, c.mensaje, "Total=10", c.opciones);
        QStringList textos;
        for (int i = 0; i < barra.PanelCount(); ++i) {
            textos << barra.Panel(i).Text;
            EXPECT_EQ(barra.Panel(i).Width, barra.TextWidth(barra.Panel(i).Text));
        }
        EXPECT_EQ(textos, c.paneles);
    }
}

TEST(MensajeStatusBar, SimpleBarTakesTheTranslatedTextAndTheApplicationFontLessOne)
{
    TfGENEINIC marco;
    TForm form;
    TStatusBar barra(&form, &form);
    barra.SetSimplePanel(true);
    barra.AddPanel();
    QFont fuente;
    fuente.setPointSize(10);
    FuenteAplicacion = fuente;
    marco.MensajeStatusBar(&barra, "Registro $N de $T", "N=3\r\nT=7", "");
    // The global font is emptied right after the call, so other tests do not see it. The bar keeps
    // the size it was given, 10 - 1 = 9.
    FuenteAplicacion.reset();
    EXPECT_EQ(barra.SimpleText(), "Registro 3 de 7");
    EXPECT_EQ(barra.PanelCount(), 0);
    EXPECT_EQ(barra.font().pointSize(), 9);
    marco.MensajeStatusBar(&barra, "Registro $N", "N=3", "SinTraducir");
    EXPECT_EQ(barra.SimpleText(), "Registro $N");
}
