// The Word document kept with a record: opened from its stored copy (or a
// template, filled with the record's values) and stored back.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/Dialogs.h"

#include <QFile>

using namespace moduloDatos;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A field's value in the values text: numbers with thousands and up to two
// decimals (zero empty), a zero date empty.
QString ValorDocumento(const TField* Campo)
{
    // Types without a case of their own, integers among them, go out as their plain text, so an
    // integer zero is not blanked.
    switch (Campo->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        const double valor = Campo->AsFloat();
        return valor == 0 ? QString() : FormatFloat(QStringLiteral("#,###.##"), valor);
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
        return Campo->IsNull() || Campo->AsDateTime() == 0 ? QString() : Campo->AsString();
    default:
        return Campo->AsString();
    }
}

// The header gives one "Campo=valor" line per field; each row of the lines gives a single line
// such as "Linea=Articulo=A1|Cantidad=2|".
QString TextoValores(TKVOTable* Cabecera, TKVOTable* Lineas)
{
    QString texto;
    for (int i = 0; i < Cabecera->FieldCount(); ++i)
        texto += Cabecera->Fields(i)->FieldName() + u'=' + ValorDocumento(Cabecera->Fields(i)) + CRLF;
    if (!Lineas || !Lineas->Active())
        return texto;
    // The loop moves the caller's own table, so its row is marked first. If the return to it
    // fails, the text is still good and the error is dropped.
    const TBookmark marca = Lineas->GetBookmark();
    for (Lineas->First(); !Lineas->Eof(); Lineas->Next()) {
        texto += QStringLiteral("Linea=");
        // Line breaks inside a value become "·", because a real one would split the row over
        // several lines.
        for (int i = 0; i < Lineas->FieldCount(); ++i)
            texto += Lineas->Fields(i)->FieldName() + u'=' +
                SustituirSaltosLinea(ValorDocumento(Lineas->Fields(i)), QStringLiteral("\u00B7")) + u'|';
        texto += CRLF;
    }
    if (!marca.isEmpty()) {
        try {
            Lineas->GotoBookmark(marca);
        } catch (const std::exception&) {
        }
    }
    return texto;
}

} // namespace

// Gets the document into a temporary file, opens it, stores the file back under the record's key
// and deletes it. Refusing the template, or closing the dialog, leaves the record untouched.
void TModuloDatos::CreacionRevisionDocumentoWord(TKVOTable* TablaCabecera, TKVOTable* TablaLineas)
{
    if (!TablaCabecera || !TablaCabecera->Active())
        return;
    const QString tabla = NombreTablaOriginal(TablaCabecera->TableName());
    // The record's key text, as its other associated rows keep it.
    const QString clave = QuitarTerminacion(PosicionActual(TablaCabecera), QStringLiteral(";")).replace(u';', u'|');
    const QString id = QStringLiteral("DocumentoWord");
    QString ruta = GetArchivoEnBLOBTAB(tabla, clave, id, QString());
    // Stays empty for a document already stored: the record's values go only into a new one made
    // from a template.
    QString valores;
    if (ruta.isEmpty()) {
        if (!Confirmado(QStringLiteral("No existe un documento Word adjunto. ¿Desea adjuntar uno nuevo ahora a "
                                       "partir de una plantilla?")))
            return;
        OpenDialog1->SetTitle(QStringLiteral("Buscar una plantilla de Word"));
        OpenDialog1->SetFilter(QStringLiteral(
            "Archivos de Word 97-2003 (*.doc)|*.doc|Archivos de Word 2007 (*.docx)|*.docx"));
        if (!OpenDialog1->Execute())
            return;
        const QString plantilla = OpenDialog1->FileName();
        // When no registered name can be had, the user's code makes the file name.
        QString temporal = NombreTablaTemporal(this, 0);
        if (temporal.isEmpty())
            temporal = QStringLiteral("DocumentoWord_") + CodigoUsuarioActual;
        // The test is for ".DOCX" because ".DOC" is contained in both extensions.
        ruta = DirectorioTemporalWindows + u'/' + temporal +
            (plantilla.toUpper().contains(QLatin1String(".DOCX")) ? QStringLiteral(".DOCX") : QStringLiteral(".DOC"));
        // QFile::copy does not overwrite, so a file left from an earlier run would make it fail.
        QFile::remove(ruta);
        if (!QFile::copy(plantilla, ruta)) {
            MensajeAviso(QStringLiteral("¡No es posible copiar la plantilla ") + plantilla + QStringLiteral("!"));
            return;
        }
        valores = TextoValores(TablaCabecera, TablaLineas);
    }
    // Every way out from here on must send the matching "OFF", which is why the block below
    // catches everything and raises it again.
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Apertura de documento Word"),
                    QStringLiteral("Abriendo documento..."), QString());
    try {
        if (fGENEINIC)
            fGENEINIC->AbrirDocumentoWord(ruta, valores);
        // Must come after the opening, to store the file as it was left, and before the file is
        // removed. The type given is "DOC" for both extensions.
        SetArchivoEnBLOBTAB(tabla, clave, id, QStringLiteral("DOC"), ruta, QString(), QString());
    } catch (...) {
        QFile::remove(ruta);
        MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
        throw;
    }
    QFile::remove(ruta);
    MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
}
