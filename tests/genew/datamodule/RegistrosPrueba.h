#pragma once
// Record tools on the embedded engine: the frame and data module of
// EntornoUsuarios, tables of EMPRESA1 opened through the frame, and the
// frame's message-list mode kept by the recorded messages; and a data
// module on the installation of EntornoEstructura.
#include "UsuariosPrueba.h"

#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// As ResponderMensaje, but messages go to ListaMensajes while the list mode is on.
inline void ResponderMensajeConLista(const QString& Tipo, const QString& Texto, const QString& Defecto,
                                     QString& Respuesta)
{
    if (ListaMensajesActivada && (Tipo == "I" || Tipo == "A" || Tipo == "E")) {
        ListaMensajes += Texto + "\r\n";
        return;
    }
    ResponderMensaje(Tipo, Texto, Defecto, Respuesta);
}

class EntornoRegistros : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL"; // the other tables are the company's
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        // Before the module: it keeps the catalogue answers it has read.
        CrearTablas();
        usuarios->CrearModulo();
        ServicioMensaje = &ResponderMensajeConLista;
        BufferRegistroCopiado.clear();
        ResponsabilidadDocumentalActivada = false;
    }
    void TearDown() override
    {
        tablas.clear();
        ResponsabilidadDocumentalActivada = false;
        BufferRegistroCopiado.clear();
        TransaccionActiva = false;
        CambiosEnTransaccion = false;
        usuarios.reset();
        AliasBaseDatosGeneral = aliasAnterior;
    }

    virtual void CrearTablas() {}
    static QString Sql(const QString& Sentencia, const QString& Base = "Database")
    {
        return TModuloDatos::EjecutarSentenciaSQL(Sentencia, Base, "");
    }
    // An open table of the company, owned by the frame.
    TKVOTable* Tabla(const QString& Nombre, const QString& Base = "EMPRESA1")
    {
        auto t = std::make_unique<TKVOTable>(&marco);
        t->SetDatabaseName(Base);
        t->SetTableName(Nombre);
        t->Open();
        tablas.push_back(std::move(t));
        return tablas.back().get();
    }
    TModuloDatos& Modulo() { return *usuarios->modulo; }

    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    std::vector<std::unique_ptr<TKVOTable>> tablas;
    QString aliasAnterior;
};

// The program's path the data module is given.
inline QString ejecutableModulo;
inline QString EjecutableModulo() { return ejecutableModulo; }

// A data module on the installation of EntornoEstructura: incidents off, the
// working folder and INI file in the test's folder, no company chosen; the
// globals it changes (and the message service) are restored afterwards.
class EntornoModulo : public EntornoEstructura {
protected:
    QString nivelAnterior, usuarioAnterior, iniAnterior;
    int empresaAnterior = 0;
    TServicioMensaje servicioAnterior = nullptr;
    std::unique_ptr<TModuloDatos> modulo;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        usuarioAnterior = CodigoUsuarioActual;
        empresaAnterior = CodigoEmpresaActual;
        iniAnterior = ArchivoINI;
        servicioAnterior = ServicioMensaje;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        DirectorioTrabajo = carpeta.path() + u'/';
        ArchivoINI = DirectorioTrabajo + QStringLiteral("ZAVUVO.INI");
        CodigoEmpresaActual = 0;
    }
    void TearDown() override
    {
        modulo.reset();
        ServicioMensaje = servicioAnterior;
        TModuloDatos::ArchivoEjecutablePrograma = nullptr;
        NivelCapturaIncidencias = nivelAnterior;
        CodigoUsuarioActual = usuarioAnterior;
        CodigoEmpresaActual = empresaAnterior;
        ArchivoINI = iniAnterior;
        EntornoEstructura::TearDown();
    }

    // The program the module takes itself for.
    static void Ejecutable(const QString& Ruta)
    {
        ejecutableModulo = Ruta;
        TModuloDatos::ArchivoEjecutablePrograma = &EjecutableModulo;
    }
    // CAMPOUSR of the general database, read by the module on creation.
    void CamposUsuario()
    {
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
    }
};
