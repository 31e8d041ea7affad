// The list and range dialogs over their working tables, with the embedded
// engine: rows in and out, cancelling, insertion refused, multiple
// selection, and the range dialog also as the data module's.
#include "test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Dialogos.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEMLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TField.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBGrid.h"

namespace {

QStringList mensajesLista;
QString respuestaConfirmacion;

void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajesLista << Tipo + ":" + Texto;
    Respuesta = respuestaConfirmacion;
}

// What a shown list form held.
struct VistaLista {
    QString caption, aceptar, hintCancelar;
    bool restablecerVisible = false, soloLectura = false, multiple = false, permitirInsercion = false;
    QStringList filas, visibles;
    QString tipoInterfaz, reglas, conexiones, campos, limites;
    QRect geometria;
};

class DialogosLista : public EntornoEstructura {
protected:
    TScriptedModalDialogs dialogos;
    QString nivelAnterior, temporalesAnterior;
    TServicioMensaje servicioAnterior = nullptr;
    TGeometriaDialogo geometriaAnterior;
    VistaLista vista;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        RegisterClass<TfGENEMLIS>();
        nivelAnterior = NivelCapturaIncidencias;
        temporalesAnterior = AliasBaseDatosTemporales;
        NivelCapturaIncidencias = "Ninguno";
        AliasBaseDatosTemporales = "GENERAL";
        PathBaseDatosGeneral = CarpetaInstalacion(); // NOMBTTEM comes from there
        geometriaAnterior = GeometriaGENEMLIS;
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje; // after the frame, which installs its own
        mensajesLista.clear();
        respuestaConfirmacion = "NO";
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        GeometriaGENEMLIS = geometriaAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        AliasBaseDatosTemporales = temporalesAnterior;
        UnRegisterClass("TfGENEMLIS");
        EntornoEstructura::TearDown();
    }

    static TKVOTable* Temporal(TForm& f) { return dynamic_cast<TKVOTable*>(f.FindComponent("Temporal")); }
    static TDBGrid* Grid(TForm& f) { return dynamic_cast<TDBGrid*>(f.FindComponent("DBGrid1")); }
    static TButton* Boton(TForm& f, const char* nombre) { return dynamic_cast<TButton*>(f.FindComponent(nombre)); }

    // The rows of the working table, every field joined by "|".
    static QStringList FilasTabla(TKVOTable* t)
    {
        QStringList filas;
        for (t->First(); !t->Eof(); t->Next()) {
            QStringList campos;
            for (int i = 0; i < t->FieldCount(); ++i)
                campos << t->Fields(i)->AsString();
            filas << campos.join(u'|');
        }
        t->First();
        return filas;
    }

    void Mirar(TForm& f)
    {
        auto* datos = dynamic_cast<TDatosListaDialogo*>(&f);
        TDBGrid* g = Grid(f);
        vista = {};
        vista.caption = f.Caption();
        vista.aceptar = Boton(f, "pbAceptar")->Caption();
        vista.hintCancelar = Boton(f, "pbCancelar")->toolTip();
        vista.restablecerVisible = !Boton(f, "pbRestablecer")->isHidden();
        vista.soloLectura = g->ReadOnly();
        vista.multiple = g->Options().testFlag(TDBGrid::dgMultiSelect);
        vista.permitirInsercion = datos->PermitirInsercion;
        vista.filas = FilasTabla(Temporal(f));
        for (int i = 0; i < g->Columns()->Count(); ++i)
            if (g->Columns()->Items(i)->Visible())
                vista.visibles << g->Columns()->Items(i)->FieldName();
        vista.tipoInterfaz = datos->TipoInterfaz;
        vista.reglas = datos->ListaReglasCalculo.Text();
        vista.conexiones = datos->ListaTablasConexion.Text();
        vista.campos = datos->ListaCampos.Text();
        vista.limites = datos->ListaValoresLimite.Text();
        vista.geometria = QRect(f.pos(), f.size());
    }

    // No working table is left in the general database.
    QStringList TablasTemporales() const
    {
        return Filas("GENERAL", "SELECT name FROM sysobjects WHERE name LIKE 'TEMP%'");
    }
};

const QString Definicion = "DefinicionCampos=Codigo,ftInteger,6;Nombre,ftString,20,ReadOnly,Regla1;"
                           "Nota,ftMemo,-1,,,,NOTAS";
const QString Tres = "NumeroCampos=3\r\n" + Definicion + "\r\n";
const QString Filas3 = "1|Ana|uno·dos\r\n2|Luis|\r\n3|Eva|x\r\n";

} // namespace

// Rows go into the working table, are edited and added to, and come back
// in table order; a memo's "·" is a line break in the grid and again "·"
// in the answer.
TEST_F(DialogosLista, MaintenanceRowsInEditedAndOut)
{
    dialogos.Add([this](TForm& f) {
        Mirar(f);
        TKVOTable* t = Temporal(f);
        t->First();
        t->Next();
        t->Edit();
        t->FieldByName("Codigo")->SetAsString("20");
        t->Post();
        t->Append();
        t->FieldByName("Codigo")->SetAsString("4");
        t->FieldByName("Nota")->SetAsString("a\r\nb");
        t->Post();
        f.SetModalResult(mrOk);
    });
    const QString r = marco->MantenimientoLista("Titulo=Lista de prueba\r\nFormato=10,20,500,300;\r\n" + Tres, Filas3);
    EXPECT_EQ(r, "1|Ana|uno·dos\r\n20|Luis|\r\n3|Eva|x\r\n4||a·b");
    EXPECT_EQ(vista.caption, "Lista de prueba");
    EXPECT_EQ(vista.geometria, QRect(10, 20, 500, 300));
    EXPECT_EQ(vista.filas, QStringList({"1|1|Ana|uno\r\ndos", "2|2|Luis|", "3|3|Eva|x"}));
    EXPECT_EQ(vista.visibles, QStringList({"Codigo", "Nombre"})); // key and width -1 hidden
    EXPECT_TRUE(vista.restablecerVisible);
    EXPECT_FALSE(vista.soloLectura);
    EXPECT_EQ(vista.aceptar, "&Aceptar");
    EXPECT_EQ(vista.hintCancelar, "Rechazar los datos y Abandonar");
    EXPECT_TRUE(vista.permitirInsercion);
    EXPECT_EQ(vista.reglas, "Nombre:Regla1\r\n");
    EXPECT_EQ(vista.conexiones, "NOTAS>Nota\r\n");
    EXPECT_TRUE(TablasTemporales().isEmpty()) << TablasTemporales().join(",").toStdString();
}

// What each mode answers when the dialog is not accepted.
TEST_F(DialogosLista, CancellingAnswersByMode)
{
    struct Caso {
        const char* modo;
        const char* respuesta; // to "¿Desea dejar en blanco la lista de datos?"
        QString resultado;
        bool pregunta;
    };
    const QString datos = "1|Ana|\r\n2|Luis|";
    const Caso casos[] = {
        {"Consulta", "SI", "", false},
        {"Consulta,Eliminar", "SI", datos, false},
        {"", "SI", "", true},
        {"", "NO", datos, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo + std::string("/") + c.respuesta);
        mensajesLista.clear();
        respuestaConfirmacion = c.respuesta;
        dialogos.Add([](TForm& f) { f.SetModalResult(mrCancel); });
        EXPECT_EQ(marco->MantenimientoLista(QString("Modo=") + c.modo + "\r\n" + Tres, datos + "\r\n"), c.resultado);
        EXPECT_EQ(mensajesLista.size(), c.pregunta ? 1 : 0) << mensajesLista.join("\n").toStdString();
        if (c.pregunta) {
            EXPECT_TRUE(mensajesLista.value(0).endsWith("¿Desea dejar en blanco la lista de datos?"));
        }
    }
    EXPECT_TRUE(TablasTemporales().isEmpty());
}

// With "NoPermitirInsercion" a new row is refused and the rows stay.
TEST_F(DialogosLista, InsertionRefused)
{
    dialogos.Add([this](TForm& f) {
        Mirar(f);
        EXPECT_THROW(Temporal(f)->Append(), EAbort);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(marco->MantenimientoLista(Tres + "Opciones=NoPermitirInsercion", "1|Ana|\r\n2|Luis|"), "1|Ana|\r\n2|Luis|");
    EXPECT_FALSE(vista.permitirInsercion);
}

// "Consulta": the current row, every row with "Eliminar", the rows chosen
// with "Multiseleccion"; the grid is read-only unless rows may be removed.
TEST_F(DialogosLista, ConsultaAnswersTheRowsPicked)
{
    dialogos.Add([this](TForm& f) {
        Mirar(f);
        Temporal(f)->Last();
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(marco->MantenimientoLista("Modo=Consulta\r\n" + Tres, Filas3), "3|Eva|x");
    EXPECT_TRUE(vista.soloLectura);
    EXPECT_FALSE(vista.restablecerVisible);
    EXPECT_EQ(vista.aceptar, "&Conforme");
    EXPECT_EQ(vista.hintCancelar, "Abandonar sin seleccionar ningún dato");

    dialogos.Add([this](TForm& f) {
        Mirar(f);
        Temporal(f)->First();
        Temporal(f)->Delete();
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(marco->MantenimientoLista("Modo=Consulta Eliminar Sin Seleccion\r\n" + Tres, Filas3), "2|Luis|\r\n3|Eva|x");
    EXPECT_FALSE(vista.soloLectura);
    EXPECT_EQ(vista.hintCancelar, "Abandonar");

    dialogos.Add([this](TForm& f) {
        Mirar(f);
        TKVOTable* t = Temporal(f);
        t->Last();
        Grid(f)->SelectedRows().SetCurrentRowSelected(true);
        t->First();
        Grid(f)->SelectedRows().SetCurrentRowSelected(true);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(marco->MantenimientoLista("Modo=Consulta\r\n" + Tres + "Opciones=Multiseleccion", Filas3),
              "3|Eva|x\r\n1|Ana|uno·dos");
    EXPECT_TRUE(vista.multiple);
    EXPECT_TRUE(TablasTemporales().isEmpty());
}

// Without a readable column count, or with a column name that is no plain
// name, no dialog is shown and the initial answer comes back.
TEST_F(DialogosLista, NoDialogWithoutUsableColumns)
{
    EXPECT_EQ(marco->MantenimientoLista("NumeroCampos=tres\r\n" + Definicion, "1|Ana|"), "1|Ana|");
    EXPECT_EQ(marco->MantenimientoLista("Modo=Consulta\r\nNumeroCampos=x", "1|Ana|"), "");
    EXPECT_TRUE(mensajesLista.isEmpty());
    EXPECT_EQ(marco->MantenimientoLista("NumeroCampos=1\r\nDefinicionCampos=Nombre/1/ftInteger,ftString,10", "a"), "a");
    ASSERT_EQ(mensajesLista.size(), 1);
    EXPECT_TRUE(mensajesLista[0].contains("no es válido"));
    EXPECT_EQ(dialogos.Shown(), 0);
    EXPECT_TRUE(TablasTemporales().isEmpty());
}

// One row per field, missing lines empty; the limits travel with the
// answer; cancelling gives "Cancelar" and the lines passed in.
TEST_F(DialogosLista, RangeDialog)
{
    const QString parametros = "Titulo=Rangos\r\nDefinicionCampos=Codigo,ftInteger,,,CLIENTE;Nombre,ftString;Zona,ftString,,,ZONAS>Codigo";
    dialogos.Add([this](TForm& f) {
        Mirar(f);
        TKVOTable* t = Temporal(f);
        t->First();
        t->Next();
        t->Edit();
        t->FieldByName("ValorHasta")->SetAsString("M");
        t->Post();
        EXPECT_THROW(t->Append(), EAbort);
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(marco->SeleccionDesdeHasta(parametros, "1|9|0|99"), "1|9|0|99\r\n|M||\r\n|||\r\n");
    EXPECT_EQ(vista.caption, "Rangos");
    EXPECT_EQ(vista.tipoInterfaz, "SeleccionDesdeHasta");
    ASSERT_EQ(vista.filas.size(), 3);
    EXPECT_EQ(vista.filas[0].section('|', 2), "1|9");
    EXPECT_EQ(vista.filas[2].section('|', 2), "|");
    EXPECT_FALSE(vista.permitirInsercion);
    EXPECT_EQ(vista.visibles, QStringList({"Campo", "ValorDesde", "ValorHasta"}));
    EXPECT_EQ(vista.campos, "Codigo,ftInteger,,,CLIENTE\r\nNombre,ftString\r\nZona,ftString,,,ZONAS>Codigo\r\n");
    EXPECT_EQ(vista.limites, "0|99\r\n|\r\n|\r\n");
    EXPECT_EQ(vista.conexiones, "CLIENTE>Codigo\r\nZONAS>Codigo\r\n");

    dialogos.Add([](TForm& f) { f.SetModalResult(mrCancel); });
    EXPECT_EQ(marco->SeleccionDesdeHasta(parametros, "1|9"), "Cancelar\r\n1|9\r\n\r\n\r\n");
    EXPECT_TRUE(TablasTemporales().isEmpty());
}

// The frame answers the data module's range dialog with "desde|hasta" lines.
TEST_F(DialogosLista, RangeDialogOfTheDataModule)
{
    ASSERT_TRUE(TModuloDatos::SeleccionDesdeHasta != nullptr);
    const QString parametros = "Titulo=Preselección de Datos (CLIENTE)\r\nDefinicionCampos=Codigo,ftInteger;Nombre,ftString";
    dialogos.Add([](TForm& f) {
        TKVOTable* t = Temporal(f);
        t->Last();
        t->Edit();
        t->FieldByName("ValorDesde")->SetAsString("A");
        t->Post();
        f.SetModalResult(mrOk);
    });
    EXPECT_EQ(TModuloDatos::SeleccionDesdeHasta(parametros, "1|5\r\n"), "1|5\r\nA|");
    dialogos.Add([](TForm& f) { f.SetModalResult(mrCancel); });
    EXPECT_TRUE(TModuloDatos::SeleccionDesdeHasta(parametros, "1|5").startsWith("Cancelar\r\n"));
}

// A list dialog and a range dialog opened from inside a list dialog (as a
// handler of the form would): each works on its own table, the outer rows
// are still there when the inner dialogs close, and no table is left.
TEST_F(DialogosLista, DialogsOpenedInsideAnotherKeepTheirOwnRows)
{
    QStringList interiores, exteriorDespues;
    QString respuestaInterior, rangoInterior;
    dialogos.Add([&](TForm& exterior) {
        const QString tablaExterior = Temporal(exterior)->TableName();
        dialogos.Add([&](TForm& f) {
            interiores << FilasTabla(Temporal(f)).join(",");
            EXPECT_NE(Temporal(f)->TableName(), tablaExterior);
            // A third level, from the inner one.
            dialogos.Add([&](TForm& g) {
                interiores << FilasTabla(Temporal(g)).value(0).section('|', 2);
                g.SetModalResult(mrOk);
            });
            rangoInterior = marco->SeleccionDesdeHasta("DefinicionCampos=Codigo,ftInteger", "5|7");
            f.SetModalResult(mrOk);
        });
        respuestaInterior = marco->MantenimientoLista("NumeroCampos=1\r\nDefinicionCampos=Zona,ftString,10", "Norte\r\nSur");
        exteriorDespues = FilasTabla(Temporal(exterior));
        exterior.SetModalResult(mrOk);
    });
    EXPECT_EQ(marco->MantenimientoLista(Tres, Filas3), "1|Ana|uno·dos\r\n2|Luis|\r\n3|Eva|x");
    EXPECT_EQ(exteriorDespues, QStringList({"1|1|Ana|uno\r\ndos", "2|2|Luis|", "3|3|Eva|x"}));
    EXPECT_EQ(interiores, QStringList({"1|Norte,2|Sur", "5|7"}));
    EXPECT_EQ(respuestaInterior, "Norte\r\nSur");
    EXPECT_EQ(rangoInterior, "5|7||\r\n");
    EXPECT_TRUE(TablasTemporales().isEmpty()) << TablasTemporales().join(",").toStdString();
    EXPECT_TRUE(mensajesLista.isEmpty()) << mensajesLista.join("\n").toStdString();
}

// "Listado Programable..." lists the dialog's rows under the form's name and
// caption; until the program has the listing designer, its warning.
TEST_F(DialogosLista, ListadoProgramableDeLaLista)
{
    TModuloDatos modulo;
    TModuloDatos* anterior = ModuloDatos;
    ModuloDatos = &modulo;
    bool activo = false;
    dialogos.Add([&](TForm& f) {
        auto* item = dynamic_cast<TMenuItem*>(f.FindComponent("ListadoProgramable"));
        ASSERT_TRUE(item);
        activo = item->Enabled();
        item->Click();
        f.SetModalResult(mrCancel);
    });
    marco->MantenimientoLista("Titulo=Lista de prueba\r\n" + Tres, Filas3);
    ModuloDatos = anterior;
    EXPECT_TRUE(activo);
    EXPECT_TRUE(mensajesLista.contains("A:El formulario TfGENECPRO no está disponible en este programa."))
        << mensajesLista.join("\n").toStdString();
    EXPECT_TRUE(TablasTemporales().isEmpty()) << TablasTemporales().join(",").toStdString();
}
