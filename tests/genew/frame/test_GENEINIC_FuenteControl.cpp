// Ctrl+L: the shared font dialog shows the active control's font and, when
// confirmed, grids, string grids and memos take the chosen one.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/os/Dialogos.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TStringGrid.h"

#include "platform/os/FakesOs.h"
#include "support/TestSupport.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One form with the three kinds of control that take the font and an edit that does not.
class TfFuentesPrueba : public TForm {
public:
    TfFuentesPrueba()
    {
        SetName(QStringLiteral("fFUENTES"));
        auto* capa = new QVBoxLayout(this);
        Edit1 = new TEdit(this, this);
        Edit1->SetName(QStringLiteral("Edit1"));
        Memo1 = new QPlainTextEdit(this);
        DBGrid1 = new TKVODBGrid(this, this);
        DBGrid1->SetName(QStringLiteral("DBGrid1"));
        StringGrid1 = new TStringGrid(this, this);
        StringGrid1->SetName(QStringLiteral("StringGrid1"));
        for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Memo1, DBGrid1, StringGrid1}) {
            // All start from the same font, which differs from elegida in family, size and weight,
            // so a change cannot go unnoticed.
            w->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
            capa->addWidget(w);
        }
    }
    TEdit* Edit1;
    QPlainTextEdit* Memo1;
    TKVODBGrid* DBGrid1;
    TStringGrid* StringGrid1;
};

// The data module is built before the form and lives until after it, so the shared dialog exists
// whenever a key is pressed.
class FuenteControl : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TModuloDatos modulo;
    TfFuentesPrueba form;
    TDialogosFalsos dialogos; // the font dialog answers fuente (none: the user cancels)
    const QFont elegida{QStringLiteral("DejaVu Serif"), 14, QFont::Bold};

    void SetUp() override
    {
        // Building the module sets the global pointer; the key handler depends on it.
        ASSERT_EQ(ModuloDatos, &modulo);
        form.show();
    }
    // Presses Ctrl+L as the form's key handler would receive it. The focus is checked first,
    // because the handler looks for the active control. A failed ASSERT leaves only this helper,
    // not the calling test.
    void Pulsar(QWidget* control)
    {
        control->setFocus();
        ASSERT_EQ(form.focusWidget(), control);
        int tecla = Qt::Key_L;
        marco.FormKeyDownStandard(&form, tecla, Qt::ControlModifier);
    }
};

} // namespace

TEST_F(FuenteControl, AGridTakesTheChosenFontAndAReadableTitleColour)
{
    dialogos.fuente = elegida;
    // Kept to show that the title colour really changes, not just that it equals the computed one.
    const TColor tituloAntes = form.DBGrid1->TitleFontColor();
    Pulsar(form.DBGrid1);
    ASSERT_EQ(dialogos.fuentesMostradas.size(), 1);
    EXPECT_EQ(dialogos.fuentesMostradas[0].family(), "DejaVu Sans"); // the grid's own font is shown
    EXPECT_EQ(form.DBGrid1->font(), elegida);
    EXPECT_EQ(form.DBGrid1->TitleFont(), elegida);
    EXPECT_EQ(form.DBGrid1->TitleFontColor(), marco.GetBetterColor(TColor(0x800000)));
    EXPECT_NE(form.DBGrid1->TitleFontColor(), tituloAntes);
    // The dialog keeps the chosen font as well.
    EXPECT_EQ(modulo.FontDialog1->Font(), elegida);
}

TEST_F(FuenteControl, AMemoAndAStringGridTakeTheChosenFontAndAnEditDoesNot)
{
    dialogos.fuente = elegida;
    for (QWidget* control : std::initializer_list<QWidget*>{form.Memo1, form.StringGrid1}) {
        SCOPED_TRACE(control->metaObject()->className());
        Pulsar(control);
        EXPECT_EQ(control->font(), elegida);
    }
    // The dialog is shown for any control, but only those take the font.
    const QFont antes = form.Edit1->font();
    Pulsar(form.Edit1);
    // Three showings: memo, string grid and edit.
    EXPECT_EQ(dialogos.fuentesMostradas.size(), 3);
    EXPECT_EQ(form.Edit1->font(), antes);
}

// The fake dialog is given no font, so it answers as cancelled. Font, title font and title colour
// are compared separately because a confirmed choice sets all three on a grid.
TEST_F(FuenteControl, CancellingChangesNothing)
{
    const QFont fuenteRejilla = form.DBGrid1->font();
    const QFont tituloRejilla = form.DBGrid1->TitleFont();
    const TColor colorTitulo = form.DBGrid1->TitleFontColor();
    const QFont fuenteMemo = form.Memo1->font();
    Pulsar(form.DBGrid1);
    Pulsar(form.Memo1);
    EXPECT_EQ(dialogos.fuentesMostradas.size(), 2);
    EXPECT_EQ(form.DBGrid1->font(), fuenteRejilla);
    EXPECT_EQ(form.DBGrid1->TitleFont(), tituloRejilla);
    EXPECT_EQ(form.DBGrid1->TitleFontColor(), colorTitulo);
    EXPECT_EQ(form.Memo1->font(), fuenteMemo);
}

TEST_F(FuenteControl, WithoutTheDataModuleTheKeyDoesNothing)
{
    // The frame's own forms may run before the module exists.
    ModuloDatos = nullptr;
    // A confirmed answer is ready, so an unchanged memo shows that the dialog was not reached.
    dialogos.fuente = elegida;
    Pulsar(form.Memo1);
    // Put back before the checks and before the fixture is destroyed.
    ModuloDatos = &modulo;
    EXPECT_TRUE(dialogos.fuentesMostradas.isEmpty());
    EXPECT_NE(form.Memo1->font(), elegida);
}
