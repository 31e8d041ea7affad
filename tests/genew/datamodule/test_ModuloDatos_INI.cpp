#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/rtl/Exceptions.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ServiciosINI : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        anteriorINI = ArchivoINI;
        anteriorTrabajo = DirectorioTrabajo;
        ArchivoINI = dir.filePath("ZAVUVO.INI");
        DirectorioTrabajo = dir.path() + "/";
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Backup MS SQL Server]\r\nCarpeta=/copias\r\nVacia=\r\n\r\n"
                               "[Configuración]\r\nCarpeta=/otra\r\nUltimaFechaActualizacion=20240131\r\n")
                    .toUtf8());
    }
    void TearDown() override
    {
        ArchivoINI = anteriorINI;
        DirectorioTrabajo = anteriorTrabajo;
    }

    QTemporaryDir dir;
    QString anteriorINI, anteriorTrabajo;
};

} // namespace

TEST_F(ServiciosINI, LecturaSinSeccionYConSeccion)
{
    // Without a section: the first line of the name in the whole file.
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", "carpeta", "d"), "/copias");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", "UltimaFechaActualizacion", "d"), "20240131");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", "Vacia", "d"), "d");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", "NoEsta", "d"), "d");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("NOEXISTE.INI", "Carpeta", "d"), "d");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI(dir.path(), "Carpeta", "d"), "d") << "unreadable: empty";

    // With a section; a relative file name lies in the installation folder.
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", QStringLiteral("Configuración"), "Carpeta", "d"), "/otra");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("ZAVUVO.INI", "Backup MS SQL Server", "Carpeta", "d"), "/copias");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", "Backup MS SQL Server", "Vacia", "d"), "d");
    EXPECT_EQ(TModuloDatos::LeerValorArchivoINI("", "Otra Sección", "Carpeta", "d"), "d");
}

TEST_F(ServiciosINI, Grabacion)
{
    const QByteArray original = Leer(ArchivoINI);
    // An existing key is replaced in place.
    TModuloDatos::GrabarValorArchivoINI("", "Backup MS SQL Server", "Carpeta", "/nuevas");
    // A new section goes after an empty line at the end.
    TModuloDatos::GrabarValorArchivoINI("", QStringLiteral("Configuración Ana"), "NivelAccesoIA", "Total");
    QByteArray esperado = original;
    esperado.replace("Carpeta=/copias", "Carpeta=/nuevas");
    esperado += QStringLiteral("\r\n[Configuración Ana]\r\nNivelAccesoIA=Total\r\n").toUtf8();
    EXPECT_EQ(Leer(ArchivoINI), esperado);

    // A file that does not exist is created holding the section and the key.
    TModuloDatos::GrabarValorArchivoINI("TAREA.INI", "Tarea", "Hora", "22:00");
    EXPECT_EQ(Leer(dir.filePath("TAREA.INI")), "[Tarea]\r\nHora=22:00\r\n");
    struct stat datos {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("TAREA.INI")).constData(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 07777, mode_t(0660));

    // A file that cannot be written raises to the caller.
    EXPECT_THROW(TModuloDatos::GrabarValorArchivoINI(dir.filePath("no/hay/carpeta.ini"), "S", "K", "V"), EFCreateError);
}

TEST_F(ServiciosINI, Normalizacion)
{
    const struct {
        const char* datos;
        const char* esperado;
    } casos[] = {
        {"[A]\r\nx=1\r\n[B]\r\ny=2", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2"},
        {"[A]\r\nx=1\r\n\r\n[B]\r\ny=2", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2"},
        {"\r\n[A]\r\nx=1", "\r\n[A]\r\nx=1"}, // the CR LF put before the first "[" goes again
        {"x=1\r\n[A]", "x=1\r\n\r\n[A]"},
        {"[A]\r\nFiltro=[Codigo]>5", "[A]\r\nFiltro=[Codigo]>5"}, // a "[" inside a value stays
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TModuloDatos::NormalizarArchivoINI(QString::fromUtf8(c.datos)), QString::fromUtf8(c.esperado))
            << c.datos;
}
