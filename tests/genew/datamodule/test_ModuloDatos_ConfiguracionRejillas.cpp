// A user's column layout of a grid kept in FILTRO of the company database:
// saved after the user moved a column, applied to the rebuilt grid, carried
// across a rebuild in memory, and the value lists of combo boxes.
#include "RegistrosPrueba.h"
#include "RejillasPrueba.h"

#include "platform/db/DataSetFixture.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODBGrid.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TRecordset.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"

#include "genew/common/RutinasMensajes.h"

#include <QTimer>
#include <memory>

namespace {

// Log of every message shown, each as "Tipo|Texto". Tests clear it between phases so that an
// expectation sees only what the latest calls reported.
QStringList mensajes;
// Answer handed back to confirmations (type "C"). SetUp puts "SI" here, and a test that refuses
// must change it before the call that asks.
QString respuestaConfirmacion;

// Stands in for the message service, so a question is answered at once instead of waiting for a
// user. Types other than "C" get an empty answer.
void Anotar(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajes << Tipo + "|" + Texto;
    Respuesta = Tipo == "C" ? respuestaConfirmacion : QString();
}

// The form fPRUEBA with grid DBGrid1 over Codigo, Nombre, Precio, Notas,
// Familia; its design columns are made by the test.
struct FormPrueba {
    // Members are destroyed in reverse order: the form and its grid go first, then the source,
    // then the data set, so the grid never outlives what it points to.
    TDataSet datos;
    TDataSource fuente;
    std::unique_ptr<TForm> form;
    // Created with the form as owner and parent; nothing here deletes it, and it is valid only
    // while form lives.
    TKVODBGrid* grid = nullptr;

    FormPrueba()
    {
        datos.SetRecordset(std::make_shared<TRecordset>(std::vector<TColumnDef>{
            Col("Codigo", ftInteger), Col("Nombre", ftString, 20), Col("Precio", ftFloat),
            Col("Notas", ftString, 20), Col("Familia", ftString, 20)}));
        fuente.SetDataSet(&datos);
        datos.Open();
        form = std::make_unique<TForm>(nullptr);
        // The form and grid names together make the key of the stored row, "fPRUEBA.DBGrid1", so
        // renaming either one breaks the lookups in the tests.
        form->SetName("fPRUEBA");
        grid = new TKVODBGrid(form.get(), form.get());
        grid->SetName("DBGrid1");
        grid->SetDataSource(&fuente);
    }
    // Without titulo the caption is not touched. The text is read as UTF-8 because captions such
    // as "Código" carry accents.
    TColumn* Agregar(const char* campo, int ancho, const char* titulo = nullptr, bool visible = true)
    {
        TColumn* c = grid->Columns()->Add();
        c->SetFieldName(campo);
        c->SetWidth(ancho);
        if (titulo)
            c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetVisible(visible);
        return c;
    }
    // One entry per column in grid order, as field:width:caption:V, or H at the end for a hidden
    // column.
    QStringList Columnas() const { return ColumnasRejilla(grid); }
};

class ConfiguracionRejillas : public EntornoModulo {
protected:
    QString ocultosAnterior;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        // This list is global and outlives the test, so its value is kept here and put back in
        // TearDown.
        ocultosAnterior = ListaCamposNoVisiblesUsuario;
        Ejecutable(QStringLiteral("/opt/quorix/bin/ZAVUVO"));
        ServicioMensaje = &Anotar;
        ASSERT_TRUE(marco->CreacionTablaSQLOk("FILTRO", "?EMPRESA1", ""));
        modulo.reset(new TModuloDatos(Application()));
        // Cleared after the module is built, so that nothing reported during construction counts
        // in a test.
        mensajes.clear();
        respuestaConfirmacion = "SI";
    }
    void TearDown() override
    {
        // The module goes before the base class takes down the environment it was built on.
        modulo.reset();
        ListaCamposNoVisiblesUsuario = ocultosAnterior;
        EntornoModulo::TearDown();
    }
    // Gives the stored layout text of a grid, read directly from the table rather than through the
    // code under test. It is empty when there is no row.
    QString Guardado(const QString& clave) const
    {
        return TModuloDatos::EjecutarSentenciaSQL(
            "SELECT Filtro FROM FILTRO WHERE NombreTabla = '" + clave + "' AND Descripcion = ''", "Database", "");
    }
    // The design layout shared by the tests. It covers what a stored row does not hold: a hidden
    // column (Notas) and a pick list (on Nombre).
    static void Diseno(FormPrueba& f)
    {
        f.Agregar("Codigo", 60, "Código");
        f.Agregar("Nombre", 120, "Nombre...");
        f.Agregar("Precio", 70, "Precio");
        f.Agregar("Notas", 80, "Notas", false);
        f.grid->Columns()->Items(1)->PickList() = QStringList{"Uno", "Dos"};
    }
};

} // namespace

TEST_F(ConfiguracionRejillas, AMovedLayoutIsSavedAndRebuildsTheGridWithDesignSettings)
{
    {
        // The inner block destroys this form before the next one is made, so the layout seen later
        // can come only from the saved row.
        FormPrueba f;
        Diseno(f);
        modulo->AplicarConfiguracionGrid("fPRUEBA", f.grid); // nothing saved: the design stays
        EXPECT_EQ(f.Columnas(), QStringList({"Codigo:60:Código:V", "Nombre:120:Nombre...:V", "Precio:70:Precio:V",
                                             "Notas:80:Notas:H"}));
        // Nothing moved: no question, nothing written.
        modulo->GuardarConfiguracionGrid("fPRUEBA", f.grid);
        EXPECT_TRUE(mensajes.isEmpty());
        EXPECT_EQ(Guardado("fPRUEBA.DBGrid1"), "");

        // The columns are now Precio, Codigo, Nombre, Notas. The next two moves undo and repeat
        // this one, so the list must still hold a single entry and Items(2) below is Nombre.
        f.grid->ColumnMoved(2, 0); // the user drags Precio to the front
        EXPECT_EQ(modulo->ListaRejillasCambiadas->Lines(), QStringList({"fPRUEBA.DBGrid1"}));
        f.grid->ColumnMoved(0, 2);
        f.grid->ColumnMoved(2, 0);
        EXPECT_EQ(modulo->ListaRejillasCambiadas->Count(), 1);
        f.grid->Columns()->Items(2)->SetWidth(200);
        // Separators in a caption cannot break the stored entries.
        f.grid->Columns()->Items(1)->Title().SetCaption("Cód, interno|ref");
        QFont fuente("DejaVu Sans", 9);
        fuente.setBold(true);
        f.grid->setFont(fuente);
        modulo->GuardarConfiguracionGrid("fPRUEBA", f.grid);
    }
    EXPECT_EQ(mensajes, QStringList({"C|La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?"}));
    EXPECT_EQ(modulo->ListaRejillasCambiadas->Count(), 0);
    // The row holds two lines separated by CR LF, first Font= and then Campos=.
    const QStringList guardado = Guardado("fPRUEBA.DBGrid1").split("\r\n");
    ASSERT_EQ(guardado.size(), 2);
    EXPECT_TRUE(guardado[0].startsWith("Font=DejaVu Sans|9|")) << guardado[0].toStdString();
    EXPECT_TRUE(guardado[0].endsWith("|fsBold")) << guardado[0].toStdString();
    // Each entry is field,width,caption and ends in a bar, so a comma in a caption is stored as a
    // semicolon and a bar as a slash. Notas is stored with nothing to say that it is hidden.
    EXPECT_EQ(guardado[1], "Campos=Precio,70,Precio|Codigo,60,Cód; interno/ref|Nombre,200,Nombre...|Notas,80,Notas|");

    // The form opens again with its design columns and one more field.
    mensajes.clear();
    FormPrueba f;
    Diseno(f);
    f.Agregar("Familia", 90, "Familia");
    modulo->AplicarConfiguracionGrid("fPRUEBA", f.grid);
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    // Order, width and caption come from the row, visibility from the design: Notas stays hidden.
    // Familia is not in the row, so it goes last with its design settings.
    EXPECT_EQ(f.Columnas(), QStringList({"Precio:70:Precio:V", "Codigo:60:Cód; interno/ref:V", "Nombre:200:Nombre...:V",
                                         "Notas:80:Notas:H", "Familia:90:Familia:V"}));
    // Diseno sets no button style; the ellipsis is expected on the column whose caption ends in
    // three dots, and Precio keeps the automatic one.
    EXPECT_EQ(f.grid->Columns()->Items(2)->ButtonStyle(), cbsEllipsis);
    EXPECT_EQ(f.grid->Columns()->Items(0)->ButtonStyle(), cbsAuto);
    EXPECT_EQ(f.grid->Columns()->Items(2)->PickList(), QStringList({"Uno", "Dos"}));
    // The font line is carried, never applied.
    EXPECT_FALSE(f.grid->font().bold());
    // The handler is armed on the rebuilt grid.
    f.grid->ColumnMoved(4, 0);
    EXPECT_EQ(modulo->ListaRejillasCambiadas->Lines(), QStringList({"fPRUEBA.DBGrid1"}));

    // Restoring the design: the row goes, the design returns next time.
    modulo->EliminarConfiguracionGrid("fPRUEBA", f.grid);
    EXPECT_EQ(mensajes.last(),
              "I|La Configuración de la Rejilla estará disponible la próxima vez que ejecute la consulta");
    EXPECT_EQ(Guardado("fPRUEBA.DBGrid1"), "");
    // A fresh form is needed to see the design again, since deleting the row takes effect the next
    // time a grid is configured.
    FormPrueba g;
    Diseno(g);
    modulo->AplicarConfiguracionGrid("fPRUEBA", g.grid);
    EXPECT_EQ(g.Columnas()[0], "Codigo:60:Código:V");
}

TEST_F(ConfiguracionRejillas, AStoredFieldTheFormLostIsWarnedOnceAndABadWidthGivesFifty)
{
    // The row is written by hand to hold what a normal save would not: a field the form lacks, a
    // width that is no number, and an empty entry before Precio.
    Ejecutar("EMPRESA1", "INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro) VALUES ('fPRUEBA.DBGrid1', '', "
                         "'Font=Arial|-40|clRed|fsItalic' || char(13) || char(10) || "
                         "'Campos=Antiguo,40,Antiguo|Nombre,ancho,Nombre|Codigo,66,Cod||Precio,10,Tras el vacío|')");
    FormPrueba f;
    Diseno(f);
    const QFont antes = f.grid->font();
    modulo->AplicarConfiguracionGrid("fPRUEBA", f.grid);
    EXPECT_EQ(mensajes, QStringList({"A|El nombre del campo Antiguo ha cambiado, se recomienda Restaurar la "
                                     "Configuración Original de la Rejilla"}));
    // Entries after the first empty one are not read: Precio comes back from the design.
    EXPECT_EQ(f.Columnas(), QStringList({"Nombre:50:Nombre:V", "Codigo:66:Cod:V", "Precio:70:Precio:V",
                                         "Notas:80:Notas:H"}));
    EXPECT_EQ(f.grid->font(), antes);
}

TEST_F(ConfiguracionRejillas, RefusingTheQuestionKeepsTheRowAndAClosedFiltroAbortsSilently)
{
    FormPrueba f;
    Diseno(f);
    // Needed even with no row stored: this call arms the handler that records the moves.
    modulo->AplicarConfiguracionGrid("fPRUEBA", f.grid);
    f.grid->ColumnMoved(0, 1);
    respuestaConfirmacion = "NO";
    modulo->GuardarConfiguracionGrid("fPRUEBA", f.grid);
    EXPECT_EQ(Guardado("fPRUEBA.DBGrid1"), "");
    EXPECT_EQ(modulo->ListaRejillasCambiadas->Count(), 0); // asked once; the change is forgotten

    // FILTRO on a company database that cannot be reached.
    f.grid->ColumnMoved(0, 1);
    // The refusal emptied the list, so the move just made is what brings the question back;
    // answering yes takes the save as far as opening FILTRO.
    respuestaConfirmacion = "SI";
    mensajes.clear();
    empresa->Close();
    Ejecutar("EMPRESA1", "DROP TABLE FILTRO");
    empresa->SetDatabaseName("NOEXISTE");
    // EAbort ends the operation without an error dialog. The wait flag must be down afterwards, or
    // the next column move would wait for it.
    EXPECT_THROW(modulo->GuardarConfiguracionGrid("fPRUEBA", f.grid), EAbort);
    EXPECT_FALSE(modulo->HayQueEsperarALaListaRejillasCambiadas);
    EXPECT_THROW(modulo->EliminarConfiguracionGrid("fPRUEBA", f.grid), EAbort);
    const QStringList antes = f.Columnas();
    mensajes.clear();
    modulo->AplicarConfiguracionGrid("fPRUEBA", f.grid);
    // Unlike saving and deleting, applying does not throw: it warns and leaves the columns as they
    // were.
    EXPECT_TRUE(mensajes.contains("A|¡Imposible restablecer la configuración de la rejilla!"))
        << mensajes.join('\n').toStdString();
    EXPECT_EQ(f.Columnas(), antes);
}

TEST_F(ConfiguracionRejillas, TheChangedListWaitsForItsHolderAndIsReleasedOnAnError)
{
    FormPrueba f;
    Diseno(f);
    modulo->AplicarConfiguracionGrid("fPRUEBA", f.grid);
    // Another use holds the list for a moment.
    modulo->HayQueEsperarALaListaRejillasCambiadas = true;
    TModuloDatos* m = modulo.get();
    // The timer fires only if the wait inside ColumnMoved processes events; a wait that blocked
    // the thread would never see the flag drop.
    QTimer::singleShot(30, [m] { m->HayQueEsperarALaListaRejillasCambiadas = false; });
    // A known starting cursor, so that the check after the move shows it was restored.
    Screen()->SetCursor(crDefault);
    f.grid->ColumnMoved(0, 1);
    EXPECT_EQ(modulo->ListaRejillasCambiadas->Lines(), QStringList({"fPRUEBA.DBGrid1"}));
    EXPECT_FALSE(modulo->HayQueEsperarALaListaRejillasCambiadas);
    EXPECT_EQ(Screen()->Cursor(), crDefault);

    // A failure while the list is being changed still lets it go.
    modulo->ListaRejillasCambiadas->Clear();
    // Makes the list throw at the moment the move is recorded, while the flag is held.
    modulo->ListaRejillasCambiadas->OnChange = [] { throw Exception("lista"); };
    EXPECT_THROW(f.grid->ColumnMoved(0, 1), Exception);
    EXPECT_FALSE(modulo->HayQueEsperarALaListaRejillasCambiadas);
    EXPECT_EQ(Screen()->Cursor(), crDefault);
    // Removed before the list is changed again, since the hook would throw there too.
    modulo->ListaRejillasCambiadas->OnChange = nullptr;

    // Only the suite's grids are recorded.
    modulo->ListaRejillasCambiadas->Clear();
    TForm otro;
    modulo->GuardarRejillaCambiada(&otro, 0, 1);
    EXPECT_EQ(modulo->ListaRejillasCambiadas->Count(), 0);
}

TEST_F(ConfiguracionRejillas, ComboListsRepeatNoFixedValue)
{
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.COLORES (Codigo INT, Nombre VARCHAR(20), HoraAlta DATETIME)");
    Ejecutar("EMPRESA1", "INSERT INTO COLORES VALUES (1, 'Rojo', '2025-01-01 08:30:00'), (2, 'Azul', "
                         "'2025-01-01 09:00:00'), (3, 'Rojo', '2025-01-01 08:30:00')");
    // Table values come first, sorted and without repeats, then the fixed ones. Verde is added,
    // Rojo is already there, and the empty item ends the reading, so Negro is left out. The last
    // value also gets a separator.
    EXPECT_EQ(modulo->ListaParaComboBox("COLORES", "Nombre", "Verde;Rojo;;Negro", "", ""), "Azul\r\nRojo\r\nVerde\r\n");
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
    // Codigo > 1 leaves rows 2 and 3, and only the first field named, Nombre, supplies values.
    EXPECT_EQ(modulo->ListaParaComboBox("COLORES", "Nombre;Codigo", "", "Codigo > 1", "Separador=,"), "Azul,Rojo,");
    // Only the time part is listed, so rows 1 and 3 give a single 08:30:00.
    EXPECT_EQ(modulo->ListaParaComboBox("COLORES", "HoraAlta", "", "", ""), "08:30:00\r\n09:00:00\r\n");
    // A failing query leaves the fixed values; a name that is not one runs nothing.
    mensajes.clear();
    EXPECT_EQ(modulo->ListaParaComboBox("NOHAY", "Nombre", "Verde", "", ""), "Verde\r\n");
    EXPECT_EQ(modulo->ListaParaComboBox("COLORES; DROP TABLE COLORES", "Nombre", "", "", ""), "");
    // Also shows that COLORES still exists after the previous call.
    EXPECT_EQ(modulo->ListaParaComboBox("COLORES", "Nombre", "", "", "Separador=;"), "Azul;Rojo;");
}
