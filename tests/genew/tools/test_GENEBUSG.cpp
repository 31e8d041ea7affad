// The record search and the company switch that relies on it.
#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEBUSG.h"
#include "platform/component/TApplication.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TEdit.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList mensajes;

void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajes << Tipo + "|" + Texto;
    Respuesta.clear();
}

class Busqueda : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterSqliteProvider();
        guardadas = {NombreServidorSQL, AliasBaseDatosModelo, AliasBaseDatosGeneral, ProviderMSSQL};
        NombreServidorSQL = dir.path();
        AliasBaseDatosModelo = "EMPRESA";
        AliasBaseDatosGeneral = "GENERAL";
        ProviderMSSQL = "SQLite";
        CodigoEmpresaActual = 0;
        mensajes.clear();
        busquedaAnterior = OnBuscarDatos;
        marco = std::make_unique<TfGENEINIC>(Application());
        // After the frame, which installs its own message service.
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        for (const char* b : {"EMPRESA", "GENERAL", "EMPRESA1", "EMPRESA2"})
            ASSERT_TRUE(marco->CreacionBaseDatosOK(b));
        marco->IniciarConexiones();
        Sql("CREATE TABLE EMPRESA (Codigo SMALLINT NOT NULL PRIMARY KEY, Nombre VARCHAR(40))");
        Sql("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (1, 'Primera')");
        Sql("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (2, 'Segunda')");
        for (const char* b : {"EMPRESA1", "EMPRESA2"}) {
            TModuloDatos::EjecutarSentenciaSQL("CREATE TABLE DONDE (Nombre VARCHAR(20))", QString("?") + b, "");
            TModuloDatos::EjecutarSentenciaSQL(QString("INSERT INTO DONDE VALUES ('%1')").arg(b), QString("?") + b,
                                               "");
        }
    }
    void TearDown() override
    {
        OnBuscarDatos = busquedaAnterior;
        ServicioMensaje = servicioAnterior;
        marco.reset();
        NombreServidorSQL = guardadas[0];
        AliasBaseDatosModelo = guardadas[1];
        AliasBaseDatosGeneral = guardadas[2];
        ProviderMSSQL = guardadas[3];
        CodigoEmpresaActual = 0;
    }
    static QString Sql(const QString& sentencia, const QString& base = "DatabaseGeneral")
    {
        return TModuloDatos::EjecutarSentenciaSQL(sentencia, base, "");
    }
    QString BaseEmpresa() { return marco->ConexionKVO("Database")->DatabaseName(); }

    QTemporaryDir dir;
    QStringList guardadas;
    std::unique_ptr<TfGENEINIC> marco;
    TServicioMensaje servicioAnterior = nullptr;
    TBuscarDatosProc busquedaAnterior = nullptr;
};

} // namespace

TEST_F(Busqueda, ElegirUnaEmpresaMueveLasConexiones)
{
    RegistrarBusquedaDatos();
    TScriptedModalDialogs dialogos;
    // The user types the start of the second code and accepts.
    dialogos.Add([](TForm& form) {
        auto& busqueda = dynamic_cast<TfGENEBUSG&>(form);
        busqueda.EditBusqueda->setText("2");
        busqueda.EditBusqueda->textEdited("2");
        busqueda.pbAceptar->click();
    });
    marco->CambioEmpresa();
    EXPECT_EQ(dialogos.Shown(), 1);
    EXPECT_EQ(CodigoEmpresaActual, 2);
    EXPECT_EQ(BaseEmpresa(), "EMPRESA2");
    EXPECT_EQ(Sql("SELECT Nombre FROM DONDE", "Database"), "EMPRESA2");
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join("\n").toStdString();
}

TEST_F(Busqueda, CancelarDejaLaEmpresaCeroYLasConexionesDondeEstaban)
{
    RegistrarBusquedaDatos();
    marco->ActivarBaseDatosEmpresa(1);
    CodigoEmpresaActual = 1;
    TScriptedModalDialogs dialogos;
    dialogos.Add([](TForm& form) { dynamic_cast<TfGENEBUSG&>(form).pbCancelar->click(); });
    marco->CambioEmpresa();
    EXPECT_EQ(CodigoEmpresaActual, 0);
    EXPECT_EQ(BaseEmpresa(), "EMPRESA1");
}

TEST_F(Busqueda, ElPrimerRegistroYUnaTablaVacia)
{
    TfGENEBUSG form(Application());
    ASSERT_TRUE(form.Preparar("EMPRESA", 0));
    EXPECT_EQ(form.ValoresClave()[0].AsString(), "1"); // opens on the first key
    Sql("DELETE FROM EMPRESA");
    TfGENEBUSG vacia(Application());
    ASSERT_TRUE(vacia.Preparar("EMPRESA", 0));
    EXPECT_TRUE(vacia.ValoresClave().IsNull());
}

TEST_F(Busqueda, SinBusquedaInstaladaSeAvisaYNoCambiaNada)
{
    OnBuscarDatos = nullptr;
    CodigoEmpresaActual = 1;
    marco->CambioEmpresa();
    EXPECT_EQ(CodigoEmpresaActual, 0);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith("E|")) << mensajes[0].toStdString();
}
