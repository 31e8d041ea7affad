/*
 * Exercises the frame's option list and text editor dialogs without a user. A test queues a
 * script, then calls SeleccionOpciones or EditarTexto; the script runs while the form is up, reads
 * or changes its controls and normally sets the modal result that closes it. What the script saw
 * is checked after the call returns. The message service, the form class registrations and the two
 * remembered geometries are global, so the fixture sets them before each test and puts them back
 * or removes them afterwards.
 */
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/tools/GENESELE.h"
#include "genew/tools/GENETEXT.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/FormMenu.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TListBox.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// At namespace scope because RegistrarMensaje is a free function and cannot reach the fixture.
// SetUp empties it, so a test may count the messages from zero.
QStringList mensajesDialogos;

void RegistrarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajesDialogos << Tipo + ":" + Texto;
}

// Gives null when the form has no TListBox called ListBox1. The helpers below use the result at
// once, so they may be called only on a form that has one.
TListBox* Lista(TForm& f) { return dynamic_cast<TListBox*>(f.FindComponent("ListBox1")); }

// Walks the rows from top to bottom, so the result follows the list's order and not the order in
// which the lines were selected.
QStringList Seleccionadas(TForm& f)
{
    QStringList r;
    for (int i = 0; i < Lista(f)->count(); ++i)
        if (Lista(f)->item(i)->isSelected())
            r << Lista(f)->item(i)->text();
    return r;
}

QStringList Lineas(TForm& f)
{
    QStringList r;
    for (int i = 0; i < Lista(f)->count(); ++i)
        r << Lista(f)->item(i)->text();
    return r;
}

// What a shown option form looked like.
struct Vista {
    QString caption, descripcion;
    bool descripcionVisible = false, multiple = false, menu = false, negrita = false;
    QStringList lineas, seleccionadas;
    // Taken from pos() and size(), the counterparts of move() and resize(), so it compares
    // directly with the numbers given in Formato.
    QRect geometria;
};

class Dialogos : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    TServicioMensaje servicioAnterior = nullptr;
    Vista vista;
    // The geometries found at the start, kept so that these tests do not change where the forms
    // open for later ones.
    TGeometriaDialogo geometriaAnterior, geometriaTextoAnterior;

    void SetUp() override
    {
        // SeleccionOpciones depends on this registration: without it no form is shown and the user
        // gets a message instead.
        RegisterClass<TfGENESELE>();
        RegisterClass<TfGENETEXT>();
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &RegistrarMensaje;
        mensajesDialogos.clear();
        geometriaAnterior = GeometriaGENESELE;
        geometriaTextoAnterior = GeometriaGENETEXT;
        // Starts from an empty geometry; otherwise the place where an earlier test left the form
        // would decide where this one opens.
        GeometriaGENESELE = {};
        GeometriaGENETEXT = {};
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        GeometriaGENESELE = geometriaAnterior;
        GeometriaGENETEXT = geometriaTextoAnterior;
        UnRegisterClass("TfGENESELE");
        UnRegisterClass("TfGENETEXT");
    }

    // Records the form, then answers it with Resultado.
    TScriptedModalDialogs::TScript Mirar(TModalResult Resultado)
    {
        // Resultado is captured by value because the script runs later, inside the dialog call,
        // when Mirar has already returned.
        return [this, Resultado](TForm& f) {
            auto* d = dynamic_cast<TLabel*>(f.FindComponent("Descripcion"));
            // The values follow the order of Vista's fields, so a new field must be added in the
            // same place in both. isHidden() tells whether the label itself was hidden, whatever
            // the state of its parents. Each recorded form overwrites the last, so check vista
            // before showing another.
            vista = {f.Caption(), d->Caption(), !d->isHidden(),
                     Lista(f)->selectionMode() == QAbstractItemView::ExtendedSelection, FormMenu(&f) != nullptr,
                     Lista(f)->font().bold(), Lineas(f), Seleccionadas(f), QRect(f.pos(), f.size())};
            f.SetModalResult(Resultado);
        };
    }
};

} // namespace

TEST_F(Dialogos, TheMarkedLineStartsSelectedAndConfirmingReturnsIt)
{
    dialogos.Add(Mirar(mrOk));
    // The asterisk marks the starting line and is removed from the text shown and returned. The
    // final line break adds no empty fourth line.
    const QString r = marco.SeleccionOpciones("Titulo=Elija\r\nDescripcion=Una opción", "A\r\n*B\r\nC\r\n");
    EXPECT_EQ(r, "B");
    EXPECT_EQ(vista.caption, "Elija");
    EXPECT_EQ(vista.descripcion, "Una opción");
    EXPECT_TRUE(vista.descripcionVisible);
    EXPECT_FALSE(vista.multiple);
    EXPECT_TRUE(vista.menu);
    EXPECT_TRUE(vista.negrita);
    EXPECT_EQ(vista.lineas, QStringList({"A", "B", "C"}));
    EXPECT_EQ(vista.seleccionadas, QStringList({"B"}));
}

TEST_F(Dialogos, CancellingAnswersCancelarOnlyWhenAsked)
{
    dialogos.Add(Mirar(mrCancel));
    EXPECT_EQ(marco.SeleccionOpciones("Opciones=AccionCancelarON", "*A\r\nB"), "Cancelar");
    dialogos.Add(Mirar(mrCancel));
    // The same cancellation without AccionCancelarON gives an empty text, so a caller that must
    // tell cancelling from choosing nothing has to ask for it.
    EXPECT_EQ(marco.SeleccionOpciones("Opciones=", "*A\r\nB"), "");
    EXPECT_FALSE(vista.descripcionVisible); // no Descripcion
}

TEST_F(Dialogos, MultipleSortedListReturnsTheChosenLinesInListOrder)
{
    dialogos.Add(Mirar(mrOk));
    // Only the leading asterisk is a mark: "*b*" is shown as "b*" and starts selected. Sorting
    // goes by the text without the mark, so "*a", entered last, comes first and the answer is "a"
    // and "b*".
    const QString r = marco.SeleccionOpciones("Modo=Multiple\r\nOpciones=Ordenada,MenuOFF\r\nFont=Normal",
                                              "c\r\n*b*\r\nd\r\n*a");
    EXPECT_EQ(r, "a\r\nb*");
    EXPECT_TRUE(vista.multiple);
    EXPECT_FALSE(vista.menu);
    EXPECT_FALSE(vista.negrita);
    EXPECT_EQ(vista.lineas, QStringList({"a", "b*", "c", "d"}));

    // Single choice: only one marked line can stay selected.
    dialogos.Add(Mirar(mrOk));
    // Both x and y are marked, and the later mark wins.
    EXPECT_EQ(marco.SeleccionOpciones("", "*x\r\n*y\r\nz"), "y");
    dialogos.Add([](TForm& f) {
        Lista(f)->clearSelection();
        f.SetModalResult(mrOk);
    });
    // Accepting with no line selected gives an empty text even with AccionCancelarON; "Cancelar"
    // is kept for a real cancellation.
    EXPECT_EQ(marco.SeleccionOpciones("Opciones=AccionCancelarON", "*x\r\ny"), "");
}

TEST_F(Dialogos, FormatoSetsTheGeometryAndTheFormReopensWhereTheUserLeftIt)
{
    dialogos.Add(Mirar(mrOk));
    // The semicolon after the last number does not spoil it: the height is still read as 250.
    marco.SeleccionOpciones("Formato=10,20,300,250;", "A");
    EXPECT_EQ(vista.geometria.topLeft(), QPoint(10, 20));
    EXPECT_EQ(vista.geometria.size(), QSize(300, 250));

    // The user moves and sizes it; without Formato it opens there again.
    dialogos.Add([](TForm& f) {
        f.move(40, 50);
        f.resize(420, 330);
        // Closed by cancelling, which shows that the geometry is remembered whatever the answer.
        f.SetModalResult(mrCancel);
    });
    marco.SeleccionOpciones("", "A");
    dialogos.Add(Mirar(mrOk));
    marco.SeleccionOpciones("", "A");
    EXPECT_EQ(vista.geometria.topLeft(), QPoint(40, 50));
    EXPECT_EQ(vista.geometria.size(), QSize(420, 330));

    // Unreadable numbers keep their values; 0,0 centres the form.
    dialogos.Add(Mirar(mrOk));
    // The width becomes 300, while "x" leaves the height at the 330 of the user's resize. The pair
    // 0,0 is a request to centre, so the form must not open at that corner.
    marco.SeleccionOpciones("Formato=0,0,300,x", "A");
    EXPECT_EQ(vista.geometria.size(), QSize(300, 330));
    EXPECT_NE(vista.geometria.topLeft(), QPoint(0, 0));
}

TEST_F(Dialogos, WithoutTheOptionFormTheUserIsToldAndNothingIsChosen)
{
    // TearDown unregisters the same name again, so that call must accept a name already gone.
    UnRegisterClass("TfGENESELE");
    EXPECT_EQ(marco.SeleccionOpciones("Opciones=AccionCancelarON", "*A"), "Cancelar");
    EXPECT_EQ(dialogos.Shown(), 0);
    ASSERT_EQ(mensajesDialogos.size(), 1);
    EXPECT_EQ(mensajesDialogos[0], "A:El formulario TfGENESELE no está disponible en este programa.");
}

TEST_F(Dialogos, EditarTextoReturnsTheEditedTextOnlyWhenAccepted)
{
    const QString texto = "Campo1=A\r\nCampo2=B\r\n";
    QString visto;
    QRect geometria;
    dialogos.Add([&](TForm& f) {
        auto* memo = f.findChild<QPlainTextEdit*>("Memo1");
        // The editor hands its text back with "\n" alone, so the "\r\n" of the input is not seen
        // here.
        visto = memo->toPlainText();
        geometria = QRect(f.pos(), f.size());
        memo->setPlainText("Campo1=C\nCampo2=D");
        f.resize(640, 480); // not kept
        f.SetModalResult(mrCancel);
    });
    // Cancelling returns the caller's own text, final "\r\n" included, and drops what was typed.
    EXPECT_EQ(marco.EditarTexto("Titulo=Equivalencias\r\nFormato=5,6,410,310", texto), texto);
    EXPECT_EQ(visto, "Campo1=A\nCampo2=B\n");
    EXPECT_EQ(geometria, QRect(5, 6, 410, 310));
    EXPECT_EQ(dialogos.Captions(), QStringList({"Equivalencias"}));

    // Without Formato the form opens as the last Formato said.
    dialogos.Add([&](TForm& f) {
        geometria = QRect(f.pos(), f.size());
        f.findChild<QPlainTextEdit*>("Memo1")->setPlainText("Campo1=C\nCampo2=D");
        f.SetModalResult(mrOk);
    });
    // On accepting, the typed "\n" comes back as "\r\n", and no line break is added at the end.
    EXPECT_EQ(marco.EditarTexto("Titulo=Equivalencias", texto), "Campo1=C\r\nCampo2=D");
    EXPECT_EQ(geometria, QRect(5, 6, 410, 310));
}

// The editor opens with "&Aceptar" focused and its hints; moved and resized
// by the user, it opens next time where the caller's "Formato" put it.
TEST_F(Dialogos, TextEditorFocusesAcceptAndPutsBackItsGeometry)
{
    QString foco, pistaAceptar, pistaCancelar;
    QRect segunda;
    dialogos.Add([&](TForm& f) {
        // With nothing focused the name stays empty, so the check below fails instead of the
        // script using a null pointer.
        foco = f.focusWidget() ? f.focusWidget()->objectName() : QString();
        pistaAceptar = dynamic_cast<TButton*>(f.FindComponent("pbAceptar"))->toolTip();
        pistaCancelar = dynamic_cast<TButton*>(f.FindComponent("pbCancelar"))->toolTip();
        f.move(200, 150);
        f.resize(600, 500);
        f.SetModalResult(mrOk);
    });
    dialogos.Add([&](TForm& f) {
        segunda = QRect(f.pos(), f.size());
        f.SetModalResult(mrCancel);
    });
    marco.EditarTexto("Titulo=Notas\r\nFormato=15,25,420,320", "a");
    // Opens at 15,25 although the user left the form at 200,150 and accepted. The option list
    // differs: it reopens where the user left it.
    marco.EditarTexto("Titulo=Notas", "a");
    EXPECT_EQ(foco, "pbAceptar");
    EXPECT_EQ(pistaAceptar, "Aceptar los datos actuales");
    EXPECT_EQ(pistaCancelar, "Abandonar sin asignar los datos");
    EXPECT_EQ(segunda, QRect(15, 25, 420, 320));
}

// The menu "Opciones" of a multiple-choice list opened with B and D marked:
// what each of its items leaves selected, after what the user did first.
TEST_F(Dialogos, TheOptionMenuSelectsDeselectsInvertsAndRestores)
{
    struct Caso {
        const char* nombre;
        QStringList antes; // items the user toggles first
        QStringList opciones;
        QStringList seleccionadas;
    };
    // In the "invert" case B and D start marked and the user adds C, so B, C and D are selected
    // and inverting leaves only A. The restore cases must return to B and D, the marks at opening,
    // whatever was done in between.
    const Caso casos[] = {
        {"select all", {}, {"Seleccionar todo"}, {"A", "B", "C", "D"}},
        {"deselect all", {}, {"Deseleccionar todo"}, {}},
        {"invert", {"C"}, {"Invertir la selección"}, {"A"}},
        {"restore after selecting all", {}, {"Seleccionar todo", "Restaurar la selección inicial"}, {"B", "D"}},
        {"restore after the user's changes", {"B", "A"}, {"Restaurar la selección inicial"}, {"B", "D"}},
        {"restore after deselecting all", {}, {"Deseleccionar todo", "Restaurar la selección inicial"}, {"B", "D"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QStringList menu;
        dialogos.Add([&](TForm& f) {
            auto& sele = dynamic_cast<TfGENESELE&>(f);
            for (int i = 0; i < sele.Opciones1->Count(); ++i)
                menu << sele.Opciones1->Items(i)->Caption();
            for (const QString& texto : c.antes) {
                QListWidgetItem* item = Lista(f)->findItems(texto, Qt::MatchExactly).value(0);
                item->setSelected(!item->isSelected());
            }
            for (const QString& opcion : c.opciones)
                for (int i = 0; i < sele.Opciones1->Count(); ++i)
                    if (sele.Opciones1->Items(i)->Caption() == opcion)
                        sele.Opciones1->Items(i)->Click();
            f.SetModalResult(mrOk);
        });
        const QString r = marco.SeleccionOpciones("Modo=Multiple", "A\r\n*B\r\nC\r\n*D");
        // When nothing is selected the join gives an empty text, which is what the "deselect all"
        // case expects.
        EXPECT_EQ(r, c.seleccionadas.join("\r\n"));
        EXPECT_EQ(menu, QStringList({"Seleccionar todo", "Deseleccionar todo", "Invertir la selección",
                                     "Restaurar la selección inicial"}));
    }
}

// A double click answers the line clicked; the buttons tell what they do.
TEST_F(Dialogos, ADoubleClickAnswersThatLine)
{
    QStringList hints;
    TModalResult cierre = mrNone;
    dialogos.Add([&](TForm& f) {
        auto& sele = dynamic_cast<TfGENESELE&>(f);
        hints << sele.pbAceptar->toolTip() << sele.pbCancelar->toolTip();
        QApplication::setActiveWindow(&f);
        // A failure here leaves only the script, not the test; cierre then stays mrNone and the
        // check after the call fails too.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        // Row 2 is C while B is the marked line, so the answer can come only from the click. The
        // rectangle is in viewport coordinates, which is why the clicks go to the viewport.
        const QRect zona = Lista(f)->visualItemRect(Lista(f)->item(2));
        // The first click's press and release, then the second's double click.
        QTest::mouseClick(Lista(f)->viewport(), Qt::LeftButton, {}, zona.center());
        QTest::mouseDClick(Lista(f)->viewport(), Qt::LeftButton, {}, zona.center());
        // The script sets no result itself: mrOk here must come from the double click.
        cierre = f.ModalResult();
    });
    EXPECT_EQ(marco.SeleccionOpciones("Opciones=AccionCancelarON", "A\r\n*B\r\nC"), "C");
    EXPECT_EQ(cierre, mrOk);
    EXPECT_EQ(hints, QStringList({"Aceptar los datos actuales", "Abandonar sin modificar la selección"}));
}
