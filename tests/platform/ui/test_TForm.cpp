/*
 * Runs forms as a user would and checks modal answers, keys, the screen's form list, the cursor,
 * password masking, MDI children and the end of the application. Most modal tests queue a callback
 * in TScriptedModalDialogs before calling ShowModal; the callback gets the shown form and presses
 * or closes, and ShowModal then returns the result. Two tests run real event loops instead,
 * started off by a zero timer and guarded by a five second one. The form list, the cursor and the
 * termination hook belong to the whole process, so tests count from a starting value or put them
 * back.
 */
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A form with an edit and three buttons, as dialogs are built.
struct Dialogo {
    // Parent of the edit and the buttons, so the raw pointers below are valid just as long as this
    // member is.
    TForm form;
    TEdit* edit;
    TButton* si;
    TButton* aceptar;
    TButton* no;

    // Both aceptar and no are marked as default, so a test picks the one Enter reaches by hiding
    // the other; no is also the one cancel button.
    Dialogo()
    {
        auto* fila = new QHBoxLayout(&form);
        edit = new TEdit(&form, &form);
        si = Boton("pbSI", mrYes);
        aceptar = Boton("pbAceptar", mrOk);
        aceptar->SetDefault(true);
        no = Boton("pbNO", mrNo);
        no->SetDefault(true);
        no->SetCancel(true);
        fila->addWidget(edit);
        fila->addWidget(si);
        fila->addWidget(aceptar);
        fila->addWidget(no);
    }

    // The name given here is the one the key test passes to findChild to focus a button.
    TButton* Boton(const char* nombre, TModalResult resultado)
    {
        auto* b = new TButton(&form, &form);
        b->SetName(nombre);
        b->SetModalResult(resultado);
        return b;
    }
};

} // namespace

TEST(TForm, ShowModalRunsShowActivateHideAndReturnsTheButtonsResult)
{
    TScriptedModalDialogs dialogos;
    Dialogo d;
    QStringList eventos;
    d.form.OnShow = [&](TComponent* s) { eventos << "Show" + QString(s == &d.form ? "" : "?"); };
    d.form.OnActivate = [&](TComponent*) { eventos << "Activate"; };
    // The expected "Hide(modal)" fixes the order at the end: the form hides first and leaves its
    // modal state afterwards.
    d.form.OnHide = [&](TComponent*) { eventos << (d.form.Modal() ? "Hide(modal)" : "Hide"); };
    dialogos.Add([&](TForm& f) {
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.Modal());
        d.si->click();
        // Logged before the hide, which shows that click() just records the result; the form
        // closes once the callback has returned.
        eventos << "Clicked";
    });

    EXPECT_EQ(d.form.ShowModal(), mrYes);
    EXPECT_EQ(eventos, QStringList({"Show", "Activate", "Clicked", "Hide(modal)"}));
    EXPECT_FALSE(d.form.isVisible());
    EXPECT_FALSE(d.form.Modal());
    EXPECT_EQ(d.form.ModalResult(), mrYes);

    // Outside a modal state a result closes nothing.
    d.form.show();
    d.aceptar->click();
    EXPECT_TRUE(d.form.isVisible());
    // The form is still visible from show(), and a visible form cannot be turned modal.
    EXPECT_THROW(d.form.ShowModal(), EInvalidOperation);
}

TEST(TForm, EnterAndEscapeFollowFocusDefaultAndCancelButtonsThatAreVisible)
{
    struct Caso {
        const char* descripcion;
        int tecla;
        bool siVisible, aceptarVisible, noVisible;
        const char* foco; // "edit" or a button name
        TModalResult esperado;
    };
    // In the second row aceptar is hidden, so Enter in the edit goes on to no and gives mrNo. In
    // the third the focused pbSI takes Enter itself and gives mrYes, although no is a visible
    // default.
    const Caso casos[] = {
        {"Enter en la edición: primer botón por defecto visible", Qt::Key_Return, false, true, false, "edit", mrOk},
        {"Enter con Aceptar oculto: el otro por defecto", Qt::Key_Enter, true, false, true, "edit", mrNo},
        {"Enter sobre un botón con foco lo pulsa", Qt::Key_Return, true, false, true, "pbSI", mrYes},
        {"Escape pulsa el botón de cancelar visible", Qt::Key_Escape, true, false, true, "pbSI", mrNo},
        {"Escape sin botón de cancelar visible no cierra", Qt::Key_Escape, false, true, false, "edit", mrNone},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        TScriptedModalDialogs dialogos;
        Dialogo d;
        d.si->setVisible(c.siVisible);
        d.aceptar->setVisible(c.aceptarVisible);
        d.no->setVisible(c.noVisible);
        // A value that no row expects, so a callback that never ran cannot pass for mrNone.
        TModalResult alPulsar = -1;
        dialogos.Add([&](TForm& f) {
            QWidget* foco = QString(c.foco) == "edit" ? static_cast<QWidget*>(d.edit)
                                                      : f.findChild<QWidget*>(c.foco);
            foco->setFocus();
            QTest::keyClick(foco, static_cast<Qt::Key>(c.tecla));
            // Read inside the callback, because a form left unanswered is closed afterwards with
            // mrCancel, which would hide the mrNone of the last row.
            alPulsar = f.ModalResult();
        });
        d.form.ShowModal();
        EXPECT_EQ(alPulsar, c.esperado);
    }
}

TEST(TForm, CloseButtonAnswersCancelAndUnansweredScriptClosesTheForm)
{
    TScriptedModalDialogs dialogos;
    Dialogo d;
    dialogos.Add([](TForm& f) { f.close(); });
    EXPECT_EQ(d.form.ShowModal(), mrCancel);
    EXPECT_FALSE(d.form.isVisible());

    // No callback is left for this second showing, so the form is closed unanswered: Shown counts
    // both runs, Unscripted just this one.
    EXPECT_EQ(d.form.ShowModal(), mrCancel);
    EXPECT_EQ(dialogos.Shown(), 2);
    EXPECT_EQ(dialogos.Unscripted(), 1);
}

TEST(TForm, RealModalLoopWaitsUntilAButtonAnswers)
{
    Dialogo d;
    d.form.SetCaption("Real");
    // A zero timer fires once events are processed, so the click lands inside the loop that
    // ShowModal starts.
    QTimer::singleShot(0, [&] { d.aceptar->click(); });
    // Never let a broken loop hold the run.
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&] { d.form.close(); });
    guardia.start(5000);
    EXPECT_EQ(d.form.ShowModal(), mrOk);
    // A single-shot timer goes inactive when it fires; still active means the button ended the
    // loop, not the guard.
    EXPECT_TRUE(guardia.isActive());
}

TEST(TForm, ScreenListsFormsInCreationOrderAndKeepsTheApplicationCursor)
{
    const int antes = Screen()->FormCount();
    auto* a = new TForm;
    auto* b = new TForm;
    ASSERT_EQ(Screen()->FormCount(), antes + 2);
    EXPECT_EQ(Screen()->Forms(antes), a);
    EXPECT_EQ(Screen()->Forms(antes + 1), b);
    delete a;
    // Deleting a moves b down one place, from antes + 1 to antes.
    EXPECT_EQ(Screen()->Forms(antes), b);
    delete b;
    EXPECT_EQ(Screen()->FormCount(), antes);

    Screen()->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack. Setting the same one twice must not push twice, or the
    // single crDefault below would leave one behind.
    Screen()->SetCursor(crHourGlass);
    Screen()->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen()->Cursor(), crDefault);
}

TEST(TForm, PasswordCharMasksEveryTypedCharacter)
{
    TForm form;
    TEdit edit(&form, &form);
    edit.SetPasswordChar(u'*');
    QTest::keyClicks(&edit, "clave");
    EXPECT_EQ(edit.Text(), "clave");
    EXPECT_EQ(edit.displayText(), "*****");
    edit.SetPasswordChar(QChar());
    EXPECT_EQ(edit.displayText(), "clave");
}

TEST(TForm, MdiChildrenInCreationOrderAndTheCurrentOneIsActive)
{
    TForm principal;
    auto* area = new QMdiArea(&principal);
    auto* uno = new TForm(&principal);
    auto* dos = new TForm(&principal);
    area->addSubWindow(uno);
    area->addSubWindow(dos);
    principal.show();
    uno->show();
    dos->show();
    // The area wraps each form in a QMdiSubWindow, which becomes its parent; that wrapper is what
    // can be activated.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(dos->parentWidget()));
    ASSERT_EQ(principal.MDIChildCount(), 2);
    EXPECT_EQ(principal.MDIChildren(0), uno);
    EXPECT_EQ(principal.MDIChildren(1), dos);
    EXPECT_EQ(principal.MDIChildren(2), nullptr);
    EXPECT_EQ(principal.ActiveMDIChild(), dos);
    uno->BringToFront();
    EXPECT_EQ(principal.ActiveMDIChild(), uno);
    TForm sinArea;
    EXPECT_EQ(sinArea.MDIChildCount(), 0);
    EXPECT_EQ(sinArea.ActiveMDIChild(), nullptr);
}

TEST(ApplicationTerminate, EndsTheRunningLoopAfterTheCallersStatements)
{
    bool siguio = false;
    QTimer::singleShot(0, [&] {
        ApplicationTerminate();
        siguio = true;
    });
    QTimer guardia;
    guardia.setSingleShot(true);
    // Exit code 1 tells a timeout from the 0 of a proper end.
    QObject::connect(&guardia, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guardia.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(siguio);
    EXPECT_TRUE(ApplicationTerminated());

    // A hook replaces the request, and an empty one restores it.
    int pedidos = 0;
    const TTerminateHook anterior = SetTerminateHook([&] { ++pedidos; });
    ApplicationTerminate();
    EXPECT_EQ(pedidos, 1);
    // Setting a hook returns the one it replaces, here the counting lambda, hence true. It also
    // removes that lambda before pedidos goes out of scope.
    EXPECT_TRUE(static_cast<bool>(SetTerminateHook(anterior)));
}
