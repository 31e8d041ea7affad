// Ctrl+I empties the value behind the active control; Ctrl+G fits a grid's
// columns to their contents. Both reach the data module through the frame's
// standard key handler.
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordset.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"

#include "platform/db/DataSetFixture.h"
#include "support/TestSupport.h"

#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form with a plain edit, an image, a data-aware edit, a lookup combo and
// a grid over ARTICULOS: Codigo, Nombre, Precio, Familia (key of FAMILIAS)
// and the lookup NombreFamilia, Marca (text key) and its lookup NombreMarca.
class Controles : public ::testing::Test {
protected:
    // Members are destroyed in reverse order of declaration, so the grid's data source and the
    // three datasets go before the form, and the frame goes last. Keep that order when a member is
    // added.
    TfGENEINIC marco;
    std::unique_ptr<TModuloDatos> modulo;
    TForm form{Application()};
    TDataSet articulos, familias, marcas;
    TDataSource fuente;
    TEdit* edit = nullptr;
    TImage* imagen = nullptr;
    TDBEdit* dbedit = nullptr;
    TDBLookupComboBox* combo = nullptr;
    TKVODBGrid* grid = nullptr;
    TField *nombreFamilia = nullptr, *nombreMarca = nullptr;

    void SetUp() override
    {
        modulo = std::make_unique<TModuloDatos>(nullptr); // no database behind it
        auto filasFamilias = std::make_shared<TRecordset>(
            std::vector<TColumnDef>{Col("Id", ftFloat), Col("Nombre", ftString, 20)});
        // The key 7 matches Familia in the only ARTICULOS row, so NombreFamilia resolves to
        // "Herramientas"; there is no family 0, which is why an emptied key later shows no name.
        filasFamilias->AppendRow({7.0, "Herramientas"});
        familias.SetRecordset(filasFamilias);
        familias.Open();
        auto filasMarcas = std::make_shared<TRecordset>(
            std::vector<TColumnDef>{Col("Id", ftString, 5), Col("Nombre", ftString, 20)});
        filasMarcas->AppendRow({"AC", "Acme"});
        marcas.SetRecordset(filasMarcas);
        marcas.Open();

        auto filas = std::make_shared<TRecordset>(
            std::vector<TColumnDef>{Col("Codigo", ftInteger), Col("Nombre", ftString, 30), Col("Precio", ftFloat),
                                    Col("Familia", ftFloat), Col("Marca", ftString, 5)});
        // These values are the "before" state of the tests: Precio 12.5 must survive edits to
        // other fields, and Familia 7 and Marca "AC" are the keys that get emptied.
        filas->AppendRow({1, "Martillo", 12.5, 7.0, "AC"});
        articulos.SetRecordset(filas);
        // Persistent fields, as a form declares them next to its lookups.
        const std::pair<const char*, TFieldType> campos[] = {
            {"Codigo", ftInteger}, {"Nombre", ftString}, {"Precio", ftFloat}, {"Familia", ftFloat}, {"Marca", ftString}};
        // Each field gets its name and size before it is attached to the dataset, and all are
        // attached before Open. Both text fields are given size 30, although the column Marca
        // holds only 5.
        for (const auto& [nombre, tipo] : campos) {
            TField* f = CreateField(tipo, &form);
            f->SetFieldName(QString::fromLatin1(nombre));
            if (tipo == ftString)
                f->SetSize(30);
            f->SetDataSet(&articulos);
        }
        // The lookups come after the key fields they depend on, and their list datasets are
        // already open, so both can resolve as soon as ARTICULOS opens.
        nombreFamilia = Busqueda("NombreFamilia", "Familia", &familias);
        nombreMarca = Busqueda("NombreMarca", "Marca", &marcas);
        articulos.Open();
        fuente.SetDataSet(&articulos);

        auto* capa = new QVBoxLayout(&form);
        edit = new TEdit(&form, &form);
        edit->SetName("Edit1");
        imagen = new TImage(&form, &form);
        imagen->SetName("Image1");
        dbedit = new TDBEdit(&form, &form);
        dbedit->SetName("DBEditPrecio");
        dbedit->SetDataSource(&fuente);
        dbedit->SetDataField("Precio");
        combo = new TDBLookupComboBox(&form, &form);
        combo->SetName("ComboMarca");
        grid = new TKVODBGrid(&form, &form);
        grid->SetName("DBGrid1");
        grid->SetDataSource(&fuente);
        for (QWidget* w : std::initializer_list<QWidget*>{edit, imagen, dbedit, combo, grid})
            capa->addWidget(w);
        // The handlers are installed once every control exists and has its name; the key presses
        // of the tests act on the data through them.
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.resize(500, 400);
        form.show();
    }
    void TearDown() override
    {
        form.hide();
        modulo.reset();
    }

    // Builds a calculated-by-lookup text field: the value of the field named by clave is searched
    // in Id of lista and the row's Nombre is the result. With Familia = 7 it reads Id 7 and gives
    // "Herramientas".
    TField* Busqueda(const char* nombre, const char* clave, TDataSet* lista)
    {
        TField* f = CreateField(ftString, &form);
        f->SetFieldName(QString::fromLatin1(nombre));
        f->SetSize(20);
        f->SetFieldKind(fkLookup);
        f->LookupDataSet = lista;
        f->KeyFields = QString::fromLatin1(clave);
        f->LookupKeyFields = QStringLiteral("Id");
        f->LookupResultField = QStringLiteral("Nombre");
        f->SetDataSet(&articulos);
        return f;
    }
    // Focus is set first because the shortcut works on the active control; a key sent to an
    // unfocused control could empty another one's value.
    void CtrlI(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier);
    }
    // Selects the grid column bound to campo. If no column matches, the selection stays where it
    // was and the assertion reports it, but an ASSERT leaves only this helper, so the calling test
    // goes on.
    void Seleccionar(const QString& campo)
    {
        for (int i = 0; i < grid->Columns()->Count(); ++i)
            if (grid->Columns()->Items(i)->FieldName() == campo)
                grid->SetSelectedIndex(i);
        ASSERT_EQ(grid->SelectedField()->FieldName(), campo);
    }
    TField* Campo(const char* nombre) { return articulos.FieldByName(QString::fromLatin1(nombre)); }
};

} // namespace

// Controls without a field are emptied directly and the dataset must stay in browse state. The
// edit is reached by key press, the image by calling the module's method on it.
TEST_F(Controles, CtrlIEmptiesAPlainEditAndAnImage)
{
    edit->SetText("texto");
    CtrlI(edit);
    EXPECT_EQ(edit->Text(), "");

    QPixmap dibujo(8, 8);
    dibujo.fill(Qt::red);
    imagen->SetPicture(dibujo);
    TModuloDatos* dm = modulo.get();
    dm->InicializaCampoControl(imagen);
    EXPECT_TRUE(imagen->Picture().isNull());
    EXPECT_EQ(articulos.State(), dsBrowse); // no field behind them
}

// The three parts run on the same record without a Cancel between them: Precio leaves the dataset
// in browse, the first lookup puts it in edit, and the second works inside that same edit.
TEST_F(Controles, CtrlIInAGridEmptiesTheKeyOfALookupColumnOnly)
{
    grid->setFocus();
    // An ordinary column is left alone.
    Seleccionar("Precio");
    CtrlI(grid);
    EXPECT_EQ(articulos.State(), dsBrowse);
    EXPECT_DOUBLE_EQ(Campo("Precio")->AsFloat(), 12.5);

    // A lookup over a float key: the key becomes 0.
    Seleccionar("NombreFamilia");
    EXPECT_EQ(nombreFamilia->AsString(), "Herramientas");
    CtrlI(grid);
    EXPECT_EQ(articulos.State(), dsEdit);
    EXPECT_DOUBLE_EQ(Campo("Familia")->AsFloat(), 0);
    // A reading of 0 alone would not show that a value was stored, so null is ruled out apart.
    EXPECT_FALSE(Campo("Familia")->IsNull());
    EXPECT_EQ(nombreFamilia->AsString(), "");

    // A lookup over a text key: the key becomes an empty text.
    Seleccionar("NombreMarca");
    CtrlI(grid);
    EXPECT_EQ(Campo("Marca")->AsString(), "");
    EXPECT_EQ(nombreMarca->AsString(), "");
    EXPECT_DOUBLE_EQ(Campo("Precio")->AsFloat(), 12.5);
}

TEST_F(Controles, CtrlIOnDataAwareControlsEmptiesTheirFields)
{
    CtrlI(dbedit);
    EXPECT_EQ(articulos.State(), dsEdit);
    EXPECT_DOUBLE_EQ(Campo("Precio")->AsFloat(), 0);
    EXPECT_FALSE(Campo("Precio")->IsNull());
    // Drops the pending edit so that the combo part starts from the stored record, with Marca
    // still "AC".
    articulos.Cancel();

    // The list side (Id and Nombre of MARCAS) is wired before the data side (Marca of ARTICULOS),
    // so the combo already has its list when it receives the key "AC".
    combo->SetListSource(new TDataSource(&form));
    combo->ListSource()->SetDataSet(&marcas);
    combo->SetKeyField("Id");
    combo->SetListField("Nombre");
    combo->SetDataSource(&fuente);
    combo->SetDataField("Marca");
    EXPECT_EQ(combo->KeyValue().AsString(), "AC");
    CtrlI(combo);
    EXPECT_EQ(Campo("Marca")->AsString(), "");
    EXPECT_EQ(combo->KeyValue().AsString(), "");
}

TEST_F(Controles, EmptyValuesByFieldTypeAndARefusedEdit)
{
    // Integer 0, text empty; a read-only dataset ends quietly.
    TModuloDatos::InicializaValorCampo(Campo("Codigo"));
    EXPECT_EQ(Campo("Codigo")->AsInteger(), 0);
    EXPECT_FALSE(Campo("Codigo")->IsNull());
    TModuloDatos::InicializaValorCampo(Campo("Nombre"));
    EXPECT_EQ(Campo("Nombre")->AsString(), "");
    // Undoes both changes, since Codigo and Nombre were emptied in one edit; the last check needs
    // "Martillo" back.
    articulos.Cancel();
    // A null field is accepted and does nothing; the test passes this line simply by returning
    // from it.
    TModuloDatos::InicializaValorCampo(nullptr);

    // EAbort raised before the edit starts stands for a dataset that refuses changes. The method
    // must absorb it: an exception leaving it would fail the test, and the record has to stay in
    // browse with its old text.
    articulos.BeforeEdit = [](TDataSet*) { throw EAbort(); };
    TModuloDatos::InicializaValorCampo(Campo("Nombre"));
    EXPECT_EQ(articulos.State(), dsBrowse);
    EXPECT_EQ(Campo("Nombre")->AsString(), "Martillo");
}

namespace {

// A grid of three fields whose display widths are 5 (small integer), 13
// (float) and 21 (text of 20): Ctrl+G shares the width by those.
class Redimensionar : public ::testing::Test {
protected:
    TfGENEINIC marco;
    std::unique_ptr<TModuloDatos> modulo;
    TForm form{Application()};
    TDataSet ds;
    TDataSource fuente;
    TKVODBGrid* grid = nullptr;

    void SetUp() override
    {
        modulo = std::make_unique<TModuloDatos>(nullptr); // no database behind it
        // The recordset has no rows, so the expected widths can come only from the field
        // definitions and not from the data.
        ds.SetRecordset(std::make_shared<TRecordset>(std::vector<TColumnDef>{
            Col("Linea", ftSmallint), Col("Importe", ftFloat), Col("Concepto", ftString, 20)}));
        fuente.SetDataSet(&ds);
        ds.Open();
        auto* capa = new QVBoxLayout(&form);
        grid = new TKVODBGrid(&form, &form);
        grid->SetName("DBGrid1");
        grid->SetDataSource(&fuente);
        capa->addWidget(grid);
        marco.InstalarManejadoresEstandar(&form, TFaseManejadores::Formulario);
        form.resize(420, 200);
        form.show();
        // All columns start at 40, so a resize that did nothing is told apart from one that shared
        // out the width.
        for (int i = 0; i < 3; ++i)
            grid->Columns()->Items(i)->SetWidth(40);
    }
    void TearDown() override
    {
        form.hide();
        modulo.reset();
    }
    int Ancho(int i) const { return grid->Columns()->Items(i)->Width(); }
    int Total() const { return Ancho(0) + Ancho(1) + Ancho(2); }
};

// Rounds to the nearest integer and, in the default rounding mode, a half to the even neighbour:
// 2.5 gives 2 and 3.5 gives 4. The expected widths must round as the resize does or they would
// differ by one pixel.
int Banquero(double v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

// The weights add up to 5 + 13 + 21 = 39. With w = 390 the first two columns get 50 and 130, and
// the last takes what remains of 390 - 1 - 3 = 386, that is 206 and not its proportional 210.
TEST_F(Redimensionar, CtrlGSharesTheWidthByTheFieldsDisplayWidths)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_G, Qt::ControlModifier);
    // The indicator takes 12 of the client width; a line after each column.
    const int w = grid->viewport()->width() - 12;
    EXPECT_EQ(Ancho(0), Banquero(5.0 * w / 39));
    EXPECT_EQ(Ancho(1), Banquero(13.0 * w / 39));
    EXPECT_EQ(Total() + 3, w - 1);
    EXPECT_GT(Ancho(2), Ancho(1));

    // Without the indicator the whole width counts; from column 1 on, the
    // first column keeps its width and counts as it is.
    grid->SetOptions(grid->Options() & ~TDBGrid::dgIndicator);
    grid->Columns()->Items(0)->SetWidth(60);
    // ColumnaInicial is found behind another option of the list. The divisor is 60 + 13 + 21 = 94,
    // so with g = 470 column 1 gets 65; only the two resized columns have their line discounted,
    // and the last one takes the rest of g - 1 - 2.
    TModuloDatos::RedimensionarDBGrid(grid, "Otra,ColumnaInicial:1");
    const int g = grid->width();
    EXPECT_EQ(Ancho(0), 60);
    EXPECT_EQ(Ancho(1), Banquero(13.0 * g / (60 + 34)));
    EXPECT_EQ(Total() + 2, g - 1);
}

// One visible column whose name matches no field stops the whole resize, so even the valid column
// Linea keeps its 40.
TEST_F(Redimensionar, AColumnWithoutAFieldChangesNothing)
{
    grid->Columns()->Clear();
    for (const char* campo : {"Linea", "NoExiste"}) {
        TColumn* c = grid->Columns()->Add();
        c->SetFieldName(campo);
        c->SetWidth(40);
    }
    modulo->RedimensionarDBGrid(grid);
    EXPECT_EQ(Ancho(0), 40);
    EXPECT_EQ(grid->Columns()->Items(1)->Width(), 40);

    // Hidden columns are neither sized nor counted.
    grid->Columns()->Items(1)->SetVisible(false);
    modulo->RedimensionarDBGrid(grid);
    // The only visible column takes all the width: with a viewport of 400 it is 400 - 12 for the
    // indicator - 1 for its line - 1 = 386.
    EXPECT_EQ(Ancho(0), grid->viewport()->width() - 12 - 1 - 1);
    EXPECT_EQ(grid->Columns()->Items(1)->Width(), 40);
    // A null grid with null options must return without touching anything.
    TModuloDatos::RedimensionarDBGrid(nullptr, QString());
}
