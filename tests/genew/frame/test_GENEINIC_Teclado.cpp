// The standard keys run offscreen on a small form: each key reaches the
// form's command by its name, in the order of the handler.
#include "FormularioPrueba.h"

#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TBitBtn.h"
#include "platform/ui/TEdit.h"

#include "support/TestSupport.h"

#include "genew/common/VariablesGlobales.h"

#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Small form with one target for each standard key. Nothing here connects the command slots to a
// control or menu item; they run only if the key handler finds them by name, which is why they are
// slots of a Q_OBJECT class. Each leaves its name in Llamadas, so tests can check both what ran
// and in what order.
class TfTeclasPrueba : public TForm {
    Q_OBJECT
public:
    TfTeclasPrueba()
    {
        SetName(QStringLiteral("fTECLAS"));
        auto* capa = new QVBoxLayout(this);
        Edit1 = new TEdit(this, this);
        Edit1->SetName(QStringLiteral("Edit1"));
        Edit2 = new TEdit(this, this);
        Edit2->SetName(QStringLiteral("Edit2"));
        Memo1 = new QPlainTextEdit(this);
        pbGrabar = new TBitBtn(this, this);
        pbGrabar->SetName(QStringLiteral("pbGrabar"));
        DBGrid1 = new TKVODBGrid(this, this);
        DBGrid1->SetName(QStringLiteral("DBGrid1"));
        // The controls were created in this same order, which gives Qt's tab order: Edit1 is
        // followed by Edit2, as the Enter test expects.
        for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Memo1, pbGrabar, DBGrid1})
            capa->addWidget(w);
        Menu = new TMainMenu(this);
        Agregar = new TMenuItem(this);
        Agregar->SetName(QStringLiteral("Agregar"));
        Agregar->SetCaption(QStringLiteral("&Agregar"));
        Menu->Items()->Add(Agregar);
        // A shortcut three levels deep.
        auto* nivel1 = new TMenuItem(this);
        auto* nivel2 = new TMenuItem(this);
        Profundo = new TMenuItem(this);
        Profundo->SetShortCut(Qt::Key_F10);
        // Unlike the other commands this one hangs on the item itself, so it is recorded only if
        // the search goes down through nivel1 and nivel2 to the item with the shortcut.
        Profundo->OnClick = [this](TComponent*) { Llamadas << QStringLiteral("Profundo"); };
        Menu->Items()->Add(nivel1);
        nivel1->Add(nivel2);
        nivel2->Add(Profundo);
    }

    TEdit *Edit1, *Edit2;
    QPlainTextEdit* Memo1;
    TKVODBGrid* DBGrid1;
    TBitBtn* pbGrabar;
    TMainMenu* Menu;
    TMenuItem *Agregar, *Profundo;
    QStringList Llamadas;

public slots:
    void DBGrid1EditButtonClick(TComponent* Sender)
    {
        // The suffix shows whether the slot received the grid itself as sender; "otro" would mean
        // that it was called with some other component.
        Llamadas << QStringLiteral("DBGrid1EditButtonClick ") + (Sender == DBGrid1 ? "rejilla" : "otro");
    }
    void AgregarClick() { Llamadas << QStringLiteral("AgregarClick"); }
    void Eliminar1Click() { Llamadas << QStringLiteral("Eliminar1Click"); }
    void Buscar1Click() { Llamadas << QStringLiteral("Buscar1Click"); }
    void FiltrarRegistros1Click() { Llamadas << QStringLiteral("FiltrarRegistros1Click"); }
    // Records whether a running listing had already been told to stop.
    void pbCancelarClick()
    {
        // CancelarListado is read at the moment of the call. If the handler raised the flag before
        // calling the form, the longer text would be recorded and the Escape case would fail.
        Llamadas << (CancelarListado ? QStringLiteral("pbCancelarClick tras cancelar") : QStringLiteral("pbCancelarClick"));
    }
};

// The frame is declared before the form, so the form is destroyed first, while the frame that
// handles its keys still exists.
class Teclado : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TfTeclasPrueba form;

    void SetUp() override
    {
        // These settings are globals that change how keys act. They are set both before and after
        // each test, so neither an earlier test nor a later one sees a leftover value.
        IntroComoTabulador = false;
        DesactivarPuntoPorComaDecimal = false;
        CancelarListado = false;
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.show();
        form.Edit1->setFocus();
    }
    void TearDown() override
    {
        IntroComoTabulador = false;
        DesactivarPuntoPorComaDecimal = false;
        CancelarListado = false;
    }
};

TEST_F(Teclado, EachKeyRunsTheFormsCommandByName)
{
    struct Caso {
        Qt::Key tecla;
        Qt::KeyboardModifiers estado;
        QStringList llamadas;
        bool cancelado;
    };
    // Each row gives key, modifiers, commands expected and whether the listing is cancelled.
    // Shift+Escape cancels the listing without calling the form. Ctrl+F5 is absent because it has
    // a meaning of its own, tested separately.
    const Caso casos[] = {
        {Qt::Key_F5, Qt::NoModifier, {"AgregarClick"}, false},
        {Qt::Key_F6, Qt::NoModifier, {"Eliminar1Click"}, false},
        {Qt::Key_F11, Qt::NoModifier, {"Buscar1Click"}, false},
        {Qt::Key_F12, Qt::NoModifier, {"FiltrarRegistros1Click"}, false},
        // the form's cancel first, then the listing's
        {Qt::Key_Escape, Qt::NoModifier, {"pbCancelarClick"}, true},
        {Qt::Key_Escape, Qt::ShiftModifier, {}, true},
        {Qt::Key_F10, Qt::NoModifier, {"Profundo"}, false},
        // shift states are compared exactly
        {Qt::Key_F5, Qt::ShiftModifier, {}, false},
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        {Qt::Key_F11, Qt::AltModifier, {}, false},
    };
    for (const Caso& c : casos) {
        form.Llamadas.clear();
        // The handler only raises the flag, so it is lowered for each case; after the Escape rows
        // it would otherwise stay true for F10.
        CancelarListado = false;
        QTest::keyClick(form.Edit1, c.tecla, c.estado);
        EXPECT_EQ(form.Llamadas, c.llamadas) << QKeySequence(c.tecla | c.estado).toString().toStdString();
        EXPECT_EQ(CancelarListado, c.cancelado) << QKeySequence(c.tecla | c.estado).toString().toStdString();
    }
    // An unchanged caption shows that Ctrl+Shift+F5 was not taken for Ctrl+F5, which would have
    // changed it.
    EXPECT_EQ(form.Agregar->Caption(), "&Agregar");
}

TEST_F(Teclado, CtrlF5TogglesDuplicationAndF3GoesToTheSaveButton)
{
    // The state lives in the menu item: the first press checks it and lengthens its caption, the
    // second undoes both, so the caption must return exactly to "&Agregar" without piling up
    // suffixes.
    QTest::keyClick(form.Edit1, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_TRUE(form.Agregar->Checked());
    EXPECT_EQ(form.Agregar->Caption(), "&Agregar con Duplicación");
    QTest::keyClick(form.Edit1, Qt::Key_F5, Qt::ControlModifier);
    EXPECT_FALSE(form.Agregar->Checked());
    EXPECT_EQ(form.Agregar->Caption(), "&Agregar");
    // Ctrl+F5 only switches the mode; neither press may add a record through AgregarClick.
    EXPECT_TRUE(form.Llamadas.isEmpty());

    QTest::keyClick(form.Edit1, Qt::Key_F3);
    // The form's own focusWidget is asked, since it gives the child last focused in that form even
    // when the window is not the active one.
    EXPECT_EQ(form.focusWidget(), form.pbGrabar);
}

TEST_F(Teclado, CtrlEnterInAGridRunsItsEditButton)
{
    // The same keys in a plain edit run nothing, so the call recorded below is due to the grid
    // having the focus.
    QTest::keyClick(form.Edit1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(form.Llamadas.isEmpty());
    form.DBGrid1->setFocus();
    QTest::keyClick(form.DBGrid1, Qt::Key_Return, Qt::ControlModifier);
    // The slot's name is the grid's name followed by EditButtonClick, so it depends on the SetName
    // given in the form's constructor.
    EXPECT_EQ(form.Llamadas, QStringList({"DBGrid1EditButtonClick rejilla"}));
}

// Kept outside the fixture because the dictation service is a plain function pointer and cannot
// carry a reference to the test.
QStringList dictados;
void DictadoPrueba(QWidget* Control)
{
    dictados << Control->objectName();
}

// F7 toggles dictation in the active control, only once a dictation service is installed.
TEST_F(Teclado, F7ReachesTheInstalledDictationWithTheActiveControl)
{
    dictados.clear();
    // Four presses leave two entries: this one comes before a service is installed, and the one
    // with Shift is not the dictation key. The other two report Edit1 and then Edit2, following
    // the focus.
    QTest::keyClick(form.Edit1, Qt::Key_F7);
    ConmutarDictado = &DictadoPrueba;
    QTest::keyClick(form.Edit1, Qt::Key_F7);
    QTest::keyClick(form.Edit1, Qt::Key_F7, Qt::ShiftModifier);
    form.Edit2->setFocus();
    QTest::keyClick(form.Edit2, Qt::Key_F7);
    // The pointer is global, so it is taken out before the test ends; later tests would otherwise
    // still call DictadoPrueba.
    ConmutarDictado = nullptr;
    EXPECT_EQ(dictados, QStringList({"Edit1", "Edit2"}));
    EXPECT_TRUE(form.Llamadas.isEmpty());
}

TEST_F(Teclado, F10SkipsADisabledOrHiddenItem)
{
    // The two conditions are tried one at a time: the item is enabled again before it is hidden,
    // so each press is stopped by a single cause.
    form.Profundo->SetEnabled(false);
    QTest::keyClick(form.Edit1, Qt::Key_F10);
    form.Profundo->SetEnabled(true);
    form.Profundo->SetVisible(false);
    QTest::keyClick(form.Edit1, Qt::Key_F10);
    EXPECT_TRUE(form.Llamadas.isEmpty());
    // The search reports by its result whether some item took the shortcut. No item of this menu
    // has F9, so it goes through all levels and returns false.
    EXPECT_FALSE(TfGENEINIC::EjecutarShortCutMenu(form.Menu->Items(), Qt::Key_F9));
}

TEST_F(Teclado, EnterMovesOnExceptInAMemo)
{
    // With the setting on, Enter acts as Tab in an edit. The memo must keep it as a line break,
    // because a user could not otherwise start a new line there.
    IntroComoTabulador = true;
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.Edit2);
    form.Memo1->setFocus();
    // The letters on both sides show where the key went: "a\nb" means that the break was inserted
    // once and that the focus never left the memo.
    QTest::keyClicks(form.Memo1, "a");
    QTest::keyClick(form.Memo1, Qt::Key_Return);
    QTest::keyClicks(form.Memo1, "b");
    EXPECT_EQ(form.Memo1->toPlainText(), "a\nb");
    EXPECT_EQ(form.focusWidget(), form.Memo1);
    // without the setting Enter stays in the edit
    IntroComoTabulador = false;
    form.Edit1->setFocus();
    QTest::keyClick(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), form.Edit1);
}

TEST_F(Teclado, KeypadDecimalTypesTheDecimalComma)
{
    // Only the keypad's point is changed. "1", keypad point and "5." give "1,5.": the comma comes
    // from the keypad, while the final point from the main keyboard stays as it is.
    QTest::keyClicks(form.Edit1, "1");
    QTest::keyClick(form.Edit1, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(form.Edit1, "5.");
    EXPECT_EQ(form.Edit1->text(), "1,5.");
    // With the conversion switched off the keypad's point is typed as such, which adds a second
    // point to the "1,5." already in the edit.
    DesactivarPuntoPorComaDecimal = true;
    QTest::keyClick(form.Edit1, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(form.Edit1->text(), "1,5..");
}

TEST_F(Teclado, TheKeystrokeBufferKeepsTheWordsTyped)
{
    // Letters are gathered, and a key that is no letter closes the word with a bar. Ctrl+K and F9
    // follow one another yet leave a single bar, so the result is "PIE|OK" and not "PIE||OK".
    marco.BufferFormKeyDown.clear();
    QTest::keyClicks(form.Edit1, "PIE");
    QTest::keyClick(form.Edit1, Qt::Key_K, Qt::ControlModifier); // no command of its own
    QTest::keyClick(form.Edit1, Qt::Key_F9); // nor this one
    QTest::keyClicks(form.Edit1, "OK");
    EXPECT_EQ(marco.BufferFormKeyDown, "PIE|OK");
    // a buffer past 10000 characters starts again
    marco.BufferFormKeyDown = QString(10001, u'x');
    QTest::keyClick(form.Edit1, Qt::Key_A);
    EXPECT_EQ(marco.BufferFormKeyDown, "A");
    marco.BufferFormKeyDown = QString(10000, u'x');
    QTest::keyClick(form.Edit1, Qt::Key_A);
    EXPECT_EQ(marco.BufferFormKeyDown.size(), 10001);
}

TEST_F(Teclado, F8InAdministratorModeHidesTheControlUnderTheMouse)
{
    // The main form matters here for its caption, from which the F8 command takes the name of the
    // control to hide.
    TForm principal;
    TComponent* anterior = Application()->MainForm();
    Application()->SetMainForm(&principal);
    const TStringList lista = ListaControlesNoVisibles;
    const bool modo = ModoAdministradorActivado;
    // The name is the part before the first blank, "fTECLAS.Edit2". The key is sent to Edit1, so
    // finding Edit2 in the list proves that the caption decides and not the focus.
    principal.SetCaption("fTECLAS.Edit2 Descripción del artículo");
    ModoAdministradorActivado = false;
    QTest::keyClick(form.Edit1, Qt::Key_F8);
    EXPECT_EQ(ListaControlesNoVisibles.IndexOf("fTECLAS.Edit2"), -1);
    ModoAdministradorActivado = true;
    QTest::keyClick(form.Edit1, Qt::Key_F8);
    // Any position will do, since the list may already hold other controls; the earlier check for
    // -1 shows that this entry is new.
    EXPECT_GE(ListaControlesNoVisibles.IndexOf("fTECLAS.Edit2"), 0);
    // Mode, list and main form are globals, and the main form is a local object of this test, so
    // all three are put back before it is destroyed.
    ModoAdministradorActivado = modo;
    ListaControlesNoVisibles = lista;
    Application()->SetMainForm(anterior);
}

// The form configuration installs the keys.
TEST_F(AspectoPrueba, ConfiguredFormsTakeTheStandardKeys)
{
    TfGENEINIC marco;
    TfArticulosPrueba f;
    marco.ConfigurarForm(&f);
    f.show();
    f.EditCodigo->setFocus();
    CancelarListado = false;
    // Shift+Escape suits this check because it sets a global flag without needing any command in
    // the form.
    QTest::keyClick(f.EditCodigo, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(CancelarListado);
    CancelarListado = false;
    // a second configuration does not run the keys twice
    marco.ConfigurarForm(&f);
    marco.BufferFormKeyDown.clear();
    // The buffer counts how often the handler runs: one press leaves "Q", while a handler
    // installed twice would leave "QQ".
    QTest::keyClick(f.EditCodigo, Qt::Key_Q);
    EXPECT_EQ(marco.BufferFormKeyDown, "Q");
}

} // namespace

#include "test_GENEINIC_Teclado.moc"
