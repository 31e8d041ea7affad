// The standard dataset handlers on a form of the company database: the
// print-control guard and the associated rows on a delete, the close query
// with pending edits, and the filter by the value of a grid cell.
#include "test_GENEINIC_Estructura.h"

#include "genew/datamodule/GENEMENS.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENESELE.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TLabel.h"

#include <QListWidget>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// Fixture for the dataset handlers: each test gets a fresh form owning one open table on ARTIC,
// with three known rows in EMPRESA1 and the standard table handlers already installed. Tests act
// through the table or through marco and then read the database back with Filas, so they check
// what was really stored and not only what the dataset shows.
class ManejadoresDatos : public EntornoEstructura {
protected:
    // Answers are queued here before the call that opens a dialog, and are used in the order they
    // were added. Shown() counts over the whole test, so later checks include the earlier dialogs.
    TScriptedModalDialogs dialogos;
    std::unique_ptr<TForm> form;
    // Owned by the form, so it is never deleted here and must not be used once the form is reset.
    TKVOTable* tabla = nullptr;
    QString nivelAnterior;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        // This level is global, so the value found is kept here and put back in TearDown;
        // otherwise it would leak into other tests.
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        TModuloDatos::ParamGeneralesControlImpresionGeneral.clear();
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.ARTIC (Codigo INT NOT NULL, Nombre VARCHAR(30) NULL, Precio FLOAT NULL, "
                             "Unidades INT NULL, CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))");
        // The rows are picked for the filter tests: one name holds a quote, and the prices lie
        // around 10 so that a band of 0.1 on each side keeps 9.95 and 10.05 but leaves out 10.2.
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (1, 'O''Neil', 9.95, 1)");
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (2, 'Smith', 10.05, 2)");
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (3, 'Jones', 10.2, 3)");
        form = std::make_unique<TForm>(Application());
        form->SetName("fARTIC");
        form->SetCaption("Artículos");
        tabla = new TKVOTable(form.get());
        tabla->SetName("Table1");
        tabla->SetTableName("ARTIC");
        tabla->SetDatabaseName("EMPRESA1");
        // Runs once the table belongs to the form and has its names, but before Open, so the
        // handlers are in place from the first use of the data.
        marco->InstalarManejadoresEstandar(form.get(), TFaseManejadores::Tablas);
        tabla->Open();
    }
    void TearDown() override
    {
        // The form goes first, and its table with it, while the globals and the base environment
        // they work with are still there.
        form.reset();
        TModuloDatos::ParamGeneralesControlImpresionGeneral.clear();
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }

    // Only queues the click; nothing is pressed until a dialog opens. The name is held as a bare
    // pointer until then, so pass a string literal. It must match a button of that dialog, because
    // the result of findChild is used unchecked.
    void Pulsar(const char* boton)
    {
        dialogos.Add([boton](TForm& f) { f.findChild<TButton*>(boton)->click(); });
    }
    // Queues a typed answer for the next question box. The cast is to a reference, so it throws if
    // some other form opens in its place, which exposes a script that is out of step.
    void Escribir(const QString& texto)
    {
        dialogos.Add([texto](TForm& f) {
            auto& caja = dynamic_cast<TfGENEMENS&>(f);
            caja.EditRespuesta->setText(texto);
            caja.findChild<TButton*>("pbAceptar")->click();
        });
    }

    // Builds the tables that can hold rows tied to an ARTIC record and gives articles 1 and 2 one
    // row in each of seven. Article 3 gets none. The key columns have different names from table
    // to table, so the delete handler has to know each layout.
    void TablasAsociadas()
    {
        for (const char* t : {"RESPDOC", "DOCUTRON", "BLOBTAB", "GRANTAB"})
            Ejecutar("EMPRESA1", QString("CREATE TABLE dbo.%1 (NombreTabla VARCHAR(20), ClaveTabla VARCHAR(60))").arg(t));
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.CONTACTO (NombreTabla VARCHAR(20), CodigoTabla VARCHAR(60))");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.RELACION (NombreTablaA VARCHAR(20), ClaveTablaA VARCHAR(60), "
                             "NombreTablaB VARCHAR(20), ClaveTablaB VARCHAR(60))");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.EXTRADATA (FKeyNombreTabla VARCHAR(20), FKeyClaveRegistro VARCHAR(60))");
        for (const char* clave : {"1", "2"}) {
            const QString k = clave;
            // Here the key ends in a bar, as in "2|", while the tables filled below hold plain
            // "2"; a delete has to match both forms.
            Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '" + k + "|')");
            for (const char* t : {"DOCUTRON", "BLOBTAB", "GRANTAB", "CONTACTO", "EXTRADATA"})
                Ejecutar("EMPRESA1", QString("INSERT INTO %1 VALUES ('ARTIC', '%2')").arg(t, k));
            // ARTIC stands on the B side of the relation, with a row of CLIENTE on the A side, so
            // the match must be made on the B columns.
            Ejecutar("EMPRESA1", "INSERT INTO RELACION VALUES ('CLIENTE', '7', 'ARTIC', '" + k + "')");
        }
        // another table's rows under the same key stay
        Ejecutar("EMPRESA1", "INSERT INTO DOCUTRON VALUES ('CLIENTE', '2')");
        // Both print-control tables start empty, which means no article counts as printed until a
        // test adds rows.
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.CTRLIMPR (NombreTabla VARCHAR(20), ClaveRegistro VARCHAR(60), "
                             "CodigoImpreso VARCHAR(10), Fecha DATETIME, Hora DATETIME, Id INT)");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.IMPRESO (Codigo VARCHAR(10), ControlImpresion VARCHAR(40), "
                             "TablaControlImpresion VARCHAR(20))");
    }
    // Adds up the rows tied to one article: four tables matched by name and key, with or without
    // the bar, plus one each from CONTACTO, RELACION and EXTRADATA, so an untouched article gives
    // 4 + 3 = 7. Those last three are matched by key alone, which is enough because their sample
    // rows all belong to ARTIC.
    int Asociadas(const QString& clave) const
    {
        int n = 0;
        for (const char* t : {"RESPDOC", "DOCUTRON", "BLOBTAB", "GRANTAB"})
            n += Filas("EMPRESA1", QString("SELECT * FROM %1 WHERE NombreTabla = 'ARTIC' AND ClaveTabla IN ('%2', '%2|')")
                                       .arg(t, clave))
                     .size();
        n += Filas("EMPRESA1", "SELECT * FROM CONTACTO WHERE CodigoTabla = '" + clave + "'").size();
        n += Filas("EMPRESA1", "SELECT * FROM RELACION WHERE ClaveTablaB = '" + clave + "'").size();
        n += Filas("EMPRESA1", "SELECT * FROM EXTRADATA WHERE FKeyClaveRegistro = '" + clave + "'").size();
        return n;
    }
    // Walks from the first row and stops on the match, so a true result also leaves the cursor
    // there for the Delete or Edit that follows. On false the table is left at its end.
    bool Localizar(int codigo)
    {
        for (tabla->First(); !tabla->Eof(); tabla->Next())
            if (tabla->FieldByName("Codigo")->AsInteger() == codigo)
                return true;
        return false;
    }
};

TEST_F(ManejadoresDatos, DeletingARecordTakesOnlyItsAssociatedRows)
{
    TablasAsociadas();
    // Checked beforehand so that the zero after the delete means rows were removed, not that they
    // were never there.
    ASSERT_EQ(Asociadas("2"), 7);
    ASSERT_TRUE(Localizar(2));
    tabla->Delete();
    EXPECT_EQ(Asociadas("2"), 0);
    EXPECT_EQ(Asociadas("1"), 7);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT * FROM DOCUTRON WHERE NombreTabla = 'CLIENTE'").size(), 1);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM ARTIC"), QStringList({"1", "3"}));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(ManejadoresDatos, APrintedDocumentIsGuardedByItsLayoutsControl)
{
    TablasAsociadas();
    TModuloDatos::ParamGeneralesControlImpresionGeneral = "Por Impreso (Bloqueo)";
    // "Por Defecto" defers to the general setting, whose "Por Impreso (Bloqueo)" carries the
    // fallback in brackets; that is how the effective control comes out as "Bloqueo".
    Ejecutar("EMPRESA1", "INSERT INTO IMPRESO VALUES ('FAC', 'Por Defecto', 'ARTIC')");
    Ejecutar("EMPRESA1", "INSERT INTO CTRLIMPR VALUES ('ARTIC', '1', 'FAC', '01/02/2026', '12/30/1899 10:00:00', 1)");
    EXPECT_EQ(marco->GetControlImpresionEfectivo("ARTIC"), "Bloqueo");
    ASSERT_TRUE(Localizar(1));
    // The block stops the whole operation: the seven associated rows and the article itself must
    // still be there afterwards, so nothing may be lost before the guard has its say.
    EXPECT_THROW(tabla->Delete(), EAbort);
    EXPECT_TRUE(Mensajes().contains("¡El documento actual no puede ser eliminado porque ha sido impreso previamente!"))
        << ListaMensajes.toStdString();
    EXPECT_EQ(Asociadas("1"), 7);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM ARTIC").size(), 3);

    // a layout that only warns asks; "NO" keeps the record
    Ejecutar("EMPRESA1", "UPDATE IMPRESO SET ControlImpresion = 'Advertencia solo para Eliminar'");
    // Clears whatever the aborted delete left pending before the cursor is moved again.
    tabla->Cancel();
    ASSERT_TRUE(Localizar(1));
    Pulsar("pbNO");
    EXPECT_THROW(tabla->Delete(), EAbort);
    // One dialog in total, so the earlier block only left a message and asked nothing.
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM ARTIC").size(), 3);
    // No new search is needed: the refused delete leaves the cursor on article 1, and the second
    // attempt removes that same record.
    Pulsar("pbSI");
    tabla->Delete();
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM ARTIC"), QStringList({"2", "3"}));
    EXPECT_EQ(Asociadas("1"), 0);

    // a document never printed goes without a question
    ASSERT_TRUE(Localizar(3));
    // Article 3 has no row in CTRLIMPR. No answer is queued for it, and the dialog count must stay
    // at 2.
    tabla->Delete();
    EXPECT_EQ(dialogos.Shown(), 2);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Codigo FROM ARTIC"), QStringList({"2"}));
}

TEST_F(ManejadoresDatos, PostingFillsNullNumbersAndTexts)
{
    // Reset to zero so that any value set while posting shows up as greater.
    UltimaActividad = 0;
    tabla->Append();
    // Only the key is given. The name and the units stay null until the post turns them into an
    // empty text and 0, which Filas returns joined by a bar as "|0".
    tabla->FieldByName("Codigo")->SetAsInteger(4);
    tabla->Post();
    EXPECT_GT(UltimaActividad, 0); // posting counts as activity
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Nombre, Unidades FROM ARTIC WHERE Codigo = 4"), QStringList({"|0"}));
}

TEST_F(ManejadoresDatos, TheCloseQuerySavesOrCancelsPendingEdits)
{
    // A second table over the same data on the same form, so that the close query has more than
    // one pending dataset to find and can treat each differently.
    auto* otra = new TKVOTable(form.get());
    otra->SetName("Table2");
    otra->SetTableName("ARTIC");
    otra->SetDatabaseName("EMPRESA1");
    otra->Open();
    bool cerrar = true;
    // nothing pending: no question
    marco->FormCloseQueryStandard(form.get(), cerrar);
    EXPECT_EQ(dialogos.Shown(), 0);

    // "NO": the record with its first field is saved, the one without it dropped
    ASSERT_TRUE(Localizar(1));
    tabla->Edit();
    tabla->FieldByName("Nombre")->SetAsString("Guardado");
    // This new row never gets its Codigo, the first field and the primary key, so it could not be
    // stored.
    otra->Append();
    otra->FieldByName("Nombre")->SetAsString("Sin código");
    // The question is whether to cancel the saving, so the answers read backwards: "NO" saves and
    // "SI" discards. The text takes the form's caption and adds ", " after each pending table,
    // also after the last one.
    dialogos.Add([](TForm& f) {
        EXPECT_EQ(dynamic_cast<TfGENEMENS&>(f).TextoMensaje->Caption(),
                  "Hay registros de Artículos (Table1, Table2, )  cuya grabación no ha sido confirmada. ¿Desea "
                  "cancelar la grabación?");
        f.findChild<TButton*>("pbNO")->click();
    });
    marco->FormCloseQueryStandard(form.get(), cerrar);
    EXPECT_TRUE(cerrar);
    EXPECT_EQ(tabla->State(), dsBrowse);
    EXPECT_EQ(otra->State(), dsBrowse);
    // Three rows and no "Sin código" show that the keyless record was dropped, while the edit of
    // article 1 reached the database.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Nombre FROM ARTIC ORDER BY Codigo"), QStringList({"Guardado", "Smith", "Jones"}));

    // "SI": everything pending is cancelled
    tabla->Edit();
    tabla->FieldByName("Nombre")->SetAsString("Descartado");
    Pulsar("pbSI");
    marco->FormCloseQueryStandard(form.get(), cerrar);
    EXPECT_EQ(tabla->State(), dsBrowse);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT Nombre FROM ARTIC WHERE Codigo = 1"), QStringList({"Guardado"}));
}

TEST_F(ManejadoresDatos, FilterByValueNarrowsTheGridsTable)
{
    auto* fuente = new TDataSource(form.get());
    fuente->SetDataSet(tabla);
    auto* rejilla = new TKVODBGrid(form.get(), form.get());
    rejilla->SetDataSource(fuente);
    // The two menu items differ only in their names, and the handler tells by the name of the item
    // it receives whether to compare for equality or for containing.
    auto* igual = new TMenuItem(form.get());
    igual->SetName("FiltrarRegistrosporValorIgualA");
    auto* contiene = new TMenuItem(form.get());
    contiene->SetName("FiltrarRegistrosporContieneA");

    Escribir("10");
    ASSERT_TRUE(marco->FiltrarRegistrosporValorClick(igual, rejilla, "Campo=Precio"));
    // A decimal column is not compared exactly: the 10 typed becomes a band from 10 - 0.1 = 9.9 to
    // 10 + 0.1 = 10.1, which keeps 9.95 and 10.05 and drops 10.2.
    EXPECT_EQ(tabla->FiltroUsuario(), "(Precio >= 9.9) AND (Precio <= 10.1)");
    EXPECT_TRUE(tabla->Filtered());
    EXPECT_EQ(tabla->RecordCount(), 2);

    Escribir("O'Neil");
    ASSERT_TRUE(marco->FiltrarRegistrosporValorClick(igual, rejilla, "Campo=Nombre"));
    // A further filter is joined to the earlier one with AND, and the quote in the value is
    // doubled so that it does not end the literal.
    EXPECT_EQ(tabla->FiltroUsuario(), "(Precio >= 9.9) AND (Precio <= 10.1) AND (Nombre = 'O''Neil')");
    EXPECT_EQ(tabla->RecordCount(), 1);
    EXPECT_EQ(tabla->FieldByName("Codigo")->AsInteger(), 1);

    // "contains" on a number asks nothing; an empty answer filters nothing
    EXPECT_FALSE(marco->FiltrarRegistrosporValorClick(contiene, rejilla, "Campo=Precio"));
    Escribir("");
    EXPECT_FALSE(marco->FiltrarRegistrosporValorClick(contiene, rejilla, "Campo=Nombre"));
    // Three dialogs: the "10", the "O'Neil" and the empty answer. The numeric "contains" was
    // turned down before any box opened.
    EXPECT_EQ(dialogos.Shown(), 3);
    EXPECT_EQ(tabla->RecordCount(), 1);
}

TEST_F(ManejadoresDatos, AWholeRowGridAsksWhichColumnToFilter)
{
    RegisterClass<TfGENESELE>();
    auto* fuente = new TDataSource(form.get());
    fuente->SetDataSet(tabla);
    auto* rejilla = new TKVODBGrid(form.get(), form.get());
    rejilla->SetDataSource(fuente);
    // With whole rows selected no single cell points to a column, and the empty third argument
    // names none either, so the handler has to ask.
    rejilla->SetOptions(rejilla->Options() | TDBGrid::dgRowSelect);
    auto* igual = new TMenuItem(form.get());
    igual->SetName("FiltrarRegistrosporValorIgualA");

    // The column chooser lists the grid's fields; "Nombre" is chosen, then its value typed.
    QStringList ofrecidas;
    // Runs while the chooser is open and fills ofrecidas by reference, so the list must outlive
    // the handler call. If "Nombre" were not offered, indexOf would give -1 and no row would be
    // selected.
    dialogos.Add([&ofrecidas](TForm& f) {
        auto* lista = f.findChild<QListWidget*>("ListBox1");
        for (int i = 0; i < lista->count(); ++i)
            ofrecidas << lista->item(i)->text();
        lista->setCurrentRow(int(ofrecidas.indexOf("Nombre")));
        f.findChild<TButton*>("pbAceptar")->click();
    });
    // Queued second because the value is asked for after the column.
    Escribir("O'Neil");
    ASSERT_TRUE(marco->FiltrarRegistrosporValorClick(igual, rejilla, ""));
    EXPECT_TRUE(ofrecidas.contains("Nombre") && ofrecidas.contains("Precio")) << ofrecidas.join(",").toStdString();
    EXPECT_EQ(tabla->FiltroUsuario(), "(Nombre = 'O''Neil')");

    // No column chosen: nothing is asked or filtered.
    dialogos.Add([](TForm& f) { f.findChild<TButton*>("pbCancelar")->click(); });
    EXPECT_FALSE(marco->FiltrarRegistrosporValorClick(igual, rejilla, ""));
    // Nothing left pending shows that the chooser did open and used up the cancel; the filter from
    // the first round stays as it was.
    EXPECT_EQ(dialogos.Pending(), 0);
    EXPECT_EQ(tabla->FiltroUsuario(), "(Nombre = 'O''Neil')");
}

} // namespace

namespace {

TEST_F(ManejadoresDatos, FloatsShowWithTheirFormatOrTheAmountFormat)
{
    const QString formatoAnterior = FormatoImporte;
    FormatoImporte = "#,##0.00";
    auto* precio = dynamic_cast<TFloatField*>(tabla->FieldByName("Precio"));
    ASSERT_NE(precio, nullptr);
    // A field takes new values only while its record is being edited; the Cancel at the end throws
    // them away, so the table's data does not change.
    tabla->Edit();
    QString texto;
    precio->SetAsFloat(1234.5);
    TfGENEINIC::OnGetTextFloat(precio, texto, true);
    // The field has no format of its own yet, so the global one applies. The comma and the point
    // in the pattern only mark the thousands and decimal places; the output uses the Spanish
    // separators, giving "1.234,50".
    EXPECT_EQ(texto, "1.234,50");
    precio->SetDisplayFormat("0.00");
    precio->SetAsFloat(3.14159);
    TfGENEINIC::OnGetTextFloat(precio, texto, false);
    EXPECT_EQ(texto, "3,14");
    // A value that is not a number is shown as zero in the field's format.
    precio->SetAsFloat(std::nan(""));
    TfGENEINIC::OnGetTextFloat(precio, texto, true);
    EXPECT_EQ(texto, "0,00");
    tabla->Cancel();
    FormatoImporte = formatoAnterior;
}

} // namespace

namespace {

// Ctrl+Q from a grid column that references nothing: told, and the form stays.
TEST_F(ManejadoresDatos, CtrlQWithoutARelatedFormLeavesTheFormOpen)
{
    // The list of foreign references is global: it is copied, emptied so that no column leads to
    // another form, and put back at the end.
    const TStringList anterior = ListaReferenciasForaneas;
    ListaReferenciasForaneas.Clear();
    auto* fuente = new TDataSource(form.get());
    fuente->SetDataSet(tabla);
    auto* rejilla = new TKVODBGrid(form.get(), form.get());
    rejilla->SetName("DBGrid1");
    rejilla->SetDataSource(fuente);
    // SetUp installed only the table phase. The form phase is added once the grid is on the form,
    // so that the grid is there to receive its handlers.
    marco->InstalarManejadoresEstandar(form.get(), TFaseManejadores::Formulario);
    form->show();
    rejilla->setFocus();
    // Makes sure a column is selected, so the message that follows comes from the missing
    // reference and not from the lack of a field.
    ASSERT_NE(rejilla->SelectedField(), nullptr);
    QTest::keyClick(rejilla, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(Mensajes(), QStringList({"No hay acceso al registro solicitado desde este contexto"}));
    EXPECT_TRUE(form->isVisible());
    ListaReferenciasForaneas = anterior;
}

} // namespace
