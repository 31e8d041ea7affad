// Ctrl+T: the stored text of the code typed in the control joined to what
// the control holds.
#include "../datamodule/UsuariosPrueba.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/ui/TEdit.h"

#include "support/TestSupport.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A form with one control of each kind the shortcut handles: a single-line TEdit and a multi-line
// QPlainTextEdit. The two need separate checks because the joined text takes a different line
// break in each.
class TfTextosPrueba : public TForm {
public:
    TfTextosPrueba()
    {
        SetName(QStringLiteral("fTEXTOS"));
        auto* capa = new QVBoxLayout(this);
        Edit1 = new TEdit(this, this);
        Edit1->SetName(QStringLiteral("Edit1"));
        Memo1 = new QPlainTextEdit(this);
        capa->addWidget(Edit1);
        capa->addWidget(Memo1);
    }
    TEdit* Edit1;
    QPlainTextEdit* Memo1;
};

class TextosFijos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The environment is built on the frame and the temporary folder, so both must exist
        // first; the folder check above stops the set-up when there is nowhere to write.
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        EntornoUsuarios::TablaTextos();
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.show();
    }
    // Dropped here so that it goes while the form still exists; left to member destruction it
    // would outlive the form, which is declared after it.
    void TearDown() override { usuarios.reset(); }

    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    TfTextosPrueba form;
};

} // namespace

TEST_F(TextosFijos, ElTextoSeJuntaComoUltimaLinea)
{
    // The code is the control's own text; the stored text goes below it.
    form.Memo1->setFocus();
    form.Memo1->setPlainText("PIE");
    QTest::keyClick(form.Memo1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form.Memo1->toPlainText(), "PIE\nGracias por su confianza");
    form.Edit1->setFocus();
    form.Edit1->SetText("PIE");
    QTest::keyClick(form.Edit1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(form.Edit1->Text(), "PIE\r\nGracias por su confianza");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

TEST_F(TextosFijos, UnCodigoDesconocidoAbreLaBusquedaYCancelarNoCambiaNada)
{
    static QString pedida;
    const TBuscarDatosFiltradosProc anterior = OnBuscarDatosFiltrados;
    // The hook stands in for the search dialog: it records what it was asked for, and returning
    // false is the user cancelling.
    OnBuscarDatosFiltrados = [](const QString& Tabla, int, const QString&, const QString& PorDefecto, const QString&,
                                Variant& Valores) {
        pedida = Tabla + "|" + PorDefecto;
        Valores = Variant::Null();
        return false;
    };
    form.Edit1->setFocus();
    form.Edit1->SetText("NADA");
    QTest::keyClick(form.Edit1, Qt::Key_T, Qt::ControlModifier);
    // The hook is global, so it is put back right after the key press, before anything is checked.
    OnBuscarDatosFiltrados = anterior;
    EXPECT_EQ(pedida, "TEXTO|NADA");
    EXPECT_EQ(form.Edit1->Text(), "NADA");
}
