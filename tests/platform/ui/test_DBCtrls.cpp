// The data-aware edit, memo, combo box and lookup combo box over datasets
// of rows held in memory: what they show, when they put the dataset in
// edit state and when their text reaches the field.
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBGrid.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TQuorixApplication.h"

#include "support/ColumnasPrueba.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Clients with their country (a key of the countries' list) and notes.
std::shared_ptr<TRecordset> Clientes()
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{
        Col("Codigo", ftInteger), Col("Nombre", ftString), Col("Pais", ftString), Col("Notas", ftMemo),
        Col("Riesgo", ftFloat)});
    // The note's CR LF break lets the tests tell the field's text from the memo's own, which
    // breaks lines with LF alone. 1500.5 is the figure that must survive a failed entry.
    rs->AppendRow({Variant(1), Variant("Ferretería Olano"), Variant("ES"), Variant("Paga a 30 días\r\nSin IVA"),
                   Variant(1500.5)});
    rs->AppendRow({Variant(2), Variant("Quincaillerie Duval"), Variant("FR"), Variant(""), Variant(0.0)});
    return rs;
}

std::shared_ptr<TRecordset> Paises()
{
    auto rs = std::make_shared<TRecordset>(std::vector<TColumnDef>{Col("Codigo", ftString), Col("Nombre", ftString)});
    rs->AppendRow({Variant("ES"), Variant("España")});
    rs->AppendRow({Variant("FR"), Variant("Francia")});
    rs->AppendRow({Variant("PT"), Variant("Portugal")});
    return rs;
}

// A dataset that refuses editing (locked or read-only).
class TDataSetSoloLectura : public TDataSet {
public:
    bool CanModify() const override { return false; }
};

// Holds two datasets: fuente gives the controls their client row, while fuentePaises only fills
// the lookup's list. Pais and PaisLista are bound to the same field, so a change made through one
// shows in the other. Otro has no field; the tests focus it to make a control lose the focus.
class ControlesDatos : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything is bound while the datasets are still closed, so the controls get their first
        // content from the Open calls at the end.
        clientes.SetRecordset(Clientes());
        fuente.SetDataSet(&clientes);
        paises.SetRecordset(Paises());
        fuentePaises.SetDataSet(&paises);
        auto* capa = new QVBoxLayout(&ventana);
        Nombre = new TDBEdit(nullptr, &ventana);
        Nombre->SetDataSource(&fuente);
        Nombre->SetDataField("Nombre");
        Notas = new TDBMemo(nullptr, &ventana);
        Notas->SetDataSource(&fuente);
        Notas->SetDataField("Notas");
        Pais = new TDBComboBox(nullptr, &ventana);
        Pais->addItems({"ES", "FR", "PT"});
        Pais->SetDataSource(&fuente);
        Pais->SetDataField("Pais");
        PaisLista = new TDBLookupComboBox(nullptr, &ventana);
        PaisLista->SetDataSource(&fuente);
        PaisLista->SetDataField("Pais");
        PaisLista->SetListSource(&fuentePaises);
        PaisLista->SetKeyField("Codigo");
        PaisLista->SetListField("Nombre");
        Otro = new TEdit(nullptr, &ventana);
        for (QWidget* w : std::initializer_list<QWidget*>{Nombre, Notas, Pais, PaisLista, Otro})
            capa->addWidget(w);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        // Focus changes reach the controls only in an active window. A failure here is fatal, so
        // the test body does not run and report misleading focus errors.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        clientes.Open();
        paises.Open();
    }

    // Moving the focus away is what makes a control hand its text to the field, so the tests call
    // this with Otro to force that write. Pending events are run before it returns.
    void Enfocar(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
    }

    // Declared first and so destroyed last: the sources and datasets go before the window deletes
    // its child controls, which outlive what they are bound to.
    QWidget ventana;
    TDataSet clientes, paises;
    TDataSource fuente, fuentePaises;
    TDBEdit* Nombre = nullptr;
    TDBMemo* Notas = nullptr;
    TDBComboBox* Pais = nullptr;
    TDBLookupComboBox* PaisLista = nullptr;
    TEdit* Otro = nullptr;
};

} // namespace

TEST_F(ControlesDatos, CadaControlMuestraSuCampoYSigueAlCursor)
{
    EXPECT_EQ(Nombre->Field(), clientes.FieldByName("Nombre"));
    EXPECT_EQ(Nombre->Text(), "Ferretería Olano");
    EXPECT_EQ(Notas->toPlainText(), "Paga a 30 días\nSin IVA");
    // The widget keeps LF internally; Text gives back the CR LF form that the field holds.
    EXPECT_EQ(Notas->Text(), "Paga a 30 días\r\nSin IVA");
    EXPECT_EQ(Pais->Text(), "ES");
    EXPECT_EQ(PaisLista->count(), 3);
    EXPECT_EQ(PaisLista->Text(), "España");
    EXPECT_EQ(PaisLista->KeyValue(), Variant("ES"));

    clientes.Next();
    EXPECT_EQ(Nombre->Text(), "Quincaillerie Duval");
    EXPECT_EQ(Notas->toPlainText(), "");
    EXPECT_EQ(Pais->Text(), "FR");
    EXPECT_EQ(PaisLista->Text(), "Francia");
    EXPECT_EQ(paises.RecNo(), 1) << "filling the list leaves the list's cursor alone";

    // Closed, or without such a field, they show nothing.
    clientes.Close();
    EXPECT_EQ(Nombre->Field(), nullptr);
    EXPECT_EQ(Nombre->Text(), "");
    EXPECT_EQ(PaisLista->currentIndex(), -1);
    clientes.Open();
    // An unknown name raises nothing: the control just has no field, even over an open dataset.
    Nombre->SetDataField("NoExiste");
    EXPECT_EQ(Nombre->Field(), nullptr);
    EXPECT_EQ(Nombre->Text(), "");
}

TEST_F(ControlesDatos, LoTecleadoEditaYLlegaAlCampoAlSalirOAlGrabar)
{
    Enfocar(Nombre);
    Nombre->selectAll();
    QTest::keyClicks(Nombre, "Olano S.L.");
    EXPECT_EQ(clientes.State(), dsEdit) << "typing starts editing";
    EXPECT_EQ(Nombre->Text(), "Olano S.L.") << "going into edit state keeps what was typed";
    // The text lives in the control alone until the focus leaves, so the field still gives the old
    // name while the dataset is in edit state.
    EXPECT_EQ(clientes.FieldByName("Nombre")->AsString(), "Ferretería Olano");
    Enfocar(Otro);
    EXPECT_EQ(clientes.FieldByName("Nombre")->AsString(), "Olano S.L.");

    // A memo still focused: Post writes what it holds, lines in CR LF.
    Enfocar(Notas);
    Notas->moveCursor(QTextCursor::End);
    QTest::keyClick(Notas, Qt::Key_Return);
    QTest::keyClicks(Notas, "Cliente preferente");
    clientes.Post();
    EXPECT_EQ(clientes.FieldByName("Notas")->AsString(), "Paga a 30 días\r\nSin IVA\r\nCliente preferente");
    EXPECT_EQ(clientes.State(), dsBrowse);

    // The combo's typed text too.
    Enfocar(Pais);
    Pais->lineEdit()->selectAll();
    QTest::keyClicks(Pais, "PT");
    EXPECT_EQ(clientes.State(), dsEdit);
    // Pais still has the focus, so the value can only have got to the field through Post.
    clientes.Post();
    EXPECT_EQ(clientes.FieldByName("Pais")->AsString(), "PT");
    EXPECT_EQ(PaisLista->Text(), "Portugal") << "the lookup follows the field";
}

TEST_F(ControlesDatos, SoloLecturaNoEditaNiCambiaElCampo)
{
    struct Caso {
        const char* como;
        std::function<void()> preparar;
    };
    const Caso casos[] = {
        {"control ReadOnly", [this] { Nombre->SetReadOnly(true); }},
        {"campo ReadOnly", [this] { clientes.FieldByName("Nombre")->SetReadOnly(true); }},
        {"AutoEdit apagado", [this] { fuente.SetAutoEdit(false); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        // Each turn undoes all three settings before applying its own, so one case's block cannot
        // hide that another one fails to work.
        Nombre->SetReadOnly(false);
        clientes.FieldByName("Nombre")->SetReadOnly(false);
        fuente.SetAutoEdit(true);
        c.preparar();
        Enfocar(Nombre);
        QTest::keyClicks(Nombre, "x");
        EXPECT_EQ(clientes.State(), dsBrowse);
        EXPECT_EQ(Nombre->Text(), "Ferretería Olano");
        Enfocar(Otro);
        EXPECT_EQ(clientes.FieldByName("Nombre")->AsString(), "Ferretería Olano");
    }
    EXPECT_TRUE(Nombre->ReadOnly() == false);
}

TEST_F(ControlesDatos, UnTextoQueNoEsNumeroQuedaPendienteSinPerderse)
{
    auto* riesgo = new TDBEdit(nullptr, &ventana);
    ventana.layout()->addWidget(riesgo);
    riesgo->SetDataSource(&fuente);
    riesgo->SetDataField("Riesgo");
    QStringList errores;
    // The bad text is found while the focus moves, inside event handling, so the error goes to the
    // application's handler and not to this test. The previous handler is kept because the new one
    // refers to the local errores and must not outlive it.
    const TExceptionHandler anterior =
        SetApplicationExceptionHandler([&errores](QObject*, const Exception& e) { errores << e.Message(); });
    Enfocar(riesgo);
    riesgo->selectAll();
    QTest::keyClicks(riesgo, "mucho");
    Enfocar(Otro);
    SetApplicationExceptionHandler(anterior);
    EXPECT_EQ(errores.size(), 1);
    EXPECT_EQ(riesgo->Text(), "mucho") << "kept for the user to correct";
    EXPECT_DOUBLE_EQ(clientes.FieldByName("Riesgo")->AsFloat(), 1500.5);
    // Post tries the pending "mucho" again and fails as the exit did, instead of quietly writing
    // the old 1500.5.
    EXPECT_THROW(clientes.Post(), Exception) << "still pending: the record is not written with it";
    delete riesgo;
}

TEST_F(ControlesDatos, LaListaDeUnComboDeBusquedaEscribeLaClave)
{
    // Choosing a row writes its key into the field at once.
    Enfocar(PaisLista);
    // Setting the index in code does not emit activated, which Qt keeps for a choice by the user,
    // so the test emits it to play that part. Index 2 is the third country, PT.
    PaisLista->setCurrentIndex(2);
    emit PaisLista->activated(2);
    EXPECT_EQ(clientes.State(), dsEdit);
    EXPECT_EQ(clientes.FieldByName("Pais")->AsString(), "PT");
    EXPECT_EQ(PaisLista->KeyValue(), Variant("PT"));
    EXPECT_EQ(Pais->Text(), "PT");
    clientes.Cancel();
    EXPECT_EQ(PaisLista->Text(), "España");

    // A new row of the list appears; a key no row has selects nothing.
    paises.Append();
    paises.FieldByName("Codigo")->SetAsString("IT");
    paises.FieldByName("Nombre")->SetAsString("Italia");
    paises.Post();
    EXPECT_EQ(PaisLista->count(), 4);
    clientes.Edit();
    clientes.FieldByName("Pais")->SetAsString("IT");
    EXPECT_EQ(PaisLista->Text(), "Italia");
    // The key is kept even with no row to show: the index is -1 but KeyValue still answers DE, so
    // an unlisted key is not lost.
    clientes.FieldByName("Pais")->SetAsString("DE");
    EXPECT_EQ(PaisLista->currentIndex(), -1);
    EXPECT_EQ(PaisLista->KeyValue(), Variant("DE"));
    clientes.Cancel();
}

TEST_F(ControlesDatos, LeerLaListaNoMueveSuCursor)
{
    // The cursor is put on row 3 before the counter is attached, so this move is not counted and a
    // list read that forgot to restore the cursor would show.
    paises.Last();
    int desplazamientos = 0;
    paises.AfterScroll = [&desplazamientos](TDataSet*) { ++desplazamientos; };
    PaisLista->RefreshList();
    EXPECT_EQ(desplazamientos, 0);
    EXPECT_EQ(paises.RecNo(), 3);
    ASSERT_EQ(PaisLista->count(), 3);
    EXPECT_EQ(PaisLista->itemText(0), "España");
    EXPECT_EQ(PaisLista->itemText(2), "Portugal");
    EXPECT_EQ(paises.FieldByName("Nombre")->AsString(), "Portugal") << "the fields read the current row again";
    // The selection follows the client's key ES, not the list's current row, which is Portugal.
    EXPECT_EQ(PaisLista->Text(), "España");
}

TEST_F(ControlesDatos, SinCampoElComboDeBusquedaGuardaSoloLaClave)
{
    // A local with a parent: it is destroyed before the fixture's window and takes itself off the
    // window's children, so it is not deleted twice.
    TDBLookupComboBox suelto(nullptr, &ventana);
    suelto.SetListSource(&fuentePaises);
    suelto.SetKeyField("Codigo");
    suelto.SetListField("Nombre");
    EXPECT_TRUE(suelto.KeyValue().IsNull());
    EXPECT_EQ(suelto.currentIndex(), -1);
    suelto.SetKeyValue("FR");
    EXPECT_EQ(suelto.Text(), "Francia");
    // Francia, index 1, is still selected here; the key comes from the index in the signal, 0,
    // which is ES.
    emit suelto.activated(0);
    EXPECT_EQ(suelto.KeyValue(), Variant("ES"));
    EXPECT_EQ(suelto.Text(), "España");
    // Read-only: the choice goes back.
    suelto.SetReadOnly(true);
    suelto.setCurrentIndex(2);
    emit suelto.activated(2);
    EXPECT_EQ(suelto.KeyValue(), Variant("ES"));
    EXPECT_EQ(suelto.Text(), "España");
}

TEST_F(ControlesDatos, UnComboDeListaEligeElElementoDelCampo)
{
    Pais->SetStyle(csDropDownList);
    EXPECT_EQ(Pais->currentIndex(), 0);
    clientes.Next();
    EXPECT_EQ(Pais->currentText(), "FR");
    Enfocar(Pais);
    // Down moves from FR, item 1, to PT, item 2, which counts as an edit just like typing.
    QTest::keyClick(Pais, Qt::Key_Down);
    EXPECT_EQ(clientes.State(), dsEdit);
    EXPECT_EQ(Pais->currentText(), "PT");
    Enfocar(Otro);
    EXPECT_EQ(clientes.FieldByName("Pais")->AsString(), "PT");
    // A value that is not among the items selects none.
    clientes.FieldByName("Pais")->SetAsString("XX");
    EXPECT_EQ(Pais->currentIndex(), -1);
    clientes.Cancel();
}

TEST_F(ControlesDatos, UnDataSetQueNoSePuedeEditarDejaElTextoDelCampo)
{
    TDataSetSoloLectura bloqueado;
    bloqueado.SetRecordset(Clientes());
    TDataSource fuenteBloqueada;
    fuenteBloqueada.SetDataSet(&bloqueado);
    bloqueado.Open();
    Notas->SetDataSource(&fuenteBloqueada);
    Enfocar(Notas);
    QTest::keyClicks(Notas, "x");
    EXPECT_EQ(bloqueado.State(), dsBrowse);
    EXPECT_EQ(Notas->Text(), "Paga a 30 días\r\nSin IVA");
    // Notas outlives both locals, so it is detached before they are destroyed at the end of the
    // test.
    Notas->SetDataSource(nullptr);
    EXPECT_EQ(Notas->toPlainText(), "");
}

TEST_F(ControlesDatos, LaRejillaAvisaDelDobleClicConElLaComoEmisor)
{
    TDBGrid* rejilla = new TDBGrid(nullptr, &ventana);
    ventana.layout()->addWidget(rejilla);
    rejilla->SetDataSource(&fuente);
    rejilla->resize(400, 200);
    QApplication::processEvents();
    QStringList vistos;
    rejilla->OnDblClick = [&vistos, rejilla](TComponent* s) { vistos << (s == rejilla ? "rejilla" : "otro"); };
    // The title row takes the first row height and client 1 the second, so twice the height plus 5
    // falls just inside client 2.
    const QPoint segundaFila(60, rejilla->DefaultRowHeight() * 2 + 5);
    QTest::mouseDClick(rejilla->viewport(), Qt::LeftButton, Qt::NoModifier, segundaFila);
    EXPECT_EQ(vistos, QStringList({"rejilla"}));
    EXPECT_EQ(clientes.RecNo(), 2) << "the click itself still chooses the row";
    delete rejilla;
}
