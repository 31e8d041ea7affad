/*
 * Checks how TfGENEINIC passes documents to an external tool, extracts text from Word and RTF
 * files, and converts margins into a page rectangle. The tool tests share a fixture that points
 * the global program and temporary folders at a throwaway tree; the tool finds its record folder
 * through an environment variable and leaves there its arguments, parameters and values, which the
 * tests compare byte for byte. The page tests replace the printer measurer with one that returns
 * fixed figures. Since folders, environment, current directory and measurer are process-wide, each
 * is put back afterwards.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Impresoras.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TRichEdit.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. A test that must
// tell the two apart has to ask QFile::exists as well.
QByteArray LeerBytes(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The frame beside a document tool that records its arguments and files,
// in a program folder whose path holds blanks.
class HerramientaDocumentos : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TDialogosFalsos dialogos;
    QTemporaryDir raiz;
    QString programa, temporal, registro;
    // These copies are taken when the fixture is built, before SetUp overwrites the globals, so
    // TearDown can restore the real values.
    const QString ejecutableAnterior = DirectorioEjecutable, temporalAnterior = DirectorioTemporalWindows;
    const QString carpetaActual = QDir::currentPath();

    void SetUp() override
    {
        ASSERT_TRUE(raiz.isValid());
        programa = raiz.filePath("Programa con blancos/");
        temporal = raiz.filePath("temporal/");
        registro = raiz.filePath("registro");
        for (const QString& c : {programa, temporal, registro})
            ASSERT_TRUE(QDir().mkpath(c));
        // The tool is linked, not copied, under the name the frame starts. Removing it in a test
        // deletes the link and leaves the built tool in place.
        ASSERT_TRUE(QFile::link(QStringLiteral(QUORIX_HERRAMIENTA_DOCUMENTOS), programa + "KVOLEXTDX"));
        DirectorioEjecutable = programa;
        DirectorioTemporalWindows = temporal;
        qputenv("QUORIX_HERRAMIENTA_REGISTRO", registro.toLocal8Bit());
        // A value left in the environment would change what the tool writes, so tests start with
        // none and set it themselves when they want a signature result.
        qunsetenv("QUORIX_HERRAMIENTA_FIRMA");
    }
    void TearDown() override
    {
        DirectorioEjecutable = ejecutableAnterior;
        DirectorioTemporalWindows = temporalAnterior;
        // Running the tool leaves the process in the program folder, which lies inside raiz.
        // Moving back here comes before raiz is destroyed with the fixture and its tree deleted.
        QDir::setCurrent(carpetaActual);
        qunsetenv("QUORIX_HERRAMIENTA_REGISTRO");
        qunsetenv("QUORIX_HERRAMIENTA_FIRMA");
    }

    // The tool ends each argument with a NUL, so two arguments split into three pieces and the
    // last, empty one is dropped. An empty first argument survives as an empty string. With no
    // record file the list comes back empty, and the size checks fail.
    QStringList Argumentos() const
    {
        QStringList a = QString::fromUtf8(LeerBytes(registro + "/argumentos")).split(QChar(0));
        a.removeLast(); // after the last NUL
        return a;
    }
    // Hidden files are listed too, so a leftover with a dotted name would also be noticed.
    QStringList ArchivosTemporales() const { return QDir(temporal).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(HerramientaDocumentos, EachOperationHandsItsFilesToTheToolAndRemovesThem)
{
    const QString documento = QStringLiteral("/datos/Año 2026/Oferta Núñez.docx");
    const QString valores = QStringLiteral("Cliente=Peña & Cía\nImporte=10 €");
    // One row per operation: the call, the command word expected as first argument, and the second
    // line of the parameter file. For rows with conValores that line ends in a path known only
    // after the run, so the test appends it then. The XLS row expects an empty command word but
    // the same parameter lines as the other prints.
    struct Caso {
        const char* nombre;
        std::function<void(TfGENEINIC&)> operacion;
        QString comando, linea2; // the second parameter line without its value file
        bool conValores;
    } casos[] = {
        {"reemplazar", [&](TfGENEINIC& m) { m.ReemplazarValoresDocumentoWord(documento, valores); },
         "ReemplazarValoresDocumentoWord", "PathArchivoValores=", true},
        {"abrir", [&](TfGENEINIC& m) { m.AbrirDocumentoWord(documento, valores); }, "AbrirDocumentoWord",
         "PathArchivoValores=", true},
        {"imprimir DOC", [&](TfGENEINIC& m) { m.ImprimirDocumentoExt(documento, "Almacén 2", "DOC"); },
         "ImprimirDocumentoWord", "NombreImpresora=Almacén 2", false},
        {"imprimir PDF", [&](TfGENEINIC& m) { m.ImprimirDocumentoExt(documento, "Oficina", "PDF"); },
         "ImprimirDocumentoPDF", "NombreImpresora=Oficina", false},
        {"imprimir XLS", [&](TfGENEINIC& m) { m.ImprimirDocumentoExt(documento, "Oficina", "XLS"); }, "",
         "NombreImpresora=Oficina", false},
    };
    // Upper-case GUID without braces; the anchors reject anything before or after it.
    const QRegularExpression guid("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The record folder is emptied between cases. Otherwise the values file recorded by
        // "abrir" would still be there for the print cases, which expect none.
        QDir(registro).removeRecursively();
        QDir().mkpath(registro);
        // Starting from another folder makes the later current-directory check meaningful: the
        // operation itself must have moved to the program folder.
        QDir::setCurrent(raiz.path());
        c.operacion(marco);

        const QStringList args = Argumentos();
        ASSERT_EQ(args.size(), 2); // an empty command word stays an argument of its own
        EXPECT_EQ(args[0], c.comando);
        const QFileInfo ini(args[1]);
        EXPECT_EQ(ini.absolutePath() + "/", QDir(temporal).absolutePath() + "/");
        EXPECT_EQ(ini.suffix(), "INI");
        EXPECT_TRUE(guid.match(ini.completeBaseName()).hasMatch()) << ini.completeBaseName().toStdString();

        // The value file shares the GUID of the parameter file and differs only in its extension,
        // so its path can be worked out from the second argument.
        const QString val = temporal + ini.completeBaseName() + ".VAL";
        const QString linea2 = c.conValores ? c.linea2 + val : c.linea2;
        // Windows-1252, every line ended by CR LF.
        EXPECT_EQ(LeerBytes(registro + "/parametros"),
                  ToWindows1252("PathDocumento=" + documento + "\r\n" + linea2 + "\r\n"));
        // The values were given with a bare LF between the lines and nothing after the last; the
        // file must have CR LF in both places.
        if (c.conValores)
            EXPECT_EQ(LeerBytes(registro + "/valores"), ToWindows1252("Cliente=Peña & Cía\r\nImporte=10 €\r\n"));
        else
            EXPECT_FALSE(QFile::exists(registro + "/valores"));
        // By now the tool has already recorded the contents, so an empty folder shows that the
        // parameter and value files were removed after use.
        EXPECT_TRUE(ArchivosTemporales().isEmpty()) << ArchivosTemporales().join(' ').toStdString();
        EXPECT_EQ(QDir::currentPath() + "/", QDir(programa).absolutePath() + "/");
    }
    EXPECT_TRUE(dialogos.mensajes.isEmpty());
}

TEST_F(HerramientaDocumentos, AMissingToolIsToldAndLeavesNoFiles)
{
    // From here the program folder has no tool, so starting the process fails. The temporary files
    // must still be removed on that path, for a plain operation and for the signature check alike.
    QFile::remove(programa + "KVOLEXTDX");
    marco.AbrirDocumentoWord("/datos/oferta.docx", "A=1");
    EXPECT_EQ(dialogos.mensajes, QStringList{"Error de Creación del Proceso: 2"});
    EXPECT_TRUE(ArchivosTemporales().isEmpty());
    // The starting text is not empty, so the check below proves that a failed verification clears
    // the caller's string instead of leaving it alone.
    QString datos = "anterior";
    EXPECT_FALSE(marco.VerificarFirmaElectronica("/datos/factura.pdf", datos));
    EXPECT_TRUE(datos.isEmpty());
    EXPECT_TRUE(ArchivosTemporales().isEmpty());
}

// The parameters name the tool's second argument as PathResultado, so one file carries the request
// out and the answer back. A tool that leaves it untouched therefore returns the request itself,
// which must not be taken for signature data. Of the four cases only "datos" counts as signed, and
// its text is returned with its line ends intact.
TEST_F(HerramientaDocumentos, OnlySignatureDataTheToolWroteCountsAsASignature)
{
    struct Caso {
        const char* firma; // what the tool leaves in the result file; null: the file untouched
        bool valida;
        QString datos;
    } casos[] = {
        {"datos", true, "Firmante=Empresa Demo\r\nCertificado=AB12\r\nFecha=01/02/2026\r\n"},
        {"error", false, ""},
        {nullptr, false, ""},
        {"corta", false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.firma ? c.firma : "sin tocar");
        // The variable must be removed for the null case, or the tool would still see the value of
        // the case before.
        if (c.firma)
            qputenv("QUORIX_HERRAMIENTA_FIRMA", c.firma);
        else
            qunsetenv("QUORIX_HERRAMIENTA_FIRMA");
        // Reset on each pass, so the three rejected cases show that the string is emptied and does
        // not keep its earlier content.
        QString datos = "anterior";
        EXPECT_EQ(marco.VerificarFirmaElectronica("/datos/factura firmada.pdf", datos), c.valida);
        EXPECT_EQ(datos, c.datos);
        const QStringList args = Argumentos();
        ASSERT_EQ(args.size(), 2);
        EXPECT_EQ(args[0], "VerificarFirmaElectronica");
        EXPECT_EQ(LeerBytes(registro + "/parametros"),
                  ToWindows1252("PathDocumento=/datos/factura firmada.pdf\r\nPathResultado=" + args[1] + "\r\n"));
        EXPECT_TRUE(ArchivosTemporales().isEmpty());
    }
}

// Paragraphs are joined by CR LF with none after the last. The Word text keeps the tab in the
// second paragraph, while the RTF text is expected with a blank there.
TEST(TextoDocumentos, WordAndRtfGiveTheirTextLineByParagraph)
{
    const QString carpeta = QStringLiteral(QUORIX_FIXTURES "/documentos/");
    EXPECT_EQ(TfGENEINIC::GetTextFromWordDocument(carpeta + "texto.docx"),
              QStringLiteral("Canción del niño: 10 € y “hola” ‘x’\r\nSegundo\tpárrafo"));
    // unrtf's own plain text drops "€" and the quotes; its HTML keeps them.
    EXPECT_EQ(TfGENEINIC::GetTextFromRTFDocument(carpeta + "texto.rtf"),
              QStringLiteral("Canción del niño: 10 € y “hola” ‘x’\r\nSegundo párrafo"));
}

TEST(TextoDocumentos, OtherFormatsAndMissingFilesRaise)
{
    QTemporaryDir carpeta;
    const QString doc = carpeta.filePath("antiguo.doc");
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The same four bytes serve twice: under .doc they must raise the message about the platform,
    // and copied to .docx they must fail as a broken document.
    f.write("\xD0\xCF\x11\xE0");
    f.close();
    try {
        TfGENEINIC::GetTextFromWordDocument(doc);
        ADD_FAILURE() << "sin excepción";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("no disponible en esta plataforma")) << e.what();
    }
    // A .docx that is not a zip, and missing files.
    QFile::copy(doc, carpeta.filePath("roto.docx"));
    EXPECT_THROW(TfGENEINIC::GetTextFromWordDocument(carpeta.filePath("roto.docx")), Exception);
    // A missing file has its own exception type, so callers can tell it from a file that exists
    // but cannot be read as a document.
    EXPECT_THROW(TfGENEINIC::GetTextFromWordDocument(carpeta.filePath("no existe.docx")), EFOpenError);
    EXPECT_THROW(TfGENEINIC::GetTextFromRTFDocument(carpeta.filePath("no existe.rtf")), EFOpenError);
}

// The measurer is installed as a plain function address and cannot capture the current case, so
// its figures pass through this variable.
TMedidasImpresora g_medidas;
TMedidasImpresora MedidasFijas() { return g_medidas; }

TEST(PaginaRichEdit, MarginsBecomeThePageRectangleInPrinterDots)
{
    const TMedidorImpresora anterior = SetMedidorImpresora(&MedidasFijas);
    // The figures are horizontal and vertical dots per inch, the two offsets, then page width and
    // height. At 600 dots, 2.54 cm is one inch, so left is 600 and right is 5100 - 600 = 4500.
    // Offsets of 100 and 50 are taken from both edges of their axis: left 600 - 100 = 500, bottom
    // 6600 - 600 - 50 = 5950. With 300 by 600 dots, a right margin of 2 inches gives 2550 - 600 =
    // 1950.
    struct Caso {
        const char* nombre;
        TMedidasImpresora medidas;
        long double izquierdo, derecho, superior, inferior;
        QString tipo;
        QRect esperado; // left, top, right, bottom
    } casos[] = {
        {"2,54 cm a 600 ppp", {600, 600, 0, 0, 5100, 6600}, 2.54L, 2.54L, 2.54L, 2.54L, "Centimeters",
         QRect(QPoint(600, 600), QPoint(4500, 6000))},
        {"1 pulgada a 600 ppp", {600, 600, 0, 0, 5100, 6600}, 1, 1, 1, 1, "Inches",
         QRect(QPoint(600, 600), QPoint(4500, 6000))},
        {"desplazamientos restados", {600, 600, 100, 50, 5100, 6600}, 1, 1, 1, 1, "Inches",
         QRect(QPoint(500, 550), QPoint(4400, 5950))},
        {"resoluciones distintas", {300, 600, 0, 0, 2550, 6600}, 1, 2, 0.5L, 1, "Pulgadas",
         QRect(QPoint(300, 300), QPoint(1950, 6000))},
        // 2.5 and 3.5 dots: halves go to the even neighbour.
        {"medio punto", {256, 256, 0, 0, 1000, 1000}, 5.0L / 512, 7.0L / 512, 7.0L / 512, 5.0L / 512, "Inches",
         QRect(QPoint(2, 4), QPoint(996, 998))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Must be set before SetRichEditPageRect runs, since that call asks the measurer for its
        // figures. In the half-dot case 5/512 inch at 256 dots is 2.5 and becomes 2, while 7/512
        // is 3.5 and becomes 4, so right is 1000 - 4 = 996.
        g_medidas = c.medidas;
        TRichEdit editor(nullptr, nullptr);
        EXPECT_TRUE(TfGENEINIC::SetRichEditPageRect(&editor, c.izquierdo, c.derecho, c.superior, c.inferior, c.tipo));
        EXPECT_EQ(editor.PageRect, c.esperado);
    }
    TRichEdit editor(nullptr, nullptr);
    // An odd rectangle no margin would produce. An empty unit still returns true but must leave it
    // exactly as it was.
    editor.PageRect = QRect(1, 2, 3, 4);
    EXPECT_TRUE(TfGENEINIC::SetRichEditPageRect(&editor, 1, 1, 1, 1, ""));
    EXPECT_EQ(editor.PageRect, QRect(1, 2, 3, 4));
    SetMedidorImpresora(anterior);
}

} // namespace
