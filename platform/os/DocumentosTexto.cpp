/*
 * Extracts text from .docx and RTF files. For a .docx, LeerEntradaZip reads the whole zip into
 * memory, walks its central directory and unpacks the wanted entry, and an XML reader then turns
 * that into lines. For RTF, HtmlDocumentoRTF runs the unrtf program and TextoDocumentoRTF takes
 * the plain text of its HTML through QTextDocument.
 */
#include "platform/os/DocumentosTexto.h"

#include "platform/os/ProcesoSalida.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

// Little-endian: bytes 0x50 0x4B give 0x4B50. The step through quint8 stops bytes from 0x80 up
// being sign-extended. There is no range check here; callers test the size of a record before
// reading its fields.
quint32 Leer16(const QByteArray& b, qsizetype p)
{
    return quint32(quint8(b[p])) | quint32(quint8(b[p + 1])) << 8;
}

quint32 Leer32(const QByteArray& b, qsizetype p) { return Leer16(b, p) | Leer16(b, p + 2) << 16; }

[[noreturn]] void ZipNoValido(const QString& Archivo)
{
    throw Exception(QStringLiteral("El archivo %1 no es un documento comprimido válido").arg(Archivo));
}

QByteArray Inflar(const QByteArray& datos, quint32 tamano, const QString& Archivo)
{
    QByteArray salida(qsizetype(tamano), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or checksum, which is how a zip
    // stores its data.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        ZipNoValido(Archivo);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(datos.constData()));
    z.avail_in = uInt(datos.size());
    z.next_out = reinterpret_cast<Bytef*>(salida.data());
    z.avail_out = uInt(salida.size());
    const int r = inflate(&z, Z_FINISH);
    const uLong escrito = z.total_out;
    // Released before the check below, because ZipNoValido throws and would leave zlib's state
    // allocated.
    inflateEnd(&z);
    // The output buffer holds exactly the size declared in the directory: longer data never
    // reaches Z_STREAM_END, and shorter data fails the count.
    if (r != Z_STREAM_END || escrito != tamano)
        ZipNoValido(Archivo);
    return salida;
}

} // namespace

QByteArray LeerEntradaZip(const QString& Archivo, const QString& Entrada)
{
    QFile f(Archivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(Archivo, f.errorString()));
    const QByteArray b = f.readAll();
    // End of central directory: the last record signature within the comment's reach.
    qsizetype fin = -1;
    // The record has 22 fixed bytes and a comment of up to 0xFFFF, hence the backward scan from
    // size - 22. A 1000-byte file with no comment matches at once, at 978; a file under 22 bytes
    // never enters the loop and is refused.
    for (qsizetype p = b.size() - 22; p >= 0 && p >= b.size() - 22 - 0xFFFF; --p)
        if (Leer32(b, p) == 0x06054b50) {
            fin = p;
            break;
        }
    if (fin < 0)
        ZipNoValido(Archivo);
    const quint32 entradas = Leer16(b, fin + 10);
    qsizetype p = Leer32(b, fin + 16);
    const QByteArray nombreBuscado = Entrada.toUtf8();
    for (quint32 i = 0; i < entradas; ++i) {
        // The 46 fixed bytes of a directory record must be present before any field is read.
        if (p + 46 > b.size() || Leer32(b, p) != 0x02014b50)
            ZipNoValido(Archivo);
        const quint32 metodo = Leer16(b, p + 10);
        // Sizes come from the central directory because a local header may hold zeros when the
        // sizes are written after the data.
        const quint32 comprimido = Leer32(b, p + 20);
        const quint32 tamano = Leer32(b, p + 24);
        const qsizetype largoNombre = Leer16(b, p + 28);
        // A record is 46 bytes plus name, extra field and comment: "word/document.xml" (17 bytes)
        // with neither of the others puts the next record 63 bytes on.
        const qsizetype siguiente = p + 46 + largoNombre + Leer16(b, p + 30) + Leer16(b, p + 32);
        const qsizetype local = Leer32(b, p + 42);
        if (p + 46 + largoNombre > b.size())
            ZipNoValido(Archivo);
        if (b.mid(p + 46, largoNombre) == nombreBuscado) {
            if (local + 30 > b.size() || Leer32(b, local) != 0x04034b50)
                ZipNoValido(Archivo);
            // The local header's own lengths are used, as its extra field can differ in size from
            // the directory's.
            const qsizetype datos = local + 30 + Leer16(b, local + 26) + Leer16(b, local + 28);
            if (datos + qsizetype(comprimido) > b.size())
                ZipNoValido(Archivo);
            const QByteArray contenido = b.mid(datos, comprimido);
            // Method 0 is stored and 8 is deflate; any other is refused.
            if (metodo == 0)
                return contenido;
            if (metodo == 8)
                return Inflar(contenido, tamano, Archivo);
            ZipNoValido(Archivo);
        }
        p = siguiente;
    }
    throw Exception(QStringLiteral("El archivo %1 no contiene %2").arg(Archivo, Entrada));
}

QString TextoDocumentoWord(const QString& Archivo)
{
    if (QFileInfo(Archivo).suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("La lectura de documentos de Word de formato \"%1\" no disponible en esta plataforma")
                            .arg(QFileInfo(Archivo).suffix()));
    QXmlStreamReader xml(LeerEntradaZip(Archivo, QStringLiteral("word/document.xml")));
    QStringList lineas;
    QString parrafo;
    int profundidad = 0; // paragraphs inside paragraphs (text boxes) join the outer line
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // name() leaves out the namespace prefix, so w:p arrives as "p". readElementText below
            // also consumes the closing tag of "t", so that tag does not reach this loop.
            const auto nombre = xml.name();
            if (nombre == u"p")
                ++profundidad;
            else if (nombre == u"t")
                parrafo += xml.readElementText();
            else if (nombre == u"tab")
                parrafo += u'\t';
            else if (nombre == u"br" || nombre == u"cr") {
                // A break closes the line at any depth: "a", a break and "b" in one paragraph give
                // two lines.
                lineas << parrafo;
                parrafo.clear();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"p") {
            // Only the outermost paragraph closes a line, and an empty one still adds an empty
            // line.
            if (--profundidad == 0) {
                lineas << parrafo;
                parrafo.clear();
            }
        }
    }
    // Malformed XML also makes atEnd() true, so without this check a cut-off text would be
    // returned as complete.
    if (xml.hasError())
        throw Exception(QStringLiteral("El documento %1 no se puede leer: %2").arg(Archivo, xml.errorString()));
    return lineas.join(QStringLiteral("\r\n"));
}

QString HtmlDocumentoRTF(const QString& Archivo)
{
    const QFileInfo info(Archivo);
    if (!info.isFile() || !info.isReadable())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(Archivo));
    // An absolute path never reads as an option; pictures would be written
    // beside the current folder, so they are left out.
    const TResultadoProceso r = EjecutarConSalida(QStringLiteral("unrtf"),
                                                  {QStringLiteral("--html"), QStringLiteral("--nopict"),
                                                   info.absoluteFilePath()},
                                                  info.absolutePath(), 60000);
    // Error is tested first and reported as unrtf not being installed; an unfinished run or
    // non-zero exit code is reported with the text in Errores.
    if (r.Error != 0)
        throw Exception(QStringLiteral("No se puede convertir el documento RTF: el programa unrtf no está instalado"));
    if (!r.Terminado || r.CodigoSalida != 0)
        throw Exception(QStringLiteral("No se puede convertir el documento RTF %1: %2")
                            .arg(Archivo, QString::fromUtf8(r.Errores).trimmed()));
    return QString::fromUtf8(r.Salida);
}

QString TextoDocumentoRTF(const QString& Archivo)
{
    QTextDocument documento;
    documento.setHtml(HtmlDocumentoRTF(Archivo));
    QString texto = documento.toPlainText();
    // Trailing breaks are dropped while each is still one character: "a\nb\n\n" is cut to "a\nb",
    // and then the remaining break becomes CR LF.
    while (texto.endsWith(u'\n'))
        texto.chop(1);
    return texto.replace(u'\n', QStringLiteral("\r\n"));
}
