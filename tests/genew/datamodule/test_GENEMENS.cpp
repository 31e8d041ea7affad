/*
 * Opens the message box modally under a script and checks what it shows, which keys and buttons
 * close it, and what it gives back. Input travels through the global variables MensajeTipo,
 * MensajeTexto, MensajeRespuesta and MensajeValorDefecto, which have to be filled before
 * ShowModal; the answer comes back in MensajeRespuesta and in the modal result. One box serves all
 * the calls within a test, so several tests also show that it sets itself up afresh for the next
 * message. The fixture clears the globals and resets the cursor after each test.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEMENS.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"

#include "support/TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class CajaMensajes : public ::testing::Test {
protected:
    TScriptedModalDialogs dialogos;
    TfGENEMENS caja;

    void TearDown() override
    {
        MensajeTipo.clear();
        MensajeTexto.clear();
        MensajeRespuesta.clear();
        MensajeValorDefecto.clear();
        Screen()->SetCursor(crDefault);
    }

    // Shows the box for a level as the frame does and returns its result;
    // the script reads and answers the open box.
    TModalResult Mostrar(const QString& tipo, const QString& texto, const QString& respuesta,
                         const QString& defecto, std::function<void()> guion)
    {
        MensajeTipo = tipo;
        MensajeTexto = texto;
        MensajeRespuesta = respuesta;
        MensajeValorDefecto = defecto;
        dialogos.Add([guion](TForm&) { guion(); });
        return caja.ShowModal();
    }

    // The names come out in the order of the list below, so an expected list has to follow it too:
    // pictures, answer panel, then pbSI, pbAceptar and pbNO.
    QStringList Visibles() const
    {
        QStringList nombres;
        for (QWidget* w : std::initializer_list<QWidget*>{caja.ImagenInformacion, caja.ImagenExclamacion,
                                                          caja.ImagenInterrogacion, caja.ImagenError,
                                                          caja.PanelRespuesta, caja.pbSI, caja.pbAceptar, caja.pbNO})
            if (w->isVisibleTo(&caja))
                nombres << w->objectName();
        return nombres;
    }
};

} // namespace

TEST_F(CajaMensajes, EachLevelHasItsCaptionPictureButtonsAndHeight)
{
    struct Caso {
        QString tipo;
        QString titulo;
        QStringList visibles;
        int alto;
    };
    // Row order matters, because X is expected to keep the caption left by P. The answer panel
    // accounts for the 41 pixels between 175 and 134, so the box also has to shrink again after P.
    const QList<Caso> casos = {
        {"I", "Información", {"ImagenInformacion", "pbAceptar"}, 134},
        {"A", "Advertencia", {"ImagenExclamacion", "pbAceptar"}, 134},
        {"E", "Error", {"ImagenError", "pbAceptar"}, 134},
        {"C", "Confirmar", {"ImagenInterrogacion", "pbSI", "pbNO"}, 134},
        {"P", "Pregunta", {"ImagenInterrogacion", "PanelRespuesta", "pbAceptar"}, 175},
        {"X", "Pregunta", {}, 134}, // an unknown level keeps the last caption and shows no button
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo.toStdString());
        Mostrar(c.tipo, "Texto del mensaje", "", "", [&] {
            EXPECT_EQ(caja.Caption(), c.titulo);
            EXPECT_EQ(caja.TextoMensaje->Caption(), "Texto del mensaje");
            EXPECT_EQ(Visibles(), c.visibles);
            EXPECT_EQ(caja.height(), c.alto);
            caja.close();
        });
    }
    EXPECT_EQ(caja.pbSI->text(), "&SI");
    EXPECT_EQ(caja.pbAceptar->text(), "&Aceptar");
    EXPECT_EQ(caja.pbNO->text(), "&No");
    EXPECT_TRUE(caja.TextoMensaje->font().bold());
    EXPECT_TRUE(caja.TextoMensaje->wordWrap());
}

TEST_F(CajaMensajes, ConfirmationStartsOnItsDefaultAndEnterOrEscapeAnswer)
{
    struct Caso {
        const char* defecto;
        const char* foco;
        Qt::Key tecla;
        TModalResult resultado;
    };
    // With no default given, the focus falls on pbNO. Escape gives mrNo even while pbSI has the
    // focus, so that key does not depend on the focused button.
    const Caso casos[] = {
        {"SI", "pbSI", Qt::Key_Return, mrYes},
        {"NO", "pbNO", Qt::Key_Return, mrNo},
        {"", "pbNO", Qt::Key_Return, mrNo},
        {"SI", "pbSI", Qt::Key_Escape, mrNo},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.defecto) + " " + c.foco);
        const TModalResult r = Mostrar("C", "¿Desea continuar?", "", c.defecto, [&] {
            ASSERT_NE(caja.focusWidget(), nullptr);
            EXPECT_EQ(caja.focusWidget()->objectName(), c.foco);
            QTest::keyClick(caja.focusWidget(), c.tecla);
        });
        EXPECT_EQ(r, c.resultado);
    }
}

TEST_F(CajaMensajes, InformationClosesWithEnterNotWithEscape)
{
    bool abiertaTrasEscape = false;
    const TModalResult r = Mostrar("I", "Proceso terminado.", "", "NO", [&] {
        QTest::keyClick(&caja, Qt::Key_Escape);
        // Recorded inside the script, because once Return has closed the box nothing is left to
        // tell whether Escape had closed it first.
        abiertaTrasEscape = caja.isVisible() && caja.ModalResult() == mrNone;
        QTest::keyClick(&caja, Qt::Key_Return);
    });
    EXPECT_TRUE(abiertaTrasEscape);
    EXPECT_EQ(r, mrOk);
}

TEST_F(CajaMensajes, QuestionShowsItsProposedAnswerAndReturnsWhatWasTyped)
{
    const TModalResult r = Mostrar("P", "Nombre del archivo:", "datos.txt", "NO", [&] {
        EXPECT_EQ(caja.focusWidget(), caja.EditRespuesta);
        EXPECT_EQ(caja.EditRespuesta->displayText(), "datos.txt");
        EXPECT_EQ(caja.EditRespuesta->echoMode(), QLineEdit::Normal);
        caja.EditRespuesta->selectAll();
        QTest::keyClicks(caja.EditRespuesta, "otro.txt");
        QTest::keyClick(caja.EditRespuesta, Qt::Key_Return);
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(MensajeRespuesta, "otro.txt");
}

TEST_F(CajaMensajes, PasswordQuestionStartsEmptyAndMasksWithAsterisks)
{
    // The word Password in the proposed answer is not shown as a proposal; it switches the edit to
    // masked input and leaves it empty.
    const TModalResult r = Mostrar("P", "Clave de acceso:", "Password", "NO", [&] {
        EXPECT_EQ(caja.EditRespuesta->Text(), "");
        QTest::keyClicks(caja.EditRespuesta, "s3cr3to");
        EXPECT_EQ(caja.EditRespuesta->displayText(), "*******");
        QTest::keyClick(caja.EditRespuesta, Qt::Key_Enter);
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(MensajeRespuesta, "s3cr3to");

    // The next question is in clear again.
    Mostrar("P", "Código:", "7", "NO", [&] {
        EXPECT_EQ(caja.EditRespuesta->displayText(), "7");
        caja.close();
    });
}

TEST_F(CajaMensajes, CloseButtonAnswersCancelAndTheEditTextStillGoesBack)
{
    // Closing the window has its own result, distinct from the mrNo that Escape gives on a
    // confirmation. As the edit's text is copied back even then, a caller has to look at the
    // result, not at MensajeRespuesta, to know whether the user answered.
    EXPECT_EQ(Mostrar("P", "Cantidad:", "5", "NO", [&] { caja.close(); }), mrCancel);
    EXPECT_EQ(MensajeRespuesta, "5");
    EXPECT_EQ(Mostrar("C", "¿Borrar?", "", "SI", [&] { caja.close(); }), mrCancel);
}

TEST_F(CajaMensajes, MarkersSelectTheTextBetweenThem)
{
    struct Caso {
        QString propuesta, texto;
        int inicio;
        QString seleccion;
    };
    // "Copia de " with its final space is nine characters, so the selection starts at 9 once the
    // first marker is taken out. Without an end marker it runs to the end of the text, and
    // selectionStart gives -1 when nothing is selected.
    const QList<Caso> casos = {
        {"Copia de :SelStart:informe:SelEnd:.pdf", "Copia de informe.pdf", 9, "informe"},
        {"abc:SelStart:def", "abcdef", 3, "def"},
        {"sin marcas", "sin marcas", -1, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.propuesta.toStdString());
        Mostrar("P", "Nombre:", c.propuesta, "NO", [&] {
            EXPECT_EQ(caja.EditRespuesta->Text(), c.texto);
            EXPECT_EQ(caja.EditRespuesta->selectionStart(), c.inicio);
            EXPECT_EQ(caja.EditRespuesta->selectedText(), c.seleccion);
            caja.pbAceptar->click();
        });
        EXPECT_EQ(MensajeRespuesta, c.texto);
    }
}

TEST_F(CajaMensajes, ArrowCursorWhileShownAndTheProcessCursorAfterwards)
{
    Screen()->SetCursor(crHourGlass);
    // Starts as the hourglass, so that a script that did not run would fail the comparison below.
    TCursor durante = crHourGlass;
    Mostrar("A", "Atención", "", "", [&] {
        durante = Screen()->Cursor();
        caja.pbAceptar->click();
    });
    EXPECT_EQ(durante, crDefault);
    EXPECT_EQ(Screen()->Cursor(), crHourGlass);
}

TEST_F(CajaMensajes, CentredOnTheActivatedMainFormAndShiftedForTheSideMenuOnce)
{
    TForm principal;
    principal.setGeometry(100, 80, 800, 600);
    principal.show();
    Application()->SetMainForm(&principal);
    TfGENEINIC marco;
    marco.MainFormActivated = true;
    DesplazamientoMenuLateral = 50;

    QPoint posicion;
    QPoint trasReactivar;
    QSize bordes;
    Mostrar("I", "Hola", "", "", [&] {
        posicion = caja.pos();
        bordes = caja.frameGeometry().size() - caja.size();
        QEvent desactivar(QEvent::WindowDeactivate);
        QEvent activar(QEvent::WindowActivate);
        // Leaving the box and coming back activates it a second time; a shift applied on each
        // activation would move it another 50 to the right.
        QCoreApplication::sendEvent(&caja, &desactivar);
        QCoreApplication::sendEvent(&caja, &activar);
        trasReactivar = caja.pos();
        caja.pbAceptar->click();
    });
    // principal is a local, so the application has to drop its pointer before the function ends.
    Application()->SetMainForm(nullptr);
    DesplazamientoMenuLateral = 0;

    const QRect marcoPrincipal = principal.frameGeometry();
    // Centred with the full height of 204 (175 inside), before the answer panel goes.
    EXPECT_EQ(posicion.x(), marcoPrincipal.left() + (marcoPrincipal.width() - 394 - bordes.width()) / 2 + 50);
    // Only the horizontal position takes the menu's shift. Without window frames this is 80 + (600
    // - 175) / 2 = 292, about 20 pixels higher than centring the final height of 134 would give.
    EXPECT_EQ(posicion.y(), marcoPrincipal.top() + (marcoPrincipal.height() - 175 - bordes.height()) / 2);
    EXPECT_EQ(trasReactivar, posicion);
}
