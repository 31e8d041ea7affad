// The record viewers of the frame on a company database: the field viewer,
// the user-field editor, the access history and the generic record editor.
#include "test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/frame/GENEINIC_Visores.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEMLIS.h"
#include "genew/tools/GENEVLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TStringGrid.h"

#include <QMetaObject>
#include <memory>

namespace {

// What a shown viewer held.
struct VistaVisor {
    QString caption, memos;
    QStringList filas; // "name|value" from row 1
    QStringList conexiones;
    // botones tells whether the panel with the buttons was visible; editable turns true as soon as
    // one value cell can be edited.
    bool botones = false, editable = false;
};

// Copies everything into plain values because the viewer exists only while its modal call runs,
// and tests check the copy afterwards. The cast to a reference throws if another kind of form was
// shown.
VistaVisor Leer(TForm& f)
{
    auto& v = dynamic_cast<TfGENEVLIS&>(f);
    VistaVisor vista;
    vista.caption = f.Caption();
    vista.memos = v.ListaCamposMemo;
    vista.conexiones = v.ListaTablasConexion.Lines();
    vista.botones = v.Panel1->isVisible();
    // Row 0 is the title row. Column 0 holds the field name and column 1 its value, giving entries
    // such as "Codigo|1".
    for (int fila = 1; fila < v.StringGrid->RowCount(); ++fila) {
        vista.filas << v.StringGrid->Cells(0, fila) + "|" + v.StringGrid->Cells(1, fila);
        // A cell never filled may have no item, hence the null check before its flags are read.
        if (auto* celda = v.StringGrid->item(fila, 1); celda && celda->flags().testFlag(Qt::ItemIsEditable))
            vista.editable = true;
    }
    return vista;
}

// Sets the cell from code instead of typing, so a test can also change a grid that the user could
// not edit.
void Escribir(TForm& f, int fila, const QString& valor)
{
    dynamic_cast<TfGENEVLIS&>(f).StringGrid->SetCells(1, fila, valor);
}

// Goes through the real button, so the form's own checks decide whether it closes or stays open.
void Grabar(TForm& f) { dynamic_cast<TfGENEVLIS&>(f).pbGrabar->click(); }

// Opens a company table with two known records and drives the frame's viewers over it. A test
// queues a function with dialogos.Add before calling the frame; that function runs while the modal
// form is up and must save or close it, and Shown() counts the forms that appeared. Much of what
// the viewers read is global, so SetUp keeps those values and TearDown returns them.
class Visores : public EntornoEstructura {
protected:
    TScriptedModalDialogs dialogos;
    std::unique_ptr<TForm> form;
    // Owned by form, like the other tables made by Tabla; it must not be deleted by hand.
    TKVOTable* tabla = nullptr;
    QString noVisiblesAnterior, nivelAnterior, plantillaAnterior;
    bool registroAnterior = false;
    TBuscarDatosProc busquedaAnterior = nullptr;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        // Puts both viewer forms in the class registry, where they can be found by name; TearDown
        // takes them out again by that name.
        RegisterClass<TfGENEVLIS>();
        RegisterClass<TfGENEMLIS>();
        noVisiblesAnterior = ListaCamposNoVisiblesUsuario;
        nivelAnterior = NivelCapturaIncidencias;
        plantillaAnterior = PlantillasNumericas[2];
        registroAnterior = RegistroAccesosActivado;
        busquedaAnterior = OnBuscarDatos;
        NivelCapturaIncidencias = "Ninguno";
        // Cleared before and after each test so that the geometry left by one viewer does not
        // reach the next test.
        GeometriaGENEVLIS = {};
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.ARTIC (Codigo INT NOT NULL, Secreto VARCHAR(20) NULL, "
                             "HoraInicio DATETIME NULL, Fecha DATETIME NULL, Notas TEXT NULL, UsrImporte FLOAT NULL, "
                             "UsrHora DATETIME NULL, UsrTexto VARCHAR(30) NULL, CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))");
        // 12/30/1899 is day zero of the date type, so HoraInicio and UsrHora hold a time alone and
        // are shown without a date, whereas Fecha holds both parts.
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (1, 'clave', '12/30/1899 10:30:00', '02/01/2026 09:15:00', "
                             "'uno', 1234.5, '12/30/1899 08:05:00', 'primero')");
        // The second record has nulls in its date columns and gives the tests a neighbour that
        // must stay untouched when record 1 is saved.
        Ejecutar("EMPRESA1", "INSERT INTO ARTIC VALUES (2, 'otra', NULL, NULL, 'dos', 7, NULL, 'segundo')");
        form = std::make_unique<TForm>(Application());
        form->SetName("fARTIC");
        tabla = Tabla("ARTIC");
    }
    void TearDown() override
    {
        // Goes first because it frees the open tables, which should not outlive the databases the
        // base class takes down.
        form.reset();
        UnRegisterClass("TfGENEVLIS");
        UnRegisterClass("TfGENEMLIS");
        ListaCamposNoVisiblesUsuario = noVisiblesAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        PlantillasNumericas[2] = plantillaAnterior;
        RegistroAccesosActivado = registroAnterior;
        OnBuscarDatos = busquedaAnterior;
        GeometriaGENEVLIS = {};
        EntornoEstructura::TearDown();
    }

    TKVOTable* Tabla(const QString& nombre)
    {
        auto* t = new TKVOTable(form.get());
        t->SetTableName(nombre);
        t->SetDatabaseName("EMPRESA1");
        t->Open();
        return t;
    }
    // Walks from the first record and compares the first field, so it suits tables whose first
    // column is an integer. On success the cursor stays on the record found, which is the one the
    // viewers then work on; on false it is at the end.
    bool Localizar(TKVOTable* t, int codigo)
    {
        for (t->First(); !t->Eof(); t->Next())
            if (t->Fields(0)->AsInteger() == codigo)
                return true;
        return false;
    }
    // Creates the table of user-field definitions and gives the frame a component for it, left
    // closed. Call it once per test, since a second CREATE TABLE would fail, and before any
    // CampoUsuario.
    void CamposUsuario()
    {
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) NOT NULL, OrdenCampo SMALLINT NOT NULL, "
                            "NombreCampo VARCHAR(25) NULL, TipoCampo VARCHAR(15) NULL, LongitudCampo SMALLINT NULL, "
                            "NombreTablaConexion VARCHAR(20) NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
        marco->CamposUsuario = new TKVOTable(marco);
        marco->CamposUsuario->SetName("CamposUsuario");
        marco->CamposUsuario->SetTableName("CAMPOUSR");
    }
    // Defines one user field of table t. The texts go into the statement as they are, so they must
    // not contain a quote. conexion names the table where the value can be looked up; left out,
    // the field has none.
    void CampoUsuario(const QString& t, int orden, const QString& nombre, const QString& tipo,
                      const QString& conexion = QString())
    {
        // The three texts are replaced in a single arg call, so a "%" sequence inside one of them
        // is not taken for a later placeholder.
        Ejecutar("GENERAL", QString("INSERT INTO CAMPOUSR VALUES ('%1', %2, '%3', '%4', 0, '%5')")
                                .arg(t)
                                .arg(orden)
                                .arg(nombre, tipo, conexion));
    }
};

TEST_F(Visores, FieldViewerShowsTheRecordReadOnly)
{
    // Written in capitals while the column is "Secreto": the list is matched without regard to
    // case.
    ListaCamposNoVisiblesUsuario = "SECRETO";
    ASSERT_TRUE(Localizar(tabla, 1));
    tabla->Edit();
    // Two lines are stored to see both treatments of a memo: the grid cell joins them with a
    // space, while ListaCamposMemo keeps the break as a mark.
    tabla->FieldByName("Notas")->SetAsString("línea 1\r\nlínea 2");
    tabla->Post();
    // Taken from the field itself so the check does not depend on the date format in use; the
    // later search for "9:15" makes sure the time is part of it.
    const QString fecha = tabla->FieldByName("Fecha")->AsString();
    VistaVisor vista;
    // Queued before the call, because the call does not return until the modal form has closed.
    dialogos.Add([&](TForm& f) { vista = Leer(f); });
    // the key handler reaches it by name
    ASSERT_TRUE(EjecutarMetodoConObjeto(marco, "VisualizarCamposRegistro", tabla));
    ASSERT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(vista.caption, "Visor de Campos");
    EXPECT_EQ(ModoVisorCampos, "VisorCampos");
    EXPECT_FALSE(vista.botones);
    EXPECT_FALSE(vista.editable);
    // One row for each field, hidden ones included, so a row number still matches the field's
    // position.
    ASSERT_EQ(vista.filas.size(), tabla->FieldCount());
    EXPECT_EQ(vista.filas[0], "Codigo|1");
    EXPECT_EQ(vista.filas[1], "|"); // a field the user may not see keeps its row, empty
    EXPECT_EQ(vista.filas[2], "HoraInicio|10:30:00");
    EXPECT_EQ(vista.filas[3], "Fecha|" + fecha);
    EXPECT_TRUE(fecha.contains("9:15")) << fecha.toStdString();
    EXPECT_EQ(vista.filas[4], "Notas|línea 1 línea 2");
    // Each memo is stored as name, character 0xFF, text and a final line break; breaks inside the
    // text become 0xB7 so that one memo stays on one line.
    EXPECT_EQ(vista.memos, QString("Notas") + QChar(0xFF) + "línea 1" + QChar(0xB7) + "línea 2\r\n");
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(Visores, UserFieldsAreShownAndSavedOnTheCallersRecord)
{
    CamposUsuario();
    // The template for the amount: with it 1234.5 is shown as 1.234,50, with a point for thousands
    // and a comma for decimals.
    PlantillasNumericas[2] = "#,##0.00";
    CampoUsuario("ARTIC", 1, "UsrImporte", "Numerico");
    CampoUsuario("ARTIC", 2, "UsrHora", "Fecha");
    CampoUsuario("ARTIC", 3, "UsrFalta", "Alfanumerico"); // no such column: left out
    CampoUsuario("ARTIC", 4, "UsrTexto", "Alfanumerico", "CLIENTE");
    CampoUsuario("CLIENTE", 1, "UsrOtro", "Alfanumerico");
    ASSERT_TRUE(Localizar(tabla, 1));
    VistaVisor vista;
    QString buscado;
    // Stands in for the search dialog and answers with the table it was asked about, so
    // "CLIENTE-7" proves that the field's own lookup table was used.
    OnBuscarDatos = [](const QString& NombreTabla, int, const QString&, Variant& Valores) {
        Valores = VarArrayOf({Variant(NombreTabla + "-7")});
        return true;
    };
    dialogos.Add([&](TForm& f) {
        vista = Leer(f);
        Escribir(f, 1, "1.234.567,5"); // thousands separators as typed
        // the field's lookup table gives the value
        auto& v = dynamic_cast<TfGENEVLIS&>(f);
        // Qt takes row and then column here, whereas Cells takes column and then row: this is row
        // 3, the same cell as Cells(1, 3) below.
        v.StringGrid->setCurrentCell(3, 1);
        v.StringGridDblClick();
        buscado = v.StringGrid->Cells(1, 3);
        Grabar(f);
    });
    ASSERT_TRUE(EjecutarMetodoConObjeto(marco, "VisualizarCamposUsuarioRegistro", tabla));
    ASSERT_EQ(dialogos.Shown(), 1);
    // UsrFalta leaves no gap, so UsrTexto is in row 3 although its order number is 4.
    EXPECT_EQ(vista.filas, QStringList({"UsrImporte|1.234,50", "UsrHora|8:05:00", "UsrTexto|primero"}));
    EXPECT_EQ(buscado, "CLIENTE-7");
    EXPECT_TRUE(vista.botones);
    EXPECT_TRUE(vista.editable);
    // The typed 1.234.567,5 is stored as the number 1234567,5 with its thousands points removed,
    // and record 2 keeps its values.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT UsrImporte, UsrTexto FROM ARTIC ORDER BY Codigo"),
              QStringList({"1234567,5|CLIENTE-7", "7|segundo"}));
    // The definitions table is closed again once the viewer has finished with it.
    EXPECT_FALSE(marco->CamposUsuario->Active());
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();

    // a value its field refuses is told; the others are saved
    ASSERT_TRUE(Localizar(tabla, 2));
    // "doce" is no number, so UsrImporte must keep its 7, while UsrTexto, further down the same
    // grid, must still be saved.
    dialogos.Add([&](TForm& f) {
        Escribir(f, 1, "doce");
        Escribir(f, 3, "otro");
        Grabar(f);
    });
    marco->VisualizarCamposUsuarioRegistro(tabla);
    EXPECT_EQ(Mensajes(), QStringList({"¡El valor " + AbreviarTexto("UsrImporte", 1) + " = doce es incorrecto!"}));
    EXPECT_EQ(Filas("EMPRESA1", "SELECT UsrImporte, UsrTexto FROM ARTIC WHERE Codigo = 2"), QStringList({"7|otro"}));
}

TEST_F(Visores, UserFieldsQuietCases)
{
    CamposUsuario();
    // no user field for the table: nothing shown, nothing said
    CampoUsuario("CLIENTE", 1, "UsrOtro", "Alfanumerico");
    ASSERT_TRUE(Localizar(tabla, 1));
    marco->VisualizarCamposUsuarioRegistro(tabla);
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();

    // cancelled: nothing saved
    CampoUsuario("ARTIC", 1, "UsrTexto", "Alfanumerico");
    // A value is typed before closing, so a save on cancel would show up as "no" in the table.
    dialogos.Add([](TForm& f) {
        Escribir(f, 1, "no");
        f.close();
    });
    marco->VisualizarCamposUsuarioRegistro(tabla);
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT UsrTexto FROM ARTIC WHERE Codigo = 1"), QStringList({"primero"}));
}

TEST_F(Visores, UserFieldsOfASevenFieldKeyOpenAndSaveOnTheCallersRecord)
{
    CamposUsuario();
    // Every key column has the same number within a row, so Localizar, which looks only at the
    // first field, is enough to choose the record, while the viewer has to find it again by all
    // seven.
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.SIETE (A INT NOT NULL, B INT NOT NULL, C INT NOT NULL, D INT NOT NULL, "
                         "E INT NOT NULL, F INT NOT NULL, G INT NOT NULL, UsrNota VARCHAR(20) NULL, "
                         "CONSTRAINT SIETE_Clave1 PRIMARY KEY (A, B, C, D, E, F, G))");
    Ejecutar("EMPRESA1", "INSERT INTO SIETE VALUES (1, 1, 1, 1, 1, 1, 1, 'primera')");
    Ejecutar("EMPRESA1", "INSERT INTO SIETE VALUES (2, 2, 2, 2, 2, 2, 2, 'segunda')");
    CampoUsuario("SIETE", 1, "UsrNota", "Alfanumerico");
    TKVOTable* siete = Tabla("SIETE");
    ASSERT_TRUE(Localizar(siete, 2));
    VistaVisor vista;
    dialogos.Add([&](TForm& f) {
        vista = Leer(f);
        Escribir(f, 1, "cambiada");
        Grabar(f);
    });
    marco->VisualizarCamposUsuarioRegistro(siete);
    EXPECT_EQ(vista.filas, QStringList({"UsrNota|segunda"}));
    // Only the row on the cursor changes, which shows that the whole key was applied.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT UsrNota FROM SIETE ORDER BY A"), QStringList({"primera", "cambiada"}));

    // a record the table no longer holds: nothing shown, nothing saved
    Ejecutar("EMPRESA1", "DELETE FROM SIETE WHERE A = 2");
    // The row was deleted behind the open table, whose cursor has not moved. The viewer has to
    // look for the record again and give up quietly, so the count of dialogs stays at 1.
    marco->VisualizarCamposUsuarioRegistro(siete);
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT UsrNota FROM SIETE ORDER BY A"), QStringList({"primera"}));
}

TEST_F(Visores, UserFieldsOfAReadOnlyFormAreShownAndNeverSaved)
{
    CamposUsuario();
    CampoUsuario("ARTIC", 1, "UsrTexto", "Alfanumerico");
    ASSERT_TRUE(Localizar(tabla, 1));
    tabla->SetReadOnly(true); // what a "Solo Lectura" access leaves on the form's tables
    VistaVisor vista;
    dialogos.Add([&](TForm& f) {
        vista = Leer(f);
        // The cell is changed and the button pressed although the panel is hidden: the save itself
        // must refuse to write, not just the screen.
        Escribir(f, 1, "cambiado");
        Grabar(f);
    });
    marco->VisualizarCamposUsuarioRegistro(tabla);
    ASSERT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(vista.filas, QStringList({"UsrTexto|primero"}));
    EXPECT_FALSE(vista.botones);
    EXPECT_FALSE(vista.editable);
    EXPECT_EQ(Filas("EMPRESA1", "SELECT UsrTexto FROM ARTIC WHERE Codigo = 1"), QStringList({"primero"}));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

// The statement drops the "dbo." prefix, doubles quotes, and asks for the key both with and
// without its closing "|", so that 7|A'B| also finds rows logged as 7|A'B.
TEST_F(Visores, AccessHistoryStatementAndList)
{
    // the statement quotes what it is given
    EXPECT_EQ(SentenciaHistorialAccesos("dbo.O'Brien", "7|A'B|"),
              "SELECT dbo.fnQuorix_GetToken(0, CodigoUsuario, '|') AS CodigoUsuario, Fecha, Accion, Datos FROM "
              "REGACCES   WHERE NombreTabla = 'O''Brien'    AND ((ClaveTabla = '7|A''B|')      OR (ClaveTabla = "
              "'7|A''B'))   ORDER BY Fecha DESC");
    // The title and the column definitions travel as Name=value entries in one text, which
    // LeerValorTexto takes apart again.
    const QString parametros = ParametrosHistorialAccesos("dbo.ARTIC", "7|A|");
    EXPECT_EQ(LeerValorTexto("Titulo", parametros), "Historial de Accesos al Registro: ARTIC - 7|A|");
    EXPECT_EQ(LeerValorTexto("DefinicionCampos", parametros),
              "CodigoUsuario,ftString,20;Fecha,ftString,20;Accion,ftString,20;Datos,ftMemo,10");

    // each row on one line: the details lose their line breaks and "|"
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.HIST (CodigoUsuario VARCHAR(20), Fecha VARCHAR(20), Accion VARCHAR(20), "
                         "Datos TEXT, Id INT NOT NULL, CONSTRAINT HIST_Clave1 PRIMARY KEY (Id))");
    Ejecutar("EMPRESA1", "INSERT INTO HIST VALUES ('ANA', '01/02/2026', 'Alta', 'a|b', 1)");
    TKVOTable* hist = Tabla("HIST");
    hist->Edit();
    // "|" separates the columns of a history line, so one inside the details becomes 0xB7, and the
    // line break becomes a space: x, break, y|z ends as "x y·z".
    hist->FieldByName("Datos")->SetAsString("x\r\ny|z");
    hist->Post();
    EXPECT_EQ(DatosHistorialAccesos(hist), QString("ANA|01/02/2026|Alta|x y") + QChar(0xB7) + "z\r\n");
}

TEST_F(Visores, AccessHistoryOnlyWithTheAccessLog)
{
    ASSERT_TRUE(Localizar(tabla, 1));
    // With the log off the call must return in silence; REGACCES has not even been created yet at
    // this point.
    RegistroAccesosActivado = false;
    ASSERT_TRUE(EjecutarMetodoConObjeto(marco, "VisualizarHistorialRegistroAccesos", tabla));
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();

    // the rows of this record, newest first, the user code cut at its "|"
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.REGACCES (CodigoUsuario VARCHAR(50), Fecha VARCHAR(20), "
                         "Accion VARCHAR(20), Datos TEXT, NombreTabla VARCHAR(30), ClaveTabla VARCHAR(255))");
    // Record 1 is logged here once as "1|" and once as "1", and both must be listed. The third
    // row, "12|", begins with the same digit and must not be, so the key has to match whole.
    Ejecutar("EMPRESA1", "INSERT INTO REGACCES VALUES ('ANA|PC1', '2026-01-01', 'Alta', 'a', 'ARTIC', '1|')");
    Ejecutar("EMPRESA1", "INSERT INTO REGACCES VALUES ('LUIS', '2026-02-01', 'Cambio', 'b', 'ARTIC', '1')");
    Ejecutar("EMPRESA1", "INSERT INTO REGACCES VALUES ('EVA', '2026-03-01', 'Baja', 'c', 'ARTIC', '12|')");
    RegistroAccesosActivado = true;
    QStringList filas;
    dialogos.Add([&](TForm& f) {
        auto* fuente = dynamic_cast<TDataSource*>(f.FindComponent("DataSource1"));
        // A failed ASSERT leaves only this function, not the test; the check of filas at the end
        // would then fail as well.
        ASSERT_TRUE(fuente && fuente->DataSet());
        for (fuente->DataSet()->First(); !fuente->DataSet()->Eof(); fuente->DataSet()->Next())
            filas << fuente->DataSet()->FieldByName("CodigoUsuario")->AsString() + '|' +
                         fuente->DataSet()->FieldByName("Accion")->AsString();
        // The loop has run the list's cursor to the end, so it is put back before the form closes.
        fuente->DataSet()->First();
        f.close();
    });
    // the list dialog's working table, named through the installation's NOMBTTEM
    CamposUsuario();
    const QString temporalesAnterior = AliasBaseDatosTemporales;
    AliasBaseDatosTemporales = "GENERAL";
    PathBaseDatosGeneral = CarpetaInstalacion();
    marco->VisualizarHistorialRegistroAccesos(tabla);
    // Restored straight after the call, since the alias is global and the checks below do not need
    // it.
    AliasBaseDatosTemporales = temporalesAnterior;
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
    // February comes before January, and "ANA|PC1" is cut to "ANA".
    EXPECT_EQ(filas, QStringList({"LUIS|Cambio", "ANA|Alta"}));
}

TEST_F(Visores, RecordEditorWithoutDataAndCancelled)
{
    VistaVisor vista;
    dialogos.Add([&](TForm& f) {
        vista = Leer(f);
        f.close();
    });
    // A value that the editor would not return, so the empty answer below can only come from the
    // call itself.
    QString respuesta = "sin llamar";
    // the data module reaches it by name
    ASSERT_TRUE(QMetaObject::invokeMethod(marco, "MantenimientoRegistro", Qt::DirectConnection,
                                          Q_RETURN_ARG(QString, respuesta),
                                          Q_ARG(QString, "Titulo=Datos\r\nDefinicionCampos=Uno,ftString,10;Dos,"
                                                         "ftString,10;Tres,ftString,10;\r\n"),
                                          Q_ARG(QString, QString())));
    EXPECT_EQ(respuesta, "");
    EXPECT_EQ(vista.caption, "Datos");
    // With no data passed each field starts empty, and the ";" closing the definition adds no
    // fourth row.
    EXPECT_EQ(vista.filas, QStringList({"Uno|", "Dos|", "Tres|"}));
    EXPECT_TRUE(vista.editable);
    EXPECT_EQ(ModoVisorCampos, "VisorAgregarDatos");
}

TEST_F(Visores, RecordEditorFillsLooksUpAndAnswers)
{
    // Fields are separated by ";" and their parts by ",": name, type and length come first, the
    // fifth part is the table that must hold the value, and the sixth is the list of allowed
    // values, split by "/". Codigo is therefore checked against ARTIC, and Tipo may be A or B.
    const QString parametros = "Titulo=Alta\r\nOpciones=RespetarNombresCampos\r\nDefinicionCampos="
                               "Codigo,ftInteger,0,,ARTIC;HoraCita,ftDateTime,0;Notas,ftMemo,10;"
                               "Tipo,ftString,5,,,A/B\r\n";
    VistaVisor vista;
    QString opciones;
    dialogos.Add([&](TForm& f) {
        vista = Leer(f);
        opciones = dynamic_cast<TfGENEVLIS&>(f).Opciones;
        Escribir(f, 1, "9"); // no such article
        Escribir(f, 4, "A");
        Grabar(f);
        // The refused save must leave the form open with its values, so the same form can be
        // corrected and saved below.
        EXPECT_EQ(f.ModalResult(), mrNone); // still open
        Escribir(f, 1, "2");
        Grabar(f);
    });
    // The data come one line per field, in the order of the definition. The day-zero date in front
    // of 17:45:00 is dropped, as the field holds only a time.
    const QString respuesta = marco->MantenimientoRegistro(parametros, "1\r\n30/12/1899 17:45:00\r\nuno·dos\r\nB");
    EXPECT_EQ(vista.filas, QStringList({"Codigo|1", "HoraCita|17:45:00", "Notas|uno·dos", "Tipo|B"}));
    EXPECT_EQ(opciones, "RespetarNombresCampos");
    EXPECT_EQ(vista.memos, QString("Notas") + QChar(0xFF) + "uno·dos\r\n");
    // One line for each field with a source of values: a table gives "ARTIC>Codigo>>", while a
    // fixed list has "?" in place of the table and carries its values, "A/B". HoraCita and Notas
    // have neither and add no line.
    EXPECT_EQ(vista.conexiones, QStringList({"ARTIC>Codigo>>", "?>Tipo>Tipo>A/B>"}));
    // A single message: the first save complains about 9, and the second, with the existing 2,
    // says nothing.
    EXPECT_EQ(Mensajes(), QStringList({"¡No existe el valor para el campo Codigo!"}));
    EXPECT_EQ(respuesta, "Codigo=2\r\nHoraCita=17:45:00\r\nNotas=uno·dos\r\nTipo=A\r\n");
}

// Saving the generic record editor: a value outside its allowed list or
// missing from its table is refused; "NoValidar" lets any value through.
TEST_F(Visores, RecordEditorRefusesValuesItsListsDoNotHold)
{
    // Codigo and Otro both point to ARTIC, which holds 1 and 2, but Codigo has "NoValidar" as its
    // seventh part, so the same table binds only Otro.
    const QString parametros = "DefinicionCampos=Tipo,ftString,5,,,A/B/C;Codigo,ftInteger,0,,ARTIC,,NoValidar;"
                               "Otro,ftInteger,0,,ARTIC\r\n";
    struct Caso {
        const char* tipo;
        const char* codigo;
        const char* otro;
        const char* aviso; // empty: saved
    };
    // D is not in A/B/C; 5 is not in ARTIC; in the last case 99 is not in ARTIC either, yet it is
    // saved because that field is not validated.
    const Caso casos[] = {
        {"D", "99", "1", "¡El valor para el campo Tipo es incorrecto!"},
        {"C", "99", "5", "¡No existe el valor para el campo Otro!"},
        {"C", "99", "1", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo + std::string(c.codigo) + c.otro);
        // The list is global and gathers messages across rounds, so without this the second case
        // would also see the first one's warning.
        ListaMensajes.clear();
        TModalResult resultado = mrNone;
        dialogos.Add([&](TForm& f) {
            Escribir(f, 1, c.tipo);
            Escribir(f, 2, c.codigo);
            Escribir(f, 3, c.otro);
            Grabar(f);
            resultado = f.ModalResult();
            // A refused save leaves the form open, and the modal call would not return unless it
            // is closed here.
            if (resultado != mrOk)
                f.close();
        });
        const QString respuesta = marco->MantenimientoRegistro(parametros, QString());
        const bool grabado = QString(c.aviso).isEmpty();
        EXPECT_EQ(resultado, grabado ? mrOk : mrNone);
        EXPECT_EQ(Mensajes(), grabado ? QStringList() : QStringList({QString(c.aviso)}));
        // Closing after a refusal gives an empty answer, the same as a plain cancel, so none of
        // the typed values reach the caller.
        EXPECT_EQ(respuesta, grabado ? QString("Tipo=C\r\nCodigo=99\r\nOtro=1\r\n") : QString());
    }
}

TEST_F(Visores, IncidentGateHonoursTheCaptureLevel)
{
    // SetUp already chose this level; it is repeated because the test is about it. At "Ninguno" an
    // incident must leave no message.
    NivelCapturaIncidencias = "Ninguno";
    marco->GeneracionIncidenciaAplicacion("Fallo", "Al probar", nullptr);
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

} // namespace
