// The memo viewer: editing and viewing a memo field of the current record,
// the caret, the blank lines at the end, the caption in another language
// and the lookup of a double click.
#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENEVMEM.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordset.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TDBMemo.h"

#include "support/ColumnasPrueba.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// Opens the memo viewer through EditarCampoTexto and VerCampoTexto on a data set of one row. Mirar
// queues a script that records what the viewer shows, runs an action on it and closes it; it has
// to be called before the function that opens the viewer, which returns once the viewer is closed.
// The tests then check the returned text, the record and the state the viewer was left in. The
// search started by a double click is answered from the two variables here.
QStringList tablasBuscadasMemo;
Variant eleccionMemo;

// Answers with what eleccionMemo holds at that moment, null meaning that nothing was chosen. The
// table and the index are noted as "CLIENTE/1", which shows how "CLIENTE;1" was split.
bool BusquedaMemo(const QString& NombreTabla, int Indice, const QString&, Variant& Valores)
{
    tablasBuscadasMemo << NombreTabla + "/" + QString::number(Indice);
    Valores = eleccionMemo;
    return !Valores.IsNull();
}

// What the viewer showed when it was up.
struct TVistaMemo {
    QString caption, texto;
    // No caret has this position, so a script that never ran can't pass for a caret at the start.
    int cursor = -1;
    bool soloLectura = false;
};

// Members are destroyed in reverse order, so the viewer goes before the data set and the frame
// declared above it.
class VisorMemo : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    TDataSet clientes;
    std::unique_ptr<TfGENEVMEM> visor;
    TBuscarDatosProc busquedaAnterior = nullptr;
    QString idiomaAnterior;

    void SetUp() override
    {
        auto rs = std::make_shared<TRecordset>(
            std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("NotasCliente", ftMemo)});
        rs->AppendRow({Variant(1), Variant("Paga a 30 días\r\nSin IVA")});
        clientes.SetRecordset(rs);
        clientes.Open();
        // This is the viewer that the two functions use, since it is the one the tests inspect
        // after a call; the last test removes it first.
        visor = std::make_unique<TfGENEVMEM>(Application());
        busquedaAnterior = OnBuscarDatos;
        OnBuscarDatos = &BusquedaMemo;
        tablasBuscadasMemo.clear();
        eleccionMemo = Variant();
        idiomaAnterior = IdiomaAplicacion;
    }
    void TearDown() override
    {
        OnBuscarDatos = busquedaAnterior;
        IdiomaAplicacion = idiomaAnterior;
    }

    QString Notas() { return clientes.FieldByName("NotasCliente")->AsString(); }

    // Records the viewer, runs Accion on its memo, then closes it.
    void Mirar(TVistaMemo* vista, std::function<void(TfGENEVMEM&)> Accion = {})
    {
        // Copies the pointer and the action, because the script runs after Mirar has returned;
        // only the TVistaMemo has to stay alive until then.
        dialogos.Add([=](TForm& f) {
            auto& v = dynamic_cast<TfGENEVMEM&>(f);
            *vista = {f.Caption(), v.DBMemo->Text(), v.DBMemo->textCursor().position(), v.DBMemo->isReadOnly()};
            // Runs after the snapshot, so vista holds the state at opening and not what the action
            // typed.
            if (Accion)
                Accion(v);
            f.close();
        });
    }
};

} // namespace

TEST_F(VisorMemo, EditingReturnsTheTextWithoutTrailingBlankLines)
{
    clientes.Edit();
    TVistaMemo vista;
    Mirar(&vista, [](TfGENEVMEM& v) {
        // The caret starts at 0, so the typed words land in front of the old text with nothing
        // between them.
        QTest::keyClicks(v.DBMemo, "Cliente preferente");
        v.DBMemo->moveCursor(QTextCursor::End);
        // Blank lines of both kinds, empty and of spaces only; all of them must be gone from the
        // returned text, while the break inside the text stays.
        v.DBMemo->insertPlainText("\n\n   \n");
    });
    // A value that differs from the record, to prove that the call replaces it.
    QString texto = "sin tocar";
    EditarCampoTexto(&clientes, "Clientes; Campo NotasCliente", "NotasCliente", texto, "");
    EXPECT_EQ(vista.caption, "Clientes; Campo NotasCliente");
    EXPECT_EQ(vista.texto, "Paga a 30 días\r\nSin IVA");
    EXPECT_EQ(vista.cursor, 0);
    EXPECT_FALSE(vista.soloLectura);
    EXPECT_EQ(texto, "Cliente preferentePaga a 30 días\r\nSin IVA");

    // The caller stores it; the viewer is ready for another call.
    clientes.FieldByName("NotasCliente")->SetAsString(texto);
    clientes.Post();
    EXPECT_EQ(Notas(), "Cliente preferentePaga a 30 días\r\nSin IVA");
    EXPECT_EQ(visor->DBMemo->DataSource(), nullptr);
    EXPECT_EQ(visor->DataSource1->DataSet(), nullptr);
    EXPECT_TRUE(visor->DBMemo->toPlainText().isEmpty());

    // "CursorAlFinal" puts the caret after the text; closing untouched
    // gives the text back as it was.
    clientes.Edit();
    Mirar(&vista);
    EditarCampoTexto(&clientes, "Notas", "NotasCliente", texto, "CursorAlFinal");
    // The caret counts a line break as one character, so the length is taken with "\n": 32 + 1 + 7
    // = 40. With "\r\n" it would come to 41.
    EXPECT_EQ(vista.cursor, QString("Cliente preferentePaga a 30 días\nSin IVA").size());
    EXPECT_EQ(texto, "Cliente preferentePaga a 30 días\r\nSin IVA");
    EXPECT_EQ(dialogos.Shown(), 2);
}

TEST_F(VisorMemo, ViewingNeverChangesTheRecord)
{
    clientes.Edit();
    // Ends in blank lines on purpose: viewing must keep them, where editing would cut them.
    clientes.FieldByName("NotasCliente")->SetAsString("Uno\r\n\r\n");
    clientes.Post();
    TVistaMemo vista;
    bool cerrado = false;
    Mirar(&vista, [&](TfGENEVMEM& v) {
        QTest::keyClicks(v.DBMemo, "tecleado");
        // Asks the data link to write its text to the field, so the test covers more than the
        // keyboard being ignored.
        v.DBMemo->DataLink().UpdateRecord();
        QTest::keyClick(v.DBMemo, Qt::Key_Escape);
        cerrado = !v.isVisible();
    });
    VerCampoTexto(&clientes, "Ver notas", "NotasCliente");
    EXPECT_TRUE(cerrado) << "Escape closes it";
    EXPECT_TRUE(vista.soloLectura);
    EXPECT_EQ(vista.texto, "Uno\r\n\r\n");
    // The data set must not have gone into edit mode along the way.
    EXPECT_EQ(clientes.State(), dsBrowse);
    EXPECT_EQ(Notas(), "Uno\r\n\r\n");
    EXPECT_FALSE(visor->DBMemo->isReadOnly()) << "writable again for the next call";
}

TEST_F(VisorMemo, AnUnknownFieldOpensNothing)
{
    QString texto = "previo";
    // The exception must come before the text is touched or a dialog opens, hence the checks on
    // "previo" and on no dialog shown.
    EXPECT_THROW(EditarCampoTexto(&clientes, "Notas", "NoExiste", texto, ""), Exception);
    EXPECT_THROW(VerCampoTexto(nullptr, "Notas", "NotasCliente"), Exception);
    EXPECT_EQ(texto, "previo");
    EXPECT_EQ(dialogos.Shown(), 0);
}

TEST_F(VisorMemo, InAnotherLanguageTheCaptionNamesTheField)
{
    IdiomaAplicacion = "EN";
    TVistaMemo vista;
    Mirar(&vista);
    VerCampoTexto(&clientes, "Ver notas", "NotasCliente");
    // The caller's "Ver notas" gives way to a general caption with the field's name abbreviated,
    // NotasCliente as N.Cliente. Editing has a different general caption.
    EXPECT_EQ(vista.caption, "Visor de Campo de Texto (N.Cliente)");
    clientes.Edit();
    Mirar(&vista);
    QString texto;
    EditarCampoTexto(&clientes, "Notas", "NotasCliente", texto, "");
    EXPECT_EQ(vista.caption, "Visualizar/Asignar Campo de Texto (N.Cliente)");
}

TEST_F(VisorMemo, ADoubleClickAppendsTheChosenRecord)
{
    clientes.Edit();
    // Ends in a line break, so the appended C001 gets a line of its own.
    clientes.FieldByName("NotasCliente")->SetAsString("Paga a 30 días\r\nSin IVA\r\n");
    eleccionMemo = VarArrayOf({Variant("C001")});
    TVistaMemo vista;
    Mirar(&vista, [](TfGENEVMEM& v) {
        // Set inside the script, once the viewer is up, for each opening: the call leaves it empty
        // when it returns.
        v.DatosBusquedas = "CLIENTE;1";
        // The editor gets its mouse events through its viewport, so the double click is sent
        // there.
        QTest::mouseDClick(v.DBMemo->viewport(), Qt::LeftButton);
    });
    QString texto;
    EditarCampoTexto(&clientes, "Notas", "NotasCliente", texto, "");
    EXPECT_EQ(tablasBuscadasMemo, QStringList({"CLIENTE/1"}));
    EXPECT_EQ(texto, "Paga a 30 días\r\nSin IVA\r\nC001");
    EXPECT_TRUE(visor->DatosBusquedas.isEmpty());

    // Read only, or nothing chosen: the text stays.
    Mirar(&vista, [](TfGENEVMEM& v) {
        v.DatosBusquedas = "CLIENTE;1";
        QTest::mouseDClick(v.DBMemo->viewport(), Qt::LeftButton);
    });
    VerCampoTexto(&clientes, "Notas", "NotasCliente");
    eleccionMemo = Variant();
    Mirar(&vista, [](TfGENEVMEM& v) {
        v.DatosBusquedas = "CLIENTE;1";
        QTest::mouseDClick(v.DBMemo->viewport(), Qt::LeftButton);
    });
    EditarCampoTexto(&clientes, "Notas", "NotasCliente", texto, "");
    // One search from the first edit and one from the last, where nothing was chosen. The
    // read-only viewer must not search at all.
    EXPECT_EQ(tablasBuscadasMemo.size(), 2);
    // C001 is not here because the first call only returned it and nobody stored it in the record.
    // The trailing break is cut as in other edits.
    EXPECT_EQ(texto, "Paga a 30 días\r\nSin IVA");
}

TEST_F(VisorMemo, WithoutTheStartUpViewerOneIsMadeAndKept)
{
    visor.reset();
    // Destroying the viewer has to clear the global pointer, or the next call would use a deleted
    // form.
    EXPECT_EQ(fGENEVMEM, nullptr);
    TVistaMemo vista;
    Mirar(&vista);
    VerCampoTexto(&clientes, "Ver notas", "NotasCliente");
    TfGENEVMEM* creado = fGENEVMEM;
    ASSERT_NE(creado, nullptr);
    EXPECT_EQ(creado->Owner(), Application());
    Mirar(&vista);
    VerCampoTexto(&clientes, "Ver notas", "NotasCliente");
    // The second call has to reuse the viewer made by the first.
    EXPECT_EQ(fGENEVMEM, creado);
    EXPECT_EQ(vista.texto, "Paga a 30 días\r\nSin IVA");
    // Its owner is the application, which would otherwise keep it for the tests that follow.
    delete creado;
}
