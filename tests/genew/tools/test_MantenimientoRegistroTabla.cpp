// One row of a table edited in the field viewer by the data module: a new
// row, a row found by its key, refused values, and the calls that end
// without showing the viewer.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/tools/GENEVLIS.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TStringGrid.h"

#include <functional>

namespace {

// Edits single rows of database tables with TModuloDatos::MantenerRegistroSinTabla and answers the
// field viewer it opens by script. SetUp makes the tables: CLIENTES with a key of two fields and
// one row, VENDEDOR for a lookup and SEIS with a key of six fields. Responder, queued before the
// call, copies what the viewer shows and then lets the test fill cells through Valor and save.
// Afterwards the test compares the returned value, the messages and the rows read back with SQL.
class RegistroSinTabla : public EntornoEstructura {
protected:
    QString nivelAnterior;
    TScriptedModalDialogs dialogos;

    void SetUp() override
    {
        // The base fixture goes first, because the statements below need its databases; TearDown
        // ends with it for the same reason.
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        RegisterClass<TfGENEVLIS>();
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.CLIENTES (Serie INT NOT NULL, Codigo VARCHAR(10) NOT NULL, "
                             "Nombre VARCHAR(40) NULL, Saldo INT NULL, CodigoVendedor INT NULL, "
                             "CONSTRAINT CLIENTES_Clave1 PRIMARY KEY (Serie, Codigo))");
        Ejecutar("EMPRESA1", "INSERT INTO CLIENTES VALUES (1, 'A7', 'Ana', 10, NULL)");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.VENDEDOR (Codigo INT NOT NULL, CONSTRAINT VENDEDOR_Clave1 PRIMARY KEY (Codigo))");
        Ejecutar("EMPRESA1", "INSERT INTO VENDEDOR VALUES (5)");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.SEIS (A INT NOT NULL, B INT NOT NULL, C INT NOT NULL, D INT NOT NULL, "
                             "E INT NOT NULL, F INT NOT NULL, Texto VARCHAR(10) NULL, "
                             "CONSTRAINT SEIS_Clave1 PRIMARY KEY (A, B, C, D, E, F))");
        Ejecutar("EMPRESA1", "INSERT INTO SEIS VALUES (1, 2, 3, 4, 5, 6, 'x')");
        // Drops whatever the preparation reported, so that Mensajes() holds only what the tested
        // call says.
        ListaMensajes.clear();
    }
    void TearDown() override
    {
        NivelCapturaIncidencias = nivelAnterior;
        ModoVisorCampos.clear();
        UnRegisterClass(QStringLiteral("TfGENEVLIS"));
        EntornoEstructura::TearDown();
    }

    // One string for each row, its values joined by bars and a null left empty: the first row
    // reads "1|A7|Ana|10|". Sorting by Serie alone is enough while the rows of a test differ in
    // it.
    QStringList Clientes() const
    {
        return Filas("EMPRESA1", "SELECT Serie, Codigo, Nombre, Saldo, CodigoVendedor FROM CLIENTES ORDER BY Serie");
    }
    // The viewer as shown: caption, fixed rows, "name|value|editable" rows
    // and the lookup lines; then Accion answers it.
    struct Visto {
        QString titulo;
        int fijas = -1;
        QStringList filas;
        QStringList conexiones;
    };
    // The script runs during the later call, so visto must outlive it. The copy is made before
    // Accion, which may close the viewer or change its cells.
    void Responder(Visto* visto, const std::function<void(TfGENEVLIS&)>& Accion)
    {
        dialogos.Add([=](TForm& f) {
            auto& v = dynamic_cast<TfGENEVLIS&>(f);
            visto->titulo = v.Caption();
            visto->fijas = v.StringGrid->FixedRows();
            for (int fila = 0; fila < v.StringGrid->RowCount(); ++fila) {
                const auto* celda = v.StringGrid->item(fila, 1);
                // Trimmed because the viewer pads its heading with spaces. A cell without an item
                // counts as not editable.
                visto->filas << v.StringGrid->Cells(0, fila).trimmed() + "|" + v.StringGrid->Cells(1, fila) + "|" +
                        (celda && celda->flags().testFlag(Qt::ItemIsEditable) ? "e" : "-");
            }
            for (int i = 0; i < v.ListaTablasConexion.Count(); ++i)
                visto->conexiones << v.ListaTablasConexion.Strings(i);
            Accion(v);
        });
    }
    // Compares the whole name from row 1 on, below the headings. A name that isn't in the grid
    // changes nothing and gives no sign of it.
    static void Valor(TfGENEVLIS& v, const QString& campo, const QString& valor)
    {
        for (int fila = 1; fila < v.StringGrid->RowCount(); ++fila)
            if (v.StringGrid->Cells(0, fila) == campo)
                v.StringGrid->SetCells(1, fila, valor);
    }
};

TEST_F(RegistroSinTabla, InsertsANewRowWithItsDefaults)
{
    Visto visto;
    Responder(&visto, [](TfGENEVLIS& v) {
        Valor(v, "Codigo", "B1");
        Valor(v, "CodigoVendedor", "5");
        v.pbGrabar->click();
    });
    // Fields and initial values pair up by position: "2;;Bea;" gives Serie 2, leaves Codigo empty,
    // gives Nombre Bea and leaves CodigoVendedor empty. An empty key with an empty mode creates a
    // row.
    EXPECT_TRUE(TModuloDatos::MantenerRegistroSinTabla("CLIENTES", "", "Serie;Codigo;Nombre;VENDEDOR>CodigoVendedor",
                                                       "2;;Bea;", "", ""));
    EXPECT_EQ(visto.titulo, "Crear Registro en la Tabla CLIENTES");
    EXPECT_EQ(visto.fijas, 1);
    EXPECT_EQ(visto.filas, (QStringList{"Campo|Valor|-", "Serie|2|e", "Codigo||e", "Nombre|Bea|e", "CodigoVendedor||e"}));
    // There is a line for each field, empty where it has no lookup, so the lines stay in step with
    // the rows.
    EXPECT_EQ(visto.conexiones, (QStringList{"", "", "", "VENDEDOR>CodigoVendedor"}));
    // The table component writes an unset number as 0.
    EXPECT_EQ(Clientes(), (QStringList{"1|A7|Ana|10|", "2|B1|Bea|0|5"}));
    // The mode stays set after the call, which is why TearDown clears it.
    EXPECT_EQ(ModoVisorCampos, "VisorAgregarDatos");
}

TEST_F(RegistroSinTabla, EditsTheRowOfTheKeyAndSkipsRefusedValues)
{
    Visto visto;
    Responder(&visto, [](TfGENEVLIS& v) {
        Valor(v, "Nombre", "Ana María");
        // Not a number, so this value is refused for an INT column. The call still returns true,
        // saves the name and leaves Saldo at 10.
        Valor(v, "Saldo", "mucho");
        v.pbGrabar->click();
    });
    // The key gives Serie 1 and Codigo A7 in the order of the primary key, and the semicolon at
    // its end adds no third value.
    EXPECT_TRUE(TModuloDatos::MantenerRegistroSinTabla("CLIENTES", "1;A7;", "Nombre;Saldo", "", "Editar", "EMPRESA1"));
    EXPECT_EQ(visto.titulo, "Editar Registro en la Tabla CLIENTES");
    // The key rows are fixed; the values are the row's own.
    EXPECT_EQ(visto.fijas, 3);
    EXPECT_EQ(visto.filas, (QStringList{"Campo|Valor|-", "Serie|1|-", "Codigo|A7|-", "Nombre|Ana|e", "Saldo|10|e"}));
    // CodigoVendedor was null and was not among the fields asked for, yet saving the row writes it
    // as 0.
    EXPECT_EQ(Clientes(), QStringList{"1|A7|Ana María|10|0"});
    EXPECT_EQ(Mensajes(), QStringList{"¡El valor Saldo = mucho es incorrecto!"});
}

TEST_F(RegistroSinTabla, EndsFalseWithoutTheViewerOrWithoutSaving)
{
    struct Caso {
        const char* que;
        const char* tabla;
        const char* clave;
        const char* campos;
        const char* modo;
        // How many times the viewer appears in the case: 0 when the call has to give up before
        // showing it.
        int mostrado;
    };
    // The row 1 to 6 exists in SEIS, so that case fails for the number of its key fields and not
    // for a missing row. The last case has no script queued, and the viewer then ends as
    // cancelled.
    const Caso casos[] = {
        {"a key no row has", "CLIENTES", "1;ZZ", "Nombre", "Editar", 0},
        {"no key to edit", "CLIENTES", "", "Nombre", "Editar", 0},
        {"a key of six fields", "SEIS", "1;2;3;4;5;6", "Texto", "Editar", 0},
        {"nothing to ask", "CLIENTES", "", "", "", 0},
        {"a table that cannot be opened", "NOEXISTE", "", "Nombre", "", 0},
        {"a name that is no table name", "CLIENTES;DROP TABLE SEIS", "", "Nombre", "", 0},
        {"the viewer cancelled", "CLIENTES", "1;A7", "Nombre", "Editar", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Shown() adds up over the whole test, so each case is measured by the difference.
        const int antes = dialogos.Shown();
        EXPECT_FALSE(TModuloDatos::MantenerRegistroSinTabla(c.tabla, c.clave, c.campos, "", c.modo, ""));
        EXPECT_EQ(dialogos.Shown() - antes, c.mostrado);
    }
    EXPECT_EQ(Clientes(), QStringList{"1|A7|Ana|10|"});
}

TEST_F(RegistroSinTabla, ARefusedPostIsToldAndNothingSaved)
{
    Visto visto;
    // The key of a row that exists already.
    Responder(&visto, [](TfGENEVLIS& v) { v.pbGrabar->click(); });
    // Serie 1 with Codigo A7 is already taken, so the primary key refuses the insert after the
    // viewer was accepted. The call must then tell the user and return false.
    EXPECT_FALSE(TModuloDatos::MantenerRegistroSinTabla("CLIENTES", "", "Serie;Codigo;Nombre", "1;A7;Otra", "", ""));
    EXPECT_EQ(Mensajes(), QStringList{"¡No ha sido posible grabar el registro!"});
    // Still "Ana" and still one row: "Otra" neither replaced the old row nor came in as a second.
    EXPECT_EQ(Clientes(), QStringList{"1|A7|Ana|10|"});
}

} // namespace
