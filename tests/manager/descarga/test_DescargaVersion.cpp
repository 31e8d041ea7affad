// The version download: which packages are fetched, checked and extracted
// where, what a bad package leaves behind, and the manager's own executable
// replaced under a running program. From a local folder and from a
// loopback https server; nothing leaves this machine.
#include "manager/DescargaVersion.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/rtl/Exceptions.h"

#include "support/PaquetesPrueba.h"
#include "support/ServidorDescargasPrueba.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

namespace {

using TTipo = TEntradaZip::TTipo;

// A missing or unreadable file comes back as the text "<no existe>", so a comparison fails with a
// telling value and an absent file is not mistaken for an empty one.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Creates the parent folders first, so callers can name paths in folders that do not exist yet.
// The ASSERT leaves only this helper: the test is marked as failed but its body goes on.
void Escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(datos);
}

// Every file under the folder, relative, sorted.
QStringList Contenido(const QString& carpeta)
{
    QStringList r;
    QDirIterator it(carpeta, QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(carpeta).relativeFilePath(it.next());
    // The iterator gives files in no fixed order. This sort goes by character code, capitals
    // before small letters, so the expected lists have to be written that way too: "ZAVUVO" comes
    // before "ayuda/finanzas.html".
    r.sort();
    return r;
}

QString Linea(const char* titulo, const char* archivo) { return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(titulo), archivo); }

// Runs each test twice: with false the packages are files under "servidor" in the temporary
// folder, with true they come from the https server. SetUp gives every run an old program, an
// empty structure folder and an outside folder whose one file shows whether anything was written
// there.
class DescargaVersion : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Saved before anything that can end SetUp early, because TearDown also runs after a skip
        // or a failed ASSERT and puts this value back.
        iniAnterior = ArchivoINI;
        ArchivoINI = d.filePath("ZAVUVO.INI");
        ASSERT_TRUE(clave.GuardarPublica(d.filePath("publica.pem")));
        if (GetParam()) {
            if (!https.Iniciar())
                GTEST_SKIP() << "openssl is not installed (scripts/setup.sh)";
            descarga.origen = {https.Base(), "cliente", "secreta", https.ArchivoCA()};
        } else {
            descarga.origen.servidor = QUrl::fromLocalFile(d.filePath("servidor")).toString();
        }
        for (const char* ruta : {"programa", "estructura", "fuera"})
            QDir().mkpath(d.filePath(ruta));
        Escribir(d.filePath("programa/ZAVUVO"), "programa viejo");
        Escribir(d.filePath("fuera/testigo"), "x");
        DirectorioEjecutable = d.filePath("programa") + u'/';
        PathBaseDatosGeneral = d.filePath("estructura") + u'/';
        CarpetaFTPClienteWebKVO.clear();
        // The settings are read once the INI path and the folders point into the temporary folder.
        // The new object replaces the old one whole, so the origin chosen above is carried over by
        // hand, and the key and executable paths have to be set after it.
        descarga = [this] {
            TDescargaVersion v = TDescargaVersion::DesdeConfiguracion();
            v.origen = descarga.origen;
            return v;
        }();
        descarga.clavePublica = d.filePath("publica.pem");
        descarga.ejecutableActual = d.filePath("programa/ZAVUVO");
    }
    void TearDown() override { ArchivoINI = iniAnterior; }

    // Publishes the package; with a bad signature when asked.
    void Publicar(const QString& ruta, const QByteArray& datos, bool firmaBuena = true)
    {
        QByteArray firma = clave.Firmar(datos);
        // Signs the same bytes with another key, so the package has a signature and only the key
        // behind it is wrong.
        if (!firmaBuena)
            firma = TClaveFirma().Firmar(datos);
        if (GetParam()) {
            https.Poner(ruta.toStdString(), datos);
            https.Poner((ruta + ".sig").toStdString(), firma);
        } else {
            // The folder holds the names as they are, not as the address encodes them.
            const QString archivo = d.filePath("servidor") + QUrl::fromPercentEncoding(ruta.toUtf8());
            Escribir(archivo, datos);
            Escribir(archivo + ".sig", firma);
        }
    }
    // The default tells a key that was never written from one holding "NO". "<sin valor>"
    // therefore means that the download did not touch the pending-update mark.
    QString Pendiente() const
    {
        return TModuloDatos::LeerValorArchivoINI(QString(), "Actualización de la Base de Datos",
                                                 "ActualizacionBDPendiente", "<sin valor>");
    }

    // Declared first and so destroyed last: the server and the download object are gone before the
    // folder is removed.
    QTemporaryDir d;
    QString iniAnterior;
    TClaveFirma clave;
    TServidorDescargasPrueba https;
    TDescargaVersion descarga;
};

TEST_P(DescargaVersion, PaquetesElegidos)
{
    Publicar("/estandar/FINANZAS.ZIP", CrearZip({{"finanzas/FINANZAS", "f"}, {"ayuda/finanzas.html", "h"}}));
    Publicar("/estandar/COMERCIAL.ZIP", CrearZip({{"COMERCIAL", "c"}}));
    Publicar("/estandar/SCRIPTS.ZIP", CrearZip({{"DATABASE.TXT", "d"}, {"mapas/EMPRESA.MAP", "m"}}));
    // The path is in address encoding: the space is %20 and Ñ, two bytes in UTF-8, is %C3%91. The
    // folder run decodes it to "Cliente Uno Ñ", the name that the matching case sets as
    // carpetaCliente.
    Publicar("/clientes/Cliente%20Uno%20%C3%91/ESPECIAL.ZIP", CrearZip({{"especial/APE1", "e"}}));
    // A decoy: if the special applications were taken from the standard folder, no/debe would turn
    // up in the program folder.
    Publicar("/estandar/ESPECIAL.ZIP", CrearZip({{"no/debe", "x"}}));
    // The good entry comes before the one that climbs out. The matching case expects neither on
    // disk, so one bad name has to stop the whole package and not just its own entry.
    Publicar("/estandar/PERSONAL.ZIP", CrearZip({{"PERSONAL", "p"}, {"../fuera/intruso", "x"}}));
    Publicar("/estandar/OBRAS.ZIP", CrearZip({{"OBRAS", "o"}}), false);
    QByteArray calidad = CrearZip({{"CALIDAD", "q"}});
    Publicar("/estandar/CALIDAD.ZIP", calidad);
    // Published, then changed on the way (or on the server): one byte differs.
    calidad[calidad.size() / 2] = char(calidad[calidad.size() / 2] ^ 1);
    if (GetParam())
        https.Poner("/estandar/CALIDAD.ZIP", calidad);
    else
        Escribir(d.filePath("servidor/estandar/CALIDAD.ZIP"), calidad);
    // Signed like a good package, so it passes the signature check and fails only as an archive.
    // Its case expects it to stay in DOWNLOAD with no error raised.
    Publicar("/estandar/COMPRAS.ZIP", "no es un archivo comprimido");

    // programa and estructura are compared whole and in sorted order, so an extra file fails a
    // case just as a missing one does. error is only a fragment that the message must contain, and
    // pedidas also fixes the order of the requests.
    const struct {
        const char* caso;
        QStringList elegidas;
        QString carpetaCliente;
        QStringList programa;   // files of the program folder afterwards
        QStringList estructura; // files of the structure folder afterwards
        const char* error;      // empty: no error
        QStringList pedidas;    // paths asked of the https server
    } casos[] = {
        {"nada elegido", {}, {}, {"ZAVUVO"}, {}, "", {}},
        {"módulos",
         {Linea("Finanzas", "FINANZAS.ZIP"), Linea("Comercial", "COMERCIAL.ZIP")},
         {},
         {"COMERCIAL", "DOWNLOAD/COMERCIAL.ZIP", "DOWNLOAD/FINANZAS.ZIP", "ZAVUVO", "ayuda/finanzas.html",
          "finanzas/FINANZAS"},
         {},
         "",
         {"/estandar/FINANZAS.ZIP", "/estandar/FINANZAS.ZIP.sig", "/estandar/COMERCIAL.ZIP",
          "/estandar/COMERCIAL.ZIP.sig"}},
        {"estructura",
         {Linea("Archivos Script de BBDD", "SCRIPTS.ZIP")},
         {},
         {"DOWNLOAD/SCRIPTS.ZIP", "ZAVUVO"},
         {"DATABASE.TXT", "mapas/EMPRESA.MAP"},
         "",
         {"/estandar/SCRIPTS.ZIP", "/estandar/SCRIPTS.ZIP.sig"}},
        {"especiales sin carpeta del cliente", {Linea("Aplicaciones Especiales", "ESPECIAL.ZIP")}, {}, {"ZAVUVO"}, {}, "", {}},
        {"especiales con carpeta del cliente",
         {Linea("Aplicaciones Especiales", "ESPECIAL.ZIP")},
         QString::fromUtf8("Cliente Uno Ñ"),
         {"DOWNLOAD/ESPECIAL.ZIP", "ZAVUVO", "especial/APE1"},
         {},
         "",
         {"/clientes/Cliente%20Uno%20%C3%91/ESPECIAL.ZIP", "/clientes/Cliente%20Uno%20%C3%91/ESPECIAL.ZIP.sig"}},
        {"no es un archivo: se salta",
         {Linea("Compras", "COMPRAS.ZIP")},
         {},
         {"DOWNLOAD/COMPRAS.ZIP", "ZAVUVO"},
         {},
         "",
         {"/estandar/COMPRAS.ZIP", "/estandar/COMPRAS.ZIP.sig"}},
        {"entrada que sale de su carpeta",
         {Linea("Personal", "PERSONAL.ZIP")},
         {},
         {"DOWNLOAD/PERSONAL.ZIP", "ZAVUVO"},
         {},
         "../fuera/intruso",
         {"/estandar/PERSONAL.ZIP", "/estandar/PERSONAL.ZIP.sig"}},
        {"firma de otra clave: nada se extrae",
         {Linea("Finanzas", "FINANZAS.ZIP"), Linea("Obras", "OBRAS.ZIP")},
         {},
         {"DOWNLOAD/FINANZAS.ZIP", "ZAVUVO"},
         {},
         "OBRAS.ZIP",
         {"/estandar/FINANZAS.ZIP", "/estandar/FINANZAS.ZIP.sig", "/estandar/OBRAS.ZIP", "/estandar/OBRAS.ZIP.sig"}},
        {"un byte cambiado: nada se extrae",
         {Linea("Calidad", "CALIDAD.ZIP")},
         {},
         {"ZAVUVO"},
         {},
         "CALIDAD.ZIP",
         {"/estandar/CALIDAD.ZIP", "/estandar/CALIDAD.ZIP.sig"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Every case starts from the old program alone. Folders emptied here may remain, which
        // does not matter because Contenido lists only files.
        QDir(d.filePath("programa/DOWNLOAD")).removeRecursively();
        for (const QString& f : Contenido(d.filePath("programa")))
            if (f != QLatin1String("ZAVUVO"))
                QFile::remove(d.filePath("programa/") + f);
        QDir(d.filePath("estructura")).removeRecursively();
        QDir().mkpath(d.filePath("estructura"));
        https.Olvidar();
        descarga.carpetaCliente = c.carpetaCliente;

        QString error;
        // Starts as true, so the false expected below can only come from Ejecutar. After an
        // exception it keeps this value and is not checked.
        bool reiniciar = true;
        try {
            reiniciar = descarga.Ejecutar(c.elegidas);
        } catch (const Exception& e) {
            error = e.Message();
        }
        if (*c.error) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_FALSE(reiniciar) << "no restart without the manager's package";
        }
        EXPECT_EQ(Contenido(d.filePath("programa")), c.programa);
        EXPECT_EQ(Contenido(d.filePath("estructura")), c.estructura);
        EXPECT_EQ(Contenido(d.filePath("fuera")), QStringList("testigo"));
        EXPECT_EQ(Leer(d.filePath("programa/ZAVUVO")), "programa viejo");
        EXPECT_EQ(Pendiente(), "<sin valor>");
        if (GetParam()) {
            QStringList pedidas;
            for (const auto& r : https.Recibidas()) {
                pedidas << QString::fromStdString(r.ruta);
                EXPECT_FALSE(r.autorizacion.empty()) << "the account goes with every request, over TLS";
            }
            // Each package is followed by its signature. With FINANZAS and a badly signed OBRAS
            // all four requests are made and FINANZAS is still not extracted, so extraction has to
            // wait until every chosen package has been checked.
            EXPECT_EQ(pedidas, c.pedidas);
        }
    }
}

TEST_P(DescargaVersion, SinClavePublicaNoSeDescargaNada)
{
    Publicar("/estandar/FINANZAS.ZIP", CrearZip({{"FINANZAS", "f"}}));
    descarga.clavePublica.clear();
    try {
        descarga.Ejecutar({Linea("Finanzas", "FINANZAS.ZIP")});
        ADD_FAILURE() << "refused";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("clave pública")) << e.Message().toStdString();
    }
    // Not even a DOWNLOAD file may exist: the key is required before the first package is fetched,
    // not when its signature is checked.
    EXPECT_EQ(Contenido(d.filePath("programa")), QStringList("ZAVUVO"));
    if (GetParam()) {
        EXPECT_TRUE(https.Recibidas().empty());
    }
}

TEST_P(DescargaVersion, ElGestorSustituyeAlProgramaEnMarcha)
{
    // The running program is a copy of a real one, started from the file
    // that gets replaced.
    const QString programa = d.filePath("programa/ZAVUVO");
    QFile::remove(programa);
    ASSERT_TRUE(QFile::copy("/bin/sleep", programa));
    const auto permisos = QFileInfo(programa).permissions();
    // A binary is needed here: Linux refuses to open a running executable for writing, so the test
    // fails if the update writes into the file instead of putting a new one in its place.
    QProcess enMarcha;
    enMarcha.start(programa, {"30"});
    ASSERT_TRUE(enMarcha.waitForStarted());

    const QByteArray nuevo = "#!/bin/sh\necho version nueva\n";
    Publicar("/estandar/GESTOR.ZIP", CrearZip({{"ZAVUVO", nuevo, TTipo::Archivo, 0755}, {"LEEME.TXT", "l"}}));
    Publicar("/estandar/FINANZAS.ZIP", CrearZip({{"FINANZAS", "f"}}));
    bool reiniciar = false;
    // The chosen line says gestor.zip in small letters while the published file is GESTOR.ZIP, so
    // the name has to be matched without regard to case and the published spelling used for the
    // saved file.
    ASSERT_NO_THROW(reiniciar = descarga.Ejecutar(
                        {Linea("Gestor de Aplicaciones", "gestor.zip"), Linea("Finanzas", "FINANZAS.ZIP")}));
    EXPECT_TRUE(reiniciar);
    EXPECT_EQ(enMarcha.state(), QProcess::Running) << "the old program goes on";
    EXPECT_EQ(Leer(programa), nuevo);
    EXPECT_EQ(QFileInfo(programa).permissions(), permisos);
    // The manager's package marks the database update as pending; the module packages of the first
    // test leave the key unwritten.
    EXPECT_EQ(Pendiente(), "SI");
    EXPECT_EQ(Contenido(d.filePath("programa")),
              QStringList({"DOWNLOAD/FINANZAS.ZIP", "DOWNLOAD/GESTOR.ZIP", "DOWNLOAD/LEEME.TXT", "DOWNLOAD/ZAVUVO",
                           "FINANZAS", "ZAVUVO"}))
        << "the manager's package stays in the download folder";
    enMarcha.kill();
    enMarcha.waitForFinished();
}

TEST_P(DescargaVersion, UnPaqueteDelGestorSinElProgramaNoTocaNada)
{
    Publicar("/estandar/GESTOR.ZIP", CrearZip({{"OTRO", "x"}}));
    // The signature is good and the archive opens, yet without an entry for the executable the
    // update has to stop before replacing the program or marking an update as pending.
    EXPECT_THROW(descarga.Ejecutar({Linea("Gestor de Aplicaciones", "GESTOR.ZIP")}), Exception);
    EXPECT_EQ(Leer(d.filePath("programa/ZAVUVO")), "programa viejo");
    EXPECT_EQ(Pendiente(), "<sin valor>");
}

TEST(DescargaConfiguracion, AjustesDeLaInstalacion)
{
    QTemporaryDir d;
    const QString iniAnterior = ArchivoINI, trabajoAnterior = DirectorioTrabajo;
    ArchivoINI = d.filePath("ZAVUVO.INI");
    DirectorioTrabajo = d.path() + u'/';
    const struct {
        const char* clave;
        QString valor;
    } ajustes[] = {
        {"Servidor", "ftp://descargas.example"},
        {"Usuario", "cliente"},
        {"Clave", TfGENEINIC::EncriptarTextoKVO("s3creta ñ")},
        {"ClavePublica", "claves/publica.pem"},
        {"ArchivoCA", "/etc/autoridad.pem"},
        {"PaqueteFinanzas", "FIN2026.ZIP"},
    };
    for (const auto& a : ajustes)
        TModuloDatos::GrabarValorArchivoINI(QString(), "Descargas", a.clave, a.valor);
    const TDescargaVersion v = TDescargaVersion::DesdeConfiguracion();
    ArchivoINI = iniAnterior;
    DirectorioTrabajo = trabajoAnterior;
    EXPECT_EQ(v.origen.servidor, "ftp://descargas.example");
    EXPECT_EQ(v.origen.usuario, "cliente");
    EXPECT_EQ(v.origen.clave, "s3creta ñ") << "kept scrambled, used in the clear";
    EXPECT_EQ(v.clavePublica, d.filePath("claves/publica.pem")) << "relative to the installation";
    EXPECT_EQ(v.origen.archivoCA, "/etc/autoridad.pem");
    EXPECT_EQ(v.ejecutableGestor, "ZAVUVO");
    // PaqueteFinanzas changes only the file name of its own line; Comercial has no setting and
    // keeps COMERCIAL.ZIP.
    EXPECT_TRUE(v.Lineas().contains("Finanzas (FIN2026.ZIP)"));
    EXPECT_TRUE(v.Lineas().contains("Comercial (COMERCIAL.ZIP)"));
}

// The names end the test name, as in Origenes/DescargaVersion.PaquetesElegidos/carpeta.
INSTANTIATE_TEST_SUITE_P(Origenes, DescargaVersion, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "https" : "carpeta"; });

} // namespace
