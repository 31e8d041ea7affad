#pragma once
// The fixture of the manager's forms that first ask for a company: the data
// module on the structure fixture, the company search answering with a
// chosen code, company 1 "Uno SA" in the general database, user "ANA", and
// the globals they change put back afterwards.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"

#include <QCoreApplication>
#include <QDir>
#include <memory>

// The company choice answers with this company code (empty: cancelled).
struct EleccionEmpresa {
    static inline QString codigo;
    static bool Buscar(const QString& Tabla, int, const QString&, Variant& Valores)
    {
        if (Tabla != QLatin1String("EMPRESA") || codigo.isEmpty())
            return false;
        Valores = Variant::Array({Variant(codigo)});
        return true;
    }
};

// Where the manager's form captures are kept.
inline QString CapturaManager(const QString& Nombre)
{
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artifacts/manager");
    QDir().mkpath(carpeta);
    return QDir(carpeta).absoluteFilePath(Nombre);
}

template <typename TForma>
class EntornoEmpresaElegida : public EntornoEstructura {
protected:
    std::unique_ptr<TModuloDatos> modulo;
    std::unique_ptr<TForma> form;

    // Tables of EMPRESA1 that must exist before the data module starts.
    virtual void TablasAntesDelModulo() {}

    // Servicio answers the messages; Abreviatura is company 1's.
    void Preparar(TServicioMensaje Servicio, const QString& Abreviatura)
    {
        if (HasFatalFailure())
            return;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaInstalacion();
        TablasAntesDelModulo();
        if (HasFatalFailure())
            return;
        modulo.reset(new TModuloDatos(Application()));
        ServicioMensaje = Servicio;
        OnBuscarDatos = &EleccionEmpresa::Buscar;
        EleccionEmpresa::codigo = "1";
        ASSERT_TRUE(marco->CreacionTablaSQLOk("CAMPOUSR", "?GENERAL", ""));
        if (Filas("GENERAL", QStringLiteral("SELECT OBJECT_ID('EMPRESA')")).value(0).isEmpty()) {
            ASSERT_TRUE(marco->CreacionTablaSQLOk("EMPRESA", "?GENERAL", ""));
        }
        Ejecutar("GENERAL", "DELETE FROM EMPRESA");
        Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, 'Uno SA', '" + Abreviatura +
                                "')");
        CodigoUsuarioActual = "ANA";
    }
    void TearDown() override
    {
        form.reset();
        modulo.reset();
        OnBuscarDatos = busquedaAnterior;
        ServicioMensaje = servicioAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        CodigoUsuarioActual = usuarioAnterior;
        CodigoEmpresaActual = empresaAnterior;
        EntornoEstructura::TearDown();
    }
    // A new form, shown when a company was chosen.
    TForma& Abrir()
    {
        form = std::make_unique<TForma>(Application());
        if (form->EmpresaElegida())
            form->show();
        return *form;
    }

private:
    TServicioMensaje servicioAnterior = ServicioMensaje;
    TBuscarDatosProc busquedaAnterior = OnBuscarDatos;
    QString nivelAnterior = NivelCapturaIncidencias;
    QString usuarioAnterior = CodigoUsuarioActual;
    int empresaAnterior = CodigoEmpresaActual;
};
