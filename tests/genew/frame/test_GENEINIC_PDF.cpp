/*
 * Exercises three PDF services of the frame: signing through an external program, keeping PDF
 * printer settings in the registry, and printing page by page. For signing, the fixture names a
 * shell script in an INI file, the test picks the script's behaviour through the environment, and
 * the script writes down its arguments for the test to read back. Printing goes to fake printers
 * and fake dialogs, whose recorded jobs are then inspected, one of them down to its pixels. The
 * INI path, the message service and the silence level are globals, so what a test changes must be
 * put back before the next one runs.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/TRegistro.h"
#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"
#include "tests/platform/os/ImpresorasFalsas.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Filled by AnotarMensaje and shared by the tests, so a test that checks several failures clears
// it between them.
QStringList mensajesMostrados;
// Takes the place of the message service. Type and text are joined as "A|text", so one string
// comparison checks both. The by-reference parameter is left as the caller passed it.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajesMostrados << Tipo + "|" + Texto;
}

// The file is closed by the destructor of f, so the content is on disk when the function returns
// and another process can read it. A failed ASSERT leaves this helper but not the test that called
// it.
void EscribirArchivo(const QString& ruta, const QByteArray& contenido)
{
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido);
}

// An INI file naming a signer that records its arguments and behaves as
// QUORIX_FIRMADOR says: "ok", "texto" (an error text, exit 0), "fallo"
// (an error text, exit 3), "mudo" (exit 4, nothing said).
class FirmaPDF : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    QString argumentos;
    // This and the next initializer run when the fixture is constructed, before SetUp replaces the
    // globals, so they hold the values to restore.
    const QString iniAnterior = ArchivoINI;
    TServicioMensaje servicioAnterior = ServicioMensaje;

    void SetUp() override
    {
        // The blanks in the name check that the path from the INI line is started as one program
        // and not split into words.
        const QString firmador = carpeta.filePath("firmador con blancos.sh");
        argumentos = carpeta.filePath("argumentos");
        // The script ends each argument with a NUL byte, which no argument can contain, so blanks
        // and empty arguments survive the round trip. The record is written before the mode is
        // looked at, so failing modes leave their arguments too. Modes without a branch of their
        // own, such as "mudo", fall into the last one and exit with 4.
        EscribirArchivo(firmador, "#!/bin/sh\n"
                                  "printf '%s\\0' \"$@\" > \"$QUORIX_FIRMADOR_REGISTRO\"\n"
                                  "case \"$QUORIX_FIRMADOR\" in\n"
                                  "  ok) exit 0 ;;\n"
                                  "  texto) echo 'Certificado caducado' >&2; exit 0 ;;\n"
                                  "  fallo) echo 'No se encuentra el certificado' >&2; exit 3 ;;\n"
                                  "  *) exit 4 ;;\n"
                                  "esac\n");
        // A newly written file is not executable. Without this permission the script could not be
        // started and the signing tests would fail for the wrong reason.
        QFile::setPermissions(firmador, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ArchivoINI = carpeta.filePath("ZAVUVO.INI");
        EscribirArchivo(ArchivoINI, "[Configuración]\r\nProgramaFirmaPDF=\"" + firmador.toUtf8() + "\"\r\n");
        // The signer is a child process and inherits the environment, which is how it learns where
        // to write its record.
        qputenv("QUORIX_FIRMADOR_REGISTRO", argumentos.toLocal8Bit());
        ServicioMensaje = &AnotarMensaje;
        mensajesMostrados.clear();
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
    }
    void TearDown() override
    {
        ArchivoINI = iniAnterior;
        ServicioMensaje = servicioAnterior;
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
        qunsetenv("QUORIX_FIRMADOR");
        qunsetenv("QUORIX_FIRMADOR_REGISTRO");
    }
    // Reads back what the script recorded. An empty list means that there is no record, so the
    // signer did not run.
    QStringList Argumentos() const
    {
        QFile f(argumentos);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList a = QString::fromUtf8(f.readAll()).split(QChar(0));
        // The NUL after the last argument makes split add an empty element: "a", NUL, "b", NUL
        // gives "a", "b" and "". That extra element is dropped here.
        a.removeLast();
        return a;
    }
};

TEST_F(FirmaPDF, TheSignatureBoxTakesTheDefaultsOfMissingItems)
{
    qputenv("QUORIX_FIRMADOR", "ok");
    // An item left empty takes the default of its place in 20, 0, 100, 100. So "50,,200" keeps 50
    // and 200 and fills in 0 and 100. A text that is present but not a number does not get the
    // default: "x,5" starts with 0, not 20.
    const struct {
        QString posicion;
        QStringList caja;
    } casos[] = {
        {"", {"20", "0", "100", "100"}},
        {"50,,200", {"50", "0", "200", "100"}},
        {"10,20,30,40", {"10", "20", "30", "40"}},
        {"x,5", {"0", "5", "100", "100"}}, // not an integer: 0
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.posicion.toStdString());
        EXPECT_TRUE(TfGENEINIC::FirmarPDF("/datos/factura 7.pdf", "/datos/firmada 7.pdf", c.posicion, "AB12CD"));
        // The script truncates its record at each run, so a case sees its own arguments and not
        // those of the case before. The comparison also fixes the order: both paths, the
        // certificate text, "True", then the four box values.
        EXPECT_EQ(Argumentos(),
                  QStringList({"/datos/factura 7.pdf", "/datos/firmada 7.pdf", "AB12CD", "True"}) + c.caja);
    }
    EXPECT_TRUE(mensajesMostrados.isEmpty());
}

TEST_F(FirmaPDF, ASignerThatComplainsOrFailsMakesTheSignatureFail)
{
    const QString aviso = "A|Se ha producido un error al firmar el archivo PDF. Motivo: ";
    // An exit code of 0 is not enough for success: in "texto" the error text alone makes signing
    // fail, and the reason is that text as it stands. With a non-zero code the reason starts with
    // "Error: ", and if the program said nothing the code itself is reported.
    const struct {
        const char* modo;
        QString motivo;
    } casos[] = {
        {"texto", "Certificado caducado"},
        {"fallo", "Error: No se encuentra el certificado"},
        {"mudo", "Error: el programa de firma terminó con el código 4"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        mensajesMostrados.clear();
        qputenv("QUORIX_FIRMADOR", c.modo);
        EXPECT_FALSE(TfGENEINIC::FirmarPDF("/datos/a.pdf", "/datos/b.pdf", "", "AB12CD"));
        EXPECT_EQ(mensajesMostrados, QStringList{aviso + c.motivo});
    }
    // Silent: the warning goes to the process log.
    mensajesMostrados.clear();
    GradoSilencioProceso = "Silenciosa";
    EXPECT_FALSE(TfGENEINIC::FirmarPDF("/datos/a.pdf", "/datos/b.pdf", "", "AB12CD"));
    EXPECT_TRUE(mensajesMostrados.isEmpty());
    // The environment still holds "mudo" from the last turn of the loop, so the reason in the log
    // starts with "Error: ".
    EXPECT_TRUE(MensajeProceso.contains("Se ha producido un error al firmar el archivo PDF. Motivo: Error: "));
}

TEST_F(FirmaPDF, WithoutASignerSigningIsNotAvailable)
{
    // Opening for writing truncates the file, so the signer line written by SetUp is gone.
    EscribirArchivo(ArchivoINI, "[Configuración]\r\nOtro=1\r\n");
    EXPECT_FALSE(TfGENEINIC::FirmarPDF("/datos/a.pdf", "/datos/b.pdf", "", "AB12CD"));
    ASSERT_EQ(mensajesMostrados.size(), 1);
    EXPECT_TRUE(mensajesMostrados[0].contains("no disponible en esta plataforma"));
    // A signer that is not there.
    mensajesMostrados.clear();
    // This line has no section above it and no quotes around the path, and it is still found: the
    // message below is about starting the program, not about signing being unavailable.
    EscribirArchivo(ArchivoINI, "ProgramaFirmaPDF=" + carpeta.filePath("no existe").toUtf8() + "\r\n");
    EXPECT_FALSE(TfGENEINIC::FirmarPDF("/datos/a.pdf", "/datos/b.pdf", "", "AB12CD"));
    ASSERT_EQ(mensajesMostrados.size(), 1);
    EXPECT_TRUE(mensajesMostrados[0].contains("no se puede iniciar el programa de firma"));
}

TEST(ConfiguracionPDFCreator, ValuesGoToTheRegistryAndComeBack)
{
    QTemporaryDir carpeta;
    SetArchivoRegistro(carpeta.filePath("registro.json"));
    const QString iniAnterior = ArchivoINI;
    // The file does not exist yet, so the first calls find no key in it.
    ArchivoINI = carpeta.filePath("ZAVUVO.INI");

    // No key given and none in the INI file: the usual key.
    EXPECT_TRUE(TfGENEINIC::SetConfigPDFCreator("AutosaveDirectory=/home/ana/pdf\r\nUseAutosave=1\r\nAutosaveFilename=",
                                                QString()));
    EXPECT_EQ(TfGENEINIC::GetConfigPDFCreator("AutosaveDirectory,UseAutosave,AutosaveFilename", QString()),
              "AutosaveDirectory=/home/ana/pdf\r\nUseAutosave=1\r\nAutosaveFilename=");
    TRegistro registro;
    ASSERT_TRUE(registro.AbrirClave("HKEY_CURRENT_USER", "Software\\PDFCreator\\Program", false));
    EXPECT_EQ(registro.LeerTexto("UseAutosave"), "1");
    // Reading such a value back still gives "AutosaveFilename=", as checked above: a missing value
    // and an empty one look the same to the caller.
    EXPECT_FALSE(registro.ExisteValor("AutosaveFilename")); // an empty value writes nothing

    // The key of the INI line, and a key given by the caller.
    QFile ini(ArchivoINI);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Impresion]\r\nClaveRegistroPDFCreator=HKEY_LOCAL_MACHINE\\Software\\Otro PDF\r\n");
    // Closing flushes the line to disk. The functions under test open the file by its path and
    // would otherwise find it empty.
    ini.close();
    TfGENEINIC::SetConfigPDFCreator("UseAutosave=0", QString());
    EXPECT_TRUE(registro.AbrirClave("HKEY_LOCAL_MACHINE", "Software\\Otro PDF", false));
    EXPECT_EQ(TfGENEINIC::GetConfigPDFCreator("UseAutosave", QString()), "UseAutosave=0");
    // A key given by the caller wins over the INI line. The 1 stored at the start is still there,
    // so writing 0 under the other key did not touch it.
    EXPECT_EQ(TfGENEINIC::GetConfigPDFCreator("UseAutosave", "HKEY_CURRENT_USER\\Software\\PDFCreator\\Program"),
              "UseAutosave=1");

    // The temporary directory is deleted when the test ends, so the global must not go on pointing
    // into it.
    ArchivoINI = iniAnterior;
    SetArchivoRegistro(QString());
}

// Three A4 pages, the second landscape with a black square in its top-left corner.
QString DocumentoTresPaginas(const QTemporaryDir& carpeta)
{
    const QString ruta = carpeta.filePath("tres paginas.pdf");
    QPdfWriter escritor(ruta);
    // At 72 dots per inch one drawing unit is one point, so the square of 150 units measures 150
    // points on the page.
    escritor.setResolution(72);
    escritor.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the drawing origin is the corner of the sheet, and the square touches that
    // corner.
    escritor.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter lienzo(&escritor);
    lienzo.drawText(100, 100, "Uno");
    // The orientation applies to pages started afterwards, so it has to be set before newPage.
    escritor.setPageOrientation(QPageLayout::Landscape);
    escritor.newPage();
    lienzo.fillRect(QRect(0, 0, 150, 150), Qt::black);
    escritor.setPageOrientation(QPageLayout::Portrait);
    escritor.newPage();
    lienzo.drawText(100, 100, "Tres");
    // Ending the painter completes the file, which the caller opens by its path.
    lienzo.end();
    return ruta;
}

TEST(ImpresionPDF, EachPageIsAJobAndALandscapePageIsTurned)
{
    QTemporaryDir carpeta;
    const QString pdf = DocumentoTresPaginas(carpeta);
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    TfGENEINIC marco;

    marco.ImprimirPDF(pdf, "Almacén");
    ASSERT_EQ(impresoras.trabajos.size(), 3);
    EXPECT_TRUE(dialogos.impresoras.isEmpty());
    for (const auto& t : impresoras.trabajos)
        EXPECT_EQ(t.impresora, "Almacén");

    // The landscape page lies on the portrait sheet turned clockwise: its
    // top-left corner is now the sheet's top-right one.
    QPdfDocument trabajo;
    ASSERT_EQ(trabajo.load(impresoras.trabajos[1].archivo), QPdfDocument::Error::None);
    ASSERT_EQ(trabajo.pageCount(), 1);
    const QSizeF hoja = trabajo.pagePointSize(0);
    EXPECT_LT(hoja.width(), hoja.height());
    // The image has one pixel per point, so pixel positions can be compared directly with the 150
    // point square.
    QImage imagen(hoja.toSize(), QImage::Format_RGB32);
    imagen.fill(Qt::white);
    // The page is drawn over white because a rendered page may have a transparent background. The
    // temporary painter ends with the statement, before the pixels are read.
    QPainter(&imagen).drawImage(0, 0, trabajo.render(0, hoja.toSize()));
    // A point 20 pixels in from the top and right edges lies well inside the 150 point square. If
    // the page were not turned, the square would be at the top left, and if turned the other way
    // at the bottom left, so this pixel would be white. The limits 60 and 200 leave room for
    // smoothing.
    EXPECT_LT(qGray(imagen.pixel(imagen.width() - 20, 20)), 60);
    EXPECT_GT(qGray(imagen.pixel(20, 20)), 200);
    EXPECT_GT(qGray(imagen.pixel(imagen.width() - 20, imagen.height() - 20)), 200);

    // An unknown printer leaves the default one.
    impresoras.trabajos.clear();
    marco.ImprimirPDF(pdf, "No existe");
    ASSERT_EQ(impresoras.trabajos.size(), 3);
    EXPECT_EQ(impresoras.trabajos[0].impresora, "Oficina");
}

TEST(ImpresionPDF, WithoutAPrinterTheDialogChoosesAndItsCancelPrintsNothing)
{
    QTemporaryDir carpeta;
    const QString pdf = DocumentoTresPaginas(carpeta);
    TImpresorasFalsas impresoras;
    TDialogosFalsos dialogos;
    TfGENEINIC marco;

    marco.ImprimirPDF(pdf, "");
    // One entry means that the dialog was shown once. It was not accepted, so no job follows.
    EXPECT_EQ(dialogos.impresoras, QList<bool>{false});
    EXPECT_TRUE(impresoras.trabajos.isEmpty());

    dialogos.aceptarImpresora = true;
    dialogos.impresoraElegida = "Almacén";
    marco.ImprimirPDF(pdf, "");
    ASSERT_EQ(impresoras.trabajos.size(), 3);
    // The last job is checked to show that the chosen printer holds to the end of the document.
    EXPECT_EQ(impresoras.trabajos[2].impresora, "Almacén");

    // A missing document throws, unlike a failed signature, which shows a message and returns
    // false.
    EXPECT_THROW(marco.ImprimirPDF(carpeta.filePath("no existe.pdf"), "Oficina"), Exception);
}

} // namespace
