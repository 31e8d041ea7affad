#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/component/TApplication.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList avisos; // "tipo|texto" of each message the frame was asked to show

void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto;
    Respuesta.clear();
}

class MensajesSimples : public TDialogos {
public:
    MensajesSimples() : m_anteriores(SetDialogos(this)) {}
    ~MensajesSimples() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString& texto) override { mensajes << texto; }
    QStringList mensajes;

private:
    TDialogos* m_anteriores;
};

// The frame, owned by the application, with its three connections on the
// embedded engine: EMPRESA1, GENERAL and EMPRESA2, each with a table DONDE
// naming its database.
class SentenciasSQL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterSqliteProvider();
        SetSqlDateFormat("mm/dd/yyyy");
        GradoSilencioProceso.clear();
        avisos.clear();

        marco = std::make_unique<TfGENEINIC>(Application());
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        Conexion("Database", "EMPRESA1");
        Conexion("DatabaseGeneral", "GENERAL");
        Conexion("DatabaseAlt", "EMPRESA2");
        const auto master = Auxiliar("master");
        for (const char* base : {"EMPRESA1", "GENERAL", "EMPRESA2"}) {
            master->Execute(QString("CREATE DATABASE ") + base);
            const auto db = Auxiliar(base);
            db->Execute("CREATE TABLE DONDE (Nombre VARCHAR(20))");
            db->Execute(QString("INSERT INTO DONDE VALUES ('%1')").arg(QString(base).toLower()));
        }
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        marco.reset();
        IdiomaAplicacion.clear();
        SetSqlDateFormat(QString());
    }

    void Conexion(const QString& nombre, const QString& catalogo)
    {
        auto* db = new TKVODatabase(marco.get());
        db->SetName(nombre);
        Configurar(*db, catalogo);
    }
    void Configurar(TKVODatabase& db, const QString& catalogo)
    {
        db.Params().SetText("DRIVER NAME=SQLite\r\nSERVER NAME=" + dir.path() + "\r\nDATABASE NAME=" + catalogo + "\r\n");
    }
    // A connection of the test's own, outside the frame.
    std::unique_ptr<TKVODatabase> Auxiliar(const QString& catalogo)
    {
        auto db = std::make_unique<TKVODatabase>();
        Configurar(*db, catalogo);
        db->Open();
        return db;
    }
    static QString Ejecutar(const QString& sql, const QString& base = "Database", const QString& opciones = "")
    {
        return TModuloDatos::EjecutarSentenciaSQL(sql, base, opciones);
    }

    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    TServicioMensaje servicioAnterior = nullptr;
    MensajesSimples simples;
};

} // namespace

TEST_F(SentenciasSQL, CadaNombreDeConexion)
{
    const QList<QPair<QString, QString>> casos = {
        {"Database", "empresa1"},        {"", "empresa1"},       {"master", "empresa1"},
        {"DatabaseGeneral", "general"},  {"DatabaseAlt", "empresa2"}, {"GENERAL", "general"},
        {"EMPRESA2", "empresa2"},        {"?EMPRESA2", "empresa2"},
    };
    for (const auto& [base, esperado] : casos) {
        SCOPED_TRACE(base.toStdString());
        EXPECT_EQ(Ejecutar("SELECT Nombre FROM DONDE", base), esperado);
    }
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(SentenciasSQL, FilasComoTextoYSentenciasSinFilas)
{
    EXPECT_EQ(Ejecutar("INSERT INTO DONDE VALUES ('otra')"), "");
    EXPECT_EQ(Ejecutar("insert into DONDE values (NULL)"), "");
    EXPECT_EQ(Ejecutar("SELECT Nombre, LEN(Nombre) FROM DONDE ORDER BY Nombre"), "|\r\nempresa1|8\r\notra|4");
    EXPECT_EQ(Ejecutar("  select COUNT(*) FROM DONDE", "Database", "NoEliminarUltimoCRLF"), "3\r\n");
    EXPECT_EQ(Ejecutar("WITH X AS (SELECT Nombre FROM DONDE) SELECT COUNT(*) FROM X"), "3");
    EXPECT_EQ(Ejecutar("SELECT Nombre FROM DONDE WHERE Nombre = 'nadie'"), "");
    EXPECT_EQ(Ejecutar("UPDATE DONDE SET Nombre = 'x' WHERE Nombre = 'nadie'"), "");
}

TEST_F(SentenciasSQL, LasCondicionesVaciasIncluyenNULL)
{
    Ejecutar("INSERT INTO DONDE VALUES (NULL)");
    Ejecutar("INSERT INTO DONDE VALUES ('')");
    // Double quotes become single ones; « = ''» also matches NULL.
    EXPECT_EQ(Ejecutar("SELECT COUNT(*) FROM DONDE WHERE Nombre = \"\""), "2");
    EXPECT_EQ(Ejecutar("SELECT COUNT(*) FROM DONDE WHERE Nombre <> ''"), "1");
}

TEST_F(SentenciasSQL, UnFalloDevuelveErrorYAvisaSalvoSilenciosa)
{
    const QString sql = "SELECT X FROM NO_EXISTE";
    // "No Crear Tabla": the missing table is not looked up in the structure files.
    const QString resultado = Ejecutar(sql, "DatabaseGeneral", "No Crear Tabla");
    ASSERT_TRUE(resultado.startsWith("Error. No es posible ejecutar la sentencia SQL. Motivo: "));
    EXPECT_TRUE(resultado.contains("NO_EXISTE"));
    EXPECT_EQ(avisos, QStringList({"A|" + resultado}));
    EXPECT_EQ(simples.mensajes, QStringList({"Hay un error en la siguiente Sentencia SQL: \r\n" + sql}));

    avisos.clear();
    simples.mensajes.clear();
    EXPECT_EQ(Ejecutar(sql, "DatabaseGeneral", "Silenciosa"), resultado);
    EXPECT_EQ(Ejecutar("DELETE FROM NO_EXISTE", "Database", "Silenciosa").left(6), "Error.");
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(SentenciasSQL, SinMarcoNoHayConexion)
{
    marco.reset();
    ASSERT_EQ(fGENEINIC, nullptr);
    EXPECT_EQ(Ejecutar("SELECT 1", "Database", "Silenciosa"),
              "Error. No es posible ejecutar la sentencia SQL. Motivo: Missing Connection or ConnectionString");
}

TEST_F(SentenciasSQL, LasRutinasComunesLleganAlModuloDeDatos)
{
    Ejecutar("CREATE TABLE FILTRO (NombreTabla VARCHAR(30), Descripcion VARCHAR(60))");
    Ejecutar("INSERT INTO FILTRO VALUES ('SQL', 'Ventas por cliente')");
    Ejecutar("INSERT INTO FILTRO VALUES ('SQL', 'Client''s list')");
    Ejecutar("CREATE TABLE TXIDIOMA (ClaveTexto VARCHAR(60), Texto VARCHAR(60))", "DatabaseGeneral");
    Ejecutar("INSERT INTO TXIDIOMA VALUES ('Ventas por cliente', 'Sales by customer')", "DatabaseGeneral");
    Ejecutar("INSERT INTO TXIDIOMA VALUES ('Client''s list', 'Lista de O''Neil')", "DatabaseGeneral");
    IdiomaAplicacion = "EN";
    EXPECT_EQ(TraducirNombreConsulta("Sales by customer"), "Ventas por cliente");
    EXPECT_EQ(TraducirNombreConsulta("Lista de O'Neil"), "Client's list");
    EXPECT_EQ(TraducirNombreConsulta("Desconocida"), "Desconocida");
    EXPECT_TRUE(avisos.isEmpty());
}
