// Objects stored with a record: files and pictures written, replaced and
// extracted, the catalog prefix of the reader, and the test of a record's
// electronic documentation.
#include "RegistrosPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODataSource.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/os/FakesOs.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TDBImage.h"
#include "platform/ui/TImage.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <memory>
#include <optional>

namespace {

// Used for EMPRESA1 and for a second database, whose columns must match because rows are copied
// with SELECT *. The key allows one object for each record and IdObjeto.
const char* const CrearBLOBTAB =
    "CREATE TABLE dbo.BLOBTAB (NombreTabla VARCHAR(30) NOT NULL, ClaveTabla VARCHAR(136) NOT NULL, "
    "IdObjeto VARCHAR(40) NOT NULL, TipoObjeto VARCHAR(10) NULL, Nombre VARCHAR(255) NULL, Descripcion TEXT NULL, "
    "FechaCreacion DATETIME NULL, HoraCreacion DATETIME NULL, Objeto VARBINARY(MAX) NULL, "
    "CONSTRAINT BLOBTAB_Clave1 PRIMARY KEY (NombreTabla, ClaveTabla, IdObjeto))";

// A small picture of a single colour, so that its size and any one pixel are enough to recognise
// it after a round trip.
QByteArray Png(Qt::GlobalColor color)
{
    QImage imagen(6, 4, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray datos;
    QBuffer buffer(&datos);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return datos;
}

// Sets up the object and link tables, one CLIENTES record and a module that is also the global
// ModuloDatos. Extracted copies go to a folder of their own, so a test can see exactly what the
// module leaves behind.
class ObjetosRegistro : public EntornoModulo {
protected:
    QTemporaryDir temporal;
    QString temporalAnterior;

    void SetUp() override
    {
        EntornoModulo::SetUp();
        ASSERT_TRUE(temporal.isValid());
        CodigoUsuarioActual = QStringLiteral("ANA");
        CamposUsuario();
        Ejecutar("EMPRESA1", CrearBLOBTAB);
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.DOCUTRON (NombreTabla VARCHAR(30) NOT NULL, ClaveTabla VARCHAR(136) "
                             "NOT NULL, Nombre VARCHAR(30) NOT NULL, Ubicacion VARCHAR(255) NULL, Descripcion TEXT NULL, "
                             "CONSTRAINT DOCUTRON_Clave1 PRIMARY KEY (NombreTabla, ClaveTabla, Nombre))");
        Ejecutar("EMPRESA1", "CREATE TABLE dbo.CLIENTES (Serie INT NOT NULL, Codigo VARCHAR(10) NOT NULL, "
                             "Nombre VARCHAR(40) NULL, CONSTRAINT CLIENTES_Clave1 PRIMARY KEY (Serie, Codigo))");
        // The key of this record is written "1|A7" in the tests: its key values joined by "|" in
        // the order of the primary key.
        Ejecutar("EMPRESA1", "INSERT INTO CLIENTES VALUES (1, 'A7', 'Ana')");
        modulo.reset(new TModuloDatos(Application()));
        // The global doesn't own the module; modulo does.
        ModuloDatos = modulo.get();
        temporalAnterior = DirectorioTemporalWindows;
        // Kept apart from carpeta, where the tests write their source files, so that Temporales
        // doesn't list those. The path has no trailing slash here; the module has to add the
        // separator.
        DirectorioTemporalWindows = temporal.path();
        // Messages from the setup would otherwise be taken for messages of the test.
        ListaMensajes.clear();
    }
    void TearDown() override
    {
        DirectorioTemporalWindows = temporalAnterior;
        // Cleared before the base teardown, so that the global can't be left pointing at a module
        // that no longer exists.
        ModuloDatos = nullptr;
        EntornoModulo::TearDown();
    }

    // Writes a source file and returns its path. The check is an EXPECT because an ASSERT can't be
    // used in a function that returns a value.
    QString Archivo(const QString& nombre, const QByteArray& datos) const
    {
        const QString ruta = carpeta.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return ruta;
    }
    // A missing file reads as "<no file>", so it can be told from one that is empty.
    static QByteArray Leer(const QString& ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
    QStringList Temporales() const { return QDir(temporal.path()).entryList(QDir::Files); }
    // Lists the stored rows without their times and contents, which vary between runs. The fields
    // are joined by "|", and so is the key itself, so a row reads "CLIENTES|1|A7|Foto|...".
    QStringList Objetos() const
    {
        return Filas("EMPRESA1", "SELECT NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre, Descripcion "
                                 "FROM BLOBTAB ORDER BY IdObjeto");
    }
};

TEST_F(ObjetosRegistro, LargeFileRoundTripsByteForByte)
{
    // 5,242,897 bytes: large, and not a multiple of any usual block size, so a lost tail would
    // show. Random bytes make swapped or repeated pieces visible, and include zeros and line
    // breaks.
    QByteArray datos(5 * 1024 * 1024 + 17, '\0');
    for (auto& b : datos)
        b = static_cast<char>(QRandomGenerator::global()->bounded(256));
    const QString origen = Archivo("informe.pdf", datos);
    // The "dbo." prefix is given on purpose: the row must be stored under plain CLIENTES, where
    // the later calls look for it. The quote in the description must arrive unchanged.
    EXPECT_TRUE(TModuloDatos::SetArchivoEnBLOBTAB("dbo.CLIENTES", "1|A7", "Pdf0001", "PDF", origen, "Informe",
                                                  "l'año"));
    EXPECT_EQ(Objetos(), QStringList{"CLIENTES|1|A7|Pdf0001|PDF|Informe|l'año"});
    EXPECT_EQ(TModuloDatos::GetTipoObjetoEnBLOBTAB("CLIENTES", "1|A7", "Pdf0001"), "PDF");

    // With an empty path the module picks a name in the temporary folder and takes the extension
    // from the stored type, in lower case: "PDF" gives ".pdf".
    const QString copia = TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Pdf0001", QString());
    EXPECT_TRUE(copia.startsWith(temporal.path() + u'/'));
    EXPECT_TRUE(copia.endsWith(".pdf")) << copia.toStdString();
    // Compared inside EXPECT_TRUE, so a failure doesn't print megabytes of data.
    EXPECT_TRUE(Leer(copia) == datos);
    // A given path is used as it is.
    const QString propia = carpeta.filePath("propia.bin");
    EXPECT_EQ(TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Pdf0001", propia), propia);
    EXPECT_TRUE(Leer(propia) == datos);
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(ObjetosRegistro, StoringAgainReplacesTheObjectWithNewTimes)
{
    TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Archivo0001", "TXT", Archivo("a.txt", "primero"), "A", "");
    // Moves the stored times far into the past; two stores in quick succession could otherwise
    // have the same time and prove nothing. The date 12/30/1899 is day zero of TDateTime, so that
    // column holds just a time of day.
    Ejecutar("EMPRESA1", "UPDATE BLOBTAB SET FechaCreacion = '01/02/2001', HoraCreacion = '12/30/1899 03:04:05'");
    TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Archivo0001", "TXT", Archivo("b.txt", "segundo"), "B", "");

    const QStringList filas = Filas("EMPRESA1", "SELECT Nombre, FechaCreacion, HoraCreacion FROM BLOBTAB");
    // One row means that the second store replaced the first under the same key. It stops the test
    // because filas[0] is read next.
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas[0].startsWith("B|")) << filas[0].toStdString();
    EXPECT_FALSE(filas[0].contains("2001")) << filas[0].toStdString();
    EXPECT_FALSE(filas[0].contains("03:04:05")) << filas[0].toStdString();
    const QString copia = TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Archivo0001", QString());
    EXPECT_EQ(Leer(copia), QByteArray("segundo"));
}

TEST_F(ObjetosRegistro, AnUnreadableReplacementKeepsThePreviousObject)
{
    TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Archivo0001", "TXT", Archivo("a.txt", "primero"), "A", "");
    // A path that doesn't exist and one that is a folder both fail to open. The old row survives,
    // so the new file must be opened before the stored object is touched. Deleting first would
    // lose the user's document.
    for (const QString& ruta : {carpeta.filePath("no-existe.txt"), carpeta.path()})
        EXPECT_THROW(TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Archivo0001", "TXT", ruta, "B", ""),
                     EFOpenError)
            << ruta.toStdString();
    EXPECT_EQ(Objetos(), QStringList{"CLIENTES|1|A7|Archivo0001|TXT|A|"});
}

TEST_F(ObjetosRegistro, ExtractionPathsAndMissingObjects)
{
    const QString origen = Archivo("x.bin", "datos");
    struct Caso {
        const char* tipo;
        const char* extension; // of the extracted copy
    };
    // The type becomes the extension in lower case, so "Imagen" gives "imagen". A type with a
    // separator, such as "../x", would lead the copy out of the folder if it were put into the
    // file name.
    const Caso casos[] = {
        {"PDF", "pdf"},
        {"Imagen", "imagen"},
        {"", ""},     // no type: no extension
        {"../x", ""}, // a type that is no plain extension is not used
        {"a/b", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Each pass uses the same key and so replaces the object of the one before.
        TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Objeto", c.tipo, origen, "", "");
        const QString copia = TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Objeto", QString());
        EXPECT_EQ(QFileInfo(copia).absolutePath(), QFileInfo(temporal.path()).absoluteFilePath());
        EXPECT_EQ(QFileInfo(copia).suffix(), c.extension) << copia.toStdString();
        EXPECT_EQ(Leer(copia), QByteArray("datos"));
        // Removed here so that the later check on Temporales speaks of the calls for missing
        // objects alone.
        QFile::remove(copia);
    }
    // Nothing stored under that name: no path and no file.
    EXPECT_EQ(TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Pdf0009", QString()), QString());
    EXPECT_EQ(TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Pdf0009", carpeta.filePath("nada.pdf")),
              QString());
    EXPECT_FALSE(QFile::exists(carpeta.filePath("nada.pdf")));
    EXPECT_EQ(Temporales(), QStringList());
    EXPECT_EQ(TModuloDatos::GetTipoObjetoEnBLOBTAB("CLIENTES", "1|A7", "Pdf0009"), QString());
}

TEST_F(ObjetosRegistro, AnotherCatalogsObjectsAreReadThroughItsPrefix)
{
    CrearBaseDatos("OTRA");
    Ejecutar("OTRA", CrearBLOBTAB);
    TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Foto", "Imagen", Archivo("otra.txt", "otra"), "", "");
    // Storing writes to the current company, so the row is copied to OTRA and then deleted here.
    // After that it can be found through the prefix and in no other way, as the two reads below
    // show.
    Ejecutar("EMPRESA1", "INSERT INTO OTRA.dbo.BLOBTAB SELECT * FROM BLOBTAB");
    Ejecutar("EMPRESA1", "DELETE FROM BLOBTAB");
    const QString copia = TModuloDatos::GetArchivoEnBLOBTAB("OTRA.dbo.CLIENTES", "1|A7", "Foto", QString());
    EXPECT_EQ(Leer(copia), QByteArray("otra"));
    EXPECT_EQ(TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Foto", QString()), QString());
    // The catalog goes into the statement: only a plain name is used.
    EXPECT_EQ(TModuloDatos::GetArchivoEnBLOBTAB("OTRA;DROP TABLE X--.dbo.CLIENTES", "1|A7", "Foto", QString()),
              QString());
    // The refusal is reported as a message and an empty path, not as an exception.
    EXPECT_TRUE(ListaMensajes.contains("no es válido")) << ListaMensajes.toStdString();
}

TEST_F(ObjetosRegistro, PicturesByNameAreStoredLoadedAndRemoved)
{
    const QByteArray png = Png(Qt::red);
    TImage foto(nullptr, nullptr);
    // Does two things: it shows the picture in the image and stores the file under the fixed id
    // "Foto" with the type "Imagen". Name and description stay empty.
    TModuloDatos::SetFotoEnBLOBTAB("dbo.CLIENTES", "1|A7", &foto, Archivo("foto.png", png));
    EXPECT_EQ(foto.Picture().size(), QSize(6, 4));
    EXPECT_EQ(Objetos(), QStringList{"CLIENTES|1|A7|Foto|Imagen||"});

    // Stored as "Imagen", a PNG is neither BMP nor JPEG: it loads as PNG
    // and no copy stays behind.
    TImage leida(nullptr, nullptr);
    TModuloDatos::GetFotoEnBLOBTAB("CLIENTES", "1|A7", "Foto", &leida);
    EXPECT_EQ(leida.Picture().toImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(Temporales(), QStringList());

    // Something that is no picture leaves the image empty.
    TModuloDatos::SetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Foto", "Imagen", Archivo("x.txt", "texto"), "", "");
    // The same image still holds the red picture from above, so being empty now shows that a
    // failed load clears it.
    TModuloDatos::GetFotoEnBLOBTAB("CLIENTES", "1|A7", "Foto", &leida);
    EXPECT_TRUE(leida.Picture().isNull());
    EXPECT_EQ(Temporales(), QStringList());

    // An empty path only removes the picture.
    TModuloDatos::SetFotoEnBLOBTAB("CLIENTES", "1|A7", &foto, QString());
    EXPECT_EQ(Objetos(), QStringList());
}

TEST_F(ObjetosRegistro, ADataBoundPictureIsWrittenAtThePostWithoutTheClipboard)
{
    // A text the user might have copied. Passing the picture through the clipboard would destroy
    // it, which the check after the store would reveal.
    QGuiApplication::clipboard()->setText("lo que el usuario copió");
    auto clientes = std::make_unique<TKVOTable>(marco);
    clientes->SetDatabaseName("EMPRESA1");
    clientes->SetTableName("CLIENTES");
    clientes->Open();
    TKVOQuery blobtab(marco);
    // Restricted to the one row for this record's picture. Nothing is stored yet, so the query
    // opens empty and the first call has to add the row.
    blobtab.SQL().SetText("SELECT * FROM BLOBTAB WHERE NombreTabla = 'CLIENTES' AND ClaveTabla = '1|A7' AND "
                          "IdObjeto = 'Foto'");
    ASSERT_TRUE(TModuloDatos::EjecutarQuery(&blobtab, "Open"));
    TKVODataSource fuente(marco);
    // The image reaches the row through this source and its field Objeto; the whole chain must be
    // connected before the picture is set.
    fuente.SetDataSet(&blobtab);
    TDBImage imagen(nullptr, nullptr);
    imagen.SetDataSource(&fuente);
    imagen.SetDataField("Objeto");

    const QByteArray png = Png(Qt::blue);
    // The path is followed by a zero character and more text, as in a buffer of fixed length. What
    // comes after the zero must be ignored, or the file wouldn't be found.
    TModuloDatos::SetFotoEnBLOBTAB(clientes.get(), &blobtab, &imagen, Archivo("azul.png", png) + QChar(0) + "resto");
    EXPECT_EQ(Objetos(), QStringList{"CLIENTES|1|A7|Foto|Imagen||"});
    EXPECT_EQ(TModuloDatos::GetArchivoEnBLOBTAB("CLIENTES", "1|A7", "Foto", carpeta.filePath("leida.png")),
              carpeta.filePath("leida.png"));
    // The stored bytes are those of the file itself; a picture encoded again from the image could
    // differ.
    EXPECT_TRUE(Leer(carpeta.filePath("leida.png")) == png);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "lo que el usuario copió");

    // A query on the table names it after FROM, in capitals.
    TKVOQuery consulta(marco);
    // The name is in lower case in the statement, yet the row must still be found under CLIENTES,
    // the name the table stored it under.
    consulta.SQL().SetText("SELECT * FROM clientes");
    ASSERT_TRUE(TModuloDatos::EjecutarQuery(&consulta, "Open"));
    // Closing and opening reads the row as it is now in the database, so the next call works on
    // the current object. The listing that follows still shows one row, not two.
    blobtab.Close();
    blobtab.Open();
    TModuloDatos::SetFotoEnBLOBTAB(&consulta, &blobtab, &imagen, Archivo("rojo.png", Png(Qt::red)));
    EXPECT_EQ(Objetos(), QStringList{"CLIENTES|1|A7|Foto|Imagen||"});
    blobtab.Close();
    blobtab.Open();
    // With an empty path the row goes away, as with the version that takes the names.
    TModuloDatos::SetFotoEnBLOBTAB(clientes.get(), &blobtab, &imagen, QString());
    EXPECT_EQ(Objetos(), QStringList());
}

TEST_F(ObjetosRegistro, DocumentationIsALinkOrAStoredObject)
{
    struct Caso {
        const char* que;
        const char* sentencia;
        bool tiene;
    };
    // Either table is enough for a true result. The last case has a link, but for "1|A8", so the
    // whole key has to be compared and not just its first part.
    const Caso casos[] = {
        {"nothing", "", false},
        {"a link only", "INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES ('CLIENTES', '1|A7', 'Web')",
         true},
        {"an object only",
         "INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES ('CLIENTES', '1|A7', 'Pdf0001')", true},
        {"another record's link",
         "INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES ('CLIENTES', '1|A8', 'Web')", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // Both tables are emptied before each case; a link from the one before would make the next
        // result true.
        Ejecutar("EMPRESA1", "DELETE FROM DOCUTRON");
        Ejecutar("EMPRESA1", "DELETE FROM BLOBTAB");
        if (*c.sentencia)
            Ejecutar("EMPRESA1", c.sentencia);
        EXPECT_EQ(TModuloDatos::TieneDocumentacionElectronica("dbo.CLIENTES", "1|A7"), c.tiene);
    }
}

// The document tool: keeps the document and the values it was given, and
// adds a revision to the document as the user would.
class HerramientaFalsa : public TLanzadorProcesos {
public:
    // Installs itself as the process launcher and keeps the one before, which the destructor puts
    // back. It must therefore live only as long as the test that uses it.
    HerramientaFalsa() : m_anterior(SetLanzadorProcesos(this)) {}
    ~HerramientaFalsa() override { SetLanzadorProcesos(m_anterior); }
    int Iniciar(const QString&, const QStringList&) override { return 0; }
    // Plays the tool and its user in one call. The first argument is the command and the second
    // the path of a parameter file, whose PathDocumento and PathArchivoValores name the document
    // and the values file. Both are read here, because they may be gone once the call returns.
    int IniciarYEsperar(const QString&, const QStringList& argumentos) override
    {
        comandos << argumentos.value(0);
        QFile ini(argumentos.value(1));
        if (!ini.open(QIODevice::ReadOnly))
            return 0;
        TStringList parametros;
        parametros.SetText(QString::fromLatin1(ini.readAll()));
        const QString documento = parametros.Values("PathDocumento");
        documentos << documento;
        QFile val(parametros.Values("PathArchivoValores"));
        valores << (val.open(QIODevice::ReadOnly) ? QString::fromLatin1(val.readAll()) : QString("<none>"));
        QFile doc(documento);
        // Adds to the end without touching the rest, so the number of " revisado" tells how many
        // times a document was opened and stored back.
        if (doc.open(QIODevice::Append))
            doc.write(" revisado");
        return 0;
    }
    QStringList comandos, documentos, valores;

private:
    // Not owned; just kept to be put back.
    TLanzadorProcesos* m_anterior;
};

// The answer for the next confirmations. While it isn't set, the question is answered "NO".
std::optional<QString> respuestaConfirmacion;
QStringList confirmaciones;

// Answers the message service in place of the user. Confirmations, type "C", are noted and
// answered; other messages are left alone and not recorded.
void ResponderWord(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    if (Tipo == "C") {
        confirmaciones << Texto;
        Respuesta = respuestaConfirmacion.value_or("NO");
    }
}

TEST_F(ObjetosRegistro, WordDocumentOfARecordIsMadeFromATemplateAndRevised)
{
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.PEDIDOS (Serie INT NOT NULL, Codigo VARCHAR(10) NOT NULL, Importe FLOAT NULL, "
                         "Total FLOAT NULL, Alta DATETIME NULL, CONSTRAINT PEDIDOS_Clave1 PRIMARY KEY (Serie, Codigo))");
    // The two orders share Serie 1 and differ in Codigo, which matters at the end of the test.
    // Importe is zero and Alta is null, to see how empty values are written.
    Ejecutar("EMPRESA1", "INSERT INTO PEDIDOS VALUES (1, 'A7', 0, 1234.5, NULL), (1, 'B2', 0, 0, NULL)");
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.PEDLIN (Serie INT NOT NULL, Codigo VARCHAR(10) NOT NULL, Linea INT NOT NULL, "
                         "Texto VARCHAR(40) NULL, CONSTRAINT PEDLIN_Clave1 PRIMARY KEY (Serie, Codigo, Linea))");
    Ejecutar("EMPRESA1", "INSERT INTO PEDLIN VALUES (1, 'A7', 1, 'uno' + CHAR(13) + CHAR(10) + 'dos'), "
                         "(1, 'A7', 2, 'tres')");
    auto pedidos = std::make_unique<TKVOTable>(marco);
    pedidos->SetDatabaseName("EMPRESA1");
    pedidos->SetTableName("PEDIDOS");
    pedidos->Open();
    auto lineas = std::make_unique<TKVOTable>(marco);
    lineas->SetDatabaseName("EMPRESA1");
    lineas->SetTableName("PEDLIN");
    lineas->Open();
    lineas->Last();
    const QString plantilla = Archivo("plantilla.docx", "plantilla");

    HerramientaFalsa herramienta;
    TDialogosFalsos dialogos;
    ServicioMensaje = &ResponderWord;
    confirmaciones.clear();
    const QString pregunta =
        "No existe un documento Word adjunto. ¿Desea adjuntar uno nuevo ahora a partir de una plantilla?";

    // Anything but "SI", or no template chosen: nothing opens, nothing is stored.
    for (const char* respuesta : {"NO", "", "SI"}) {
        // No file choice is queued, so the "SI" pass gets as far as the dialog and ends there.
        // Three questions but one dialog show that the other two answers stop earlier.
        respuestaConfirmacion = respuesta;
        modulo->CreacionRevisionDocumentoWord(pedidos.get(), lineas.get());
    }
    EXPECT_EQ(confirmaciones, QStringList(3, pregunta));
    ASSERT_EQ(dialogos.dialogosArchivo.size(), 1);
    EXPECT_EQ(dialogos.dialogosArchivo[0].Titulo, "Buscar una plantilla de Word");
    EXPECT_EQ(modulo->OpenDialog1->Filter(),
              "Archivos de Word 97-2003 (*.doc)|*.doc|Archivos de Word 2007 (*.docx)|*.docx");
    EXPECT_EQ(herramienta.comandos, QStringList());
    EXPECT_EQ(Objetos(), QStringList());

    // From the template: the values of the header and of each line.
    respuestaConfirmacion = "SI";
    dialogos.elecciones = {plantilla};
    modulo->CreacionRevisionDocumentoWord(pedidos.get(), lineas.get());
    ASSERT_EQ(herramienta.documentos.size(), 1);
    EXPECT_EQ(herramienta.comandos, QStringList{"AbrirDocumentoWord"});
    EXPECT_TRUE(herramienta.documentos[0].endsWith(".DOCX")) << herramienta.documentos[0].toStdString();
    // The zero in Importe and the null in Alta both come out empty. Each line record is one
    // "Linea=" entry whose fields end in "|", so the line break in "uno" and "dos" is replaced by
    // a middle dot to keep the entry on one line. The expected total uses FormatFloat because
    // separators depend on the locale.
    EXPECT_EQ(herramienta.valores[0],
              "Serie=1\r\nCodigo=A7\r\nImporte=\r\nTotal=" + FormatFloat("#,###.##", 1234.5) +
                  "\r\nAlta=\r\n"
                  "Linea=Serie=1|Codigo=A7|Linea=1|Texto=uno\u00B7dos|\r\n"
                  "Linea=Serie=1|Codigo=A7|Linea=2|Texto=tres|\r\n");
    // Reading the lines moved the cursor through the table; it has to be back where the user had
    // it.
    EXPECT_EQ(lineas->FieldByName("Linea")->AsInteger(), 2);
    // The working copy is deleted once it has been stored. The stored type is "DOC" although the
    // template was a .docx file.
    EXPECT_FALSE(QFile::exists(herramienta.documentos[0]));
    EXPECT_EQ(Objetos(), QStringList{"PEDIDOS|1|A7|DocumentoWord|DOC||"});

    // Opened again: the stored revision, no values, no question; stored back.
    modulo->CreacionRevisionDocumentoWord(pedidos.get(), nullptr);
    ASSERT_EQ(herramienta.documentos.size(), 2);
    // The values file is there but empty: an existing document isn't filled in again, which would
    // overwrite the user's changes.
    EXPECT_EQ(herramienta.valores[1], "");
    EXPECT_FALSE(QFile::exists(herramienta.documentos[1]));
    // Three questions from the loop and one for the template make four, so this opening added
    // none.
    EXPECT_EQ(confirmaciones.size(), 4);
    // One " revisado" from each opening shows that the second one started from the stored revision
    // and not from the template.
    EXPECT_EQ(Leer(TModuloDatos::GetArchivoEnBLOBTAB("PEDIDOS", "1|A7", "DocumentoWord", carpeta.filePath("d.doc"))),
              QByteArray("plantilla revisado revisado"));

    // A record sharing the first key value has a document of its own.
    pedidos->Next();
    // Makes sure that the cursor is on the other order; without this the question below could
    // concern the wrong record.
    ASSERT_EQ(pedidos->FieldByName("Codigo")->AsString(), "B2");
    respuestaConfirmacion = "NO";
    modulo->CreacionRevisionDocumentoWord(pedidos.get(), nullptr);
    // A search by Serie alone would find the document of A7 and ask nothing. The fifth question
    // shows that the full key is used, and "NO" keeps the tool from being started a third time.
    EXPECT_EQ(confirmaciones.size(), 5);
    EXPECT_EQ(herramienta.documentos.size(), 2);
    // Neither documents nor parameter and values files are left in the temporary folder after all
    // the calls.
    EXPECT_EQ(Temporales(), QStringList());
}

} // namespace
