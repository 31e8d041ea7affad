/*
 * Checks that the data module keeps the lookup table chosen for a control as name=value lines in
 * BUSQUEDA.TXT. The fixture points the global DirectorioTrabajo at a temporary folder and the
 * message service at a recorder, then puts both back, since these globals outlive a test.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/rtl/TStringList.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList avisos;

// Keeps type and text joined by a colon, as in "A:No ha sido..."; the other two arguments are
// ignored.
void Registrar(const QString& Tipo, const QString& Texto, const QString&, QString&) { avisos << Tipo + ":" + Texto; }

class Busquedas : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    QString directorioAnterior;
    TServicioMensaje servicioAnterior = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        directorioAnterior = DirectorioTrabajo;
        DirectorioTrabajo = carpeta.path() + "/";
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Registrar;
        avisos.clear();
    }
    void TearDown() override
    {
        DirectorioTrabajo = directorioAnterior;
        ServicioMensaje = servicioAnterior;
    }
    // Reads the file without going through the getter under test.
    QStringList Archivo() const
    {
        TStringList lista;
        lista.LoadFromFile(carpeta.filePath("BUSQUEDA.TXT"));
        return lista.Lines();
    }
};

} // namespace

TEST_F(Busquedas, AMissingFileIsEmptyAndSavingAddsOrReplacesOnlyThatControl)
{
    EXPECT_EQ(TModuloDatos::GetTablaBusqueda("EditCliente"), "");
    EXPECT_EQ(TModuloDatos::SetTablaBusqueda("EditCliente", "CLIENTE"), "");
    EXPECT_EQ(TModuloDatos::SetTablaBusqueda("STOCKS.EditOperario", "OPERARIO"), "");
    EXPECT_EQ(TModuloDatos::SetTablaBusqueda("editcliente", "TEXTO"), ""); // names ignore case
    // The third save replaced the first line in place and took over its new spelling.
    EXPECT_EQ(Archivo(), QStringList({"editcliente=TEXTO", "STOCKS.EditOperario=OPERARIO"}));
    EXPECT_EQ(TModuloDatos::GetTablaBusqueda("EDITCLIENTE"), "TEXTO");
    EXPECT_EQ(TModuloDatos::GetTablaBusqueda("STOCKS.EditOperario"), "OPERARIO");
    // Keys match whole, so the stored STOCKS.EditOperario does not answer for EditOperario.
    EXPECT_EQ(TModuloDatos::GetTablaBusqueda("EditOperario"), "");
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(Busquedas, AFailedSaveWarnsWithTheReasonAndReadingGoesOn)
{
    // The folder does not exist, so the file cannot be created.
    DirectorioTrabajo = carpeta.path() + "/no/existe/";
    EXPECT_EQ(TModuloDatos::SetTablaBusqueda("EditCliente", "CLIENTE"), "");
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith(
        "A:No ha sido posible grabar los datos en la tabla de búsquedas. Motivo: Cannot create file"))
        << avisos[0].toStdString();
    EXPECT_EQ(TModuloDatos::GetTablaBusqueda("EditCliente"), "");
}
