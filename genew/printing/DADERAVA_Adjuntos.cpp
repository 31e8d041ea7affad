// The run that prints each document followed by the files stored for its
// record, or merges them all, in the order of the connection fields, into
// one PDF file.
#include "genew/printing/DADERAVA.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/ui/TScreen.h"

#include <QFile>

namespace {

// Used for two splits: the options held in the Instrucciones field and the rows of an SQL reply.
const QString kCRLF = QStringLiteral("\r\n");

// The empty reply is caught first because splitting an empty string gives one empty element, which
// would count as a record with an empty key.
QStringList Filas(const QString& Respuesta)
{
    return Respuesta.isEmpty() ? QStringList() : Respuesta.split(kCRLF);
}

} // namespace

// Callers append the file name directly, so a configured folder gets its final slash here;
// "C:/tmp" becomes "C:/tmp/".
QString TfDADERAVA::CarpetaTemporal()
{
    if (DirectorioTemporalWindows.isEmpty())
        return GetDirectorioTemporal();
    return DirectorioTemporalWindows.endsWith(u'/') ? DirectorioTemporalWindows : DirectorioTemporalWindows + u'/';
}

void TfDADERAVA::ImprimirConDocumentosAdjuntos()
{
    const bool HayImpreso =
        Impreso->Active() && Impreso->Locate(QStringLiteral("Codigo"), Variant(CodigoImpresoActual));
    const QStringList Opciones =
        HayImpreso ? Impreso->FieldByName(QStringLiteral("Instrucciones"))->AsString().split(kCRLF) : QStringList();
    const QString Conexion = ValorOpcion(Opciones, QStringLiteral("ConexionDocumentosAdjuntos"));
    // The option reads "Table>Field1;Field2": the part before ">" names the table that owns the
    // stored files, the rest names the columns that form its key.
    const QString TablaAdjuntos = Conexion.section(u'>', 0, 0).trimmed();
    QStringList CamposClave;
    for (const QString& Campo : Conexion.section(u'>', 1).split(u';', Qt::SkipEmptyParts))
        CamposClave << Campo.trimmed();
    if (TablaAdjuntos.isEmpty() || CamposClave.isEmpty()) {
        MensajeAviso(QStringLiteral("¡La opción ConexionDocumentosAdjuntos del Impreso no está definida!"));
        return;
    }
    // The names become SQL: only columns of the working table are taken.
    for (QString& Campo : CamposClave) {
        TField* F = Temporal->Active() ? Temporal->FindField(Campo) : nullptr;
        if (!F) {
            MensajeAviso(QStringLiteral("¡El campo \"%1\" de ConexionDocumentosAdjuntos no existe en los datos del "
                                        "Impreso!")
                             .arg(Campo));
            return;
        }
        // The layout's spelling is replaced by the table's own field name, so the SQL below holds
        // only names that FindField has confirmed.
        Campo = F->FieldName();
    }
    const QString CamposConexion = CamposClave.join(u',');
    // Only the first field of the index is kept; it identifies one document when the range is set.
    const QString Clave = TModuloDatos::NombreCamposIndice(Temporal, QString()).section(u';', 0, 0);
    TField* CampoClave = Clave.isEmpty() ? nullptr : Temporal->FindField(Clave);
    if (!CampoClave) {
        MensajeAviso(QStringLiteral("¡Los datos del Impreso no tienen clave!"));
        return;
    }

    const QString Tabla = Temporal->TableName();
    const QString Base = Temporal->DatabaseName();
    // Both queries share this order because their replies are paired by row number. Changing it in
    // one alone would join a document with the files of another.
    const QString Orden = QStringLiteral("   ORDER BY ") + CamposConexion;
    const QString RespuestaConexion = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT ") + CamposConexion + QStringLiteral(" FROM ") + Tabla + Orden, Base, QString());
    const QString RespuestaClaves = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT ") + CampoClave->FieldName() + QStringLiteral(" FROM ") + Tabla + Orden, Base, QString());
    if (RespuestaConexion.startsWith(QLatin1String("Error.")) || RespuestaClaves.startsWith(QLatin1String("Error.")))
        return; // already told by the statement service
    const QStringList ValoresConexion = Filas(RespuestaConexion);
    const QStringList Claves = Filas(RespuestaClaves);

    // Read once before the loop, since ImpresoraIncondicional is overwritten at the end of each
    // pass.
    const bool EsPDF = ImpresoraIncondicional.startsWith(QLatin1String("PDF:"));
    ListaArchivosPDF.clear();
    int Adjunto = 0;
    for (int I = 0; I < Claves.size() && I < ValoresConexion.size(); ++I) {
        if (CancelarListado)
            break;
        PosicionContadorImpresosPorHoja = 1;
        const QString ValorClave = Claves[I].section(u'|', 0, 0);
        // The range leaves just one document visible in Temporal, so ProcesarDocumentos prints
        // that one before its files follow. CancelRange after the loop gives back the whole table.
        Temporal->SetRange({TVarRec(ValorClave)}, {TVarRec(ValorClave)});
        if (EsPDF) {
            Dispositivo = QStringLiteral("Pantalla");
            PdfVectorWriter->Clear();
        } else {
            Dispositivo = QStringLiteral("Impresora");
        }
        ProcesarDocumentos();

        if (EsPDF) {
            TCursorEspera Espera;
            // A document that produced no pages adds no file to the merge list.
            if (ContadorPaginas > 0) {
                ImpresoraParaDocumentosAdjuntos = ImpresoraIncondicional;
                // The row number keeps the names apart: the first document is
                // KVOPDFCreatorTemp0.pdf, the second KVOPDFCreatorTemp1.pdf. All must exist until
                // the merge.
                const QString Ruta = CarpetaTemporal() + QStringLiteral("KVOPDFCreatorTemp%1.pdf").arg(I);
                PdfVectorWriter->SaveToFile(Ruta);
                ListaArchivosPDF.append(Ruta);
            }
            LiberarPaginas();
        }
        // This skips the files of the record and also the printer settings at the end of the pass.
        if (ImpresoraParaDocumentosAdjuntos == QLatin1String("Ninguna"))
            continue;

        const QString ClaveTabla = ValoresConexion[I];
        const QStringList Objetos = Filas(TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT IdObjeto FROM BLOBTAB   WHERE NombreTabla = ") + EntrecomillarSQL(TModuloDatos::NombreTablaOriginal(TablaAdjuntos)) +
                QStringLiteral("    AND ClaveTabla = ") + EntrecomillarSQL(ClaveTabla) +
                QStringLiteral("   ORDER BY IdObjeto"),
            QStringLiteral("Database"), QString()));
        for (const QString& IdObjeto : Objetos) {
            // A failed query arrives as a row starting with "Error."; it ends the files of this
            // record, while the run goes on with the next document.
            if (IdObjeto.startsWith(QLatin1String("Error.")))
                break;
            const QString Tipo = TModuloDatos::GetTipoObjetoEnBLOBTAB(TablaAdjuntos, ClaveTabla, IdObjeto);
            const QString Archivo = TModuloDatos::GetArchivoEnBLOBTAB(TablaAdjuntos, ClaveTabla, IdObjeto, QString());
            if (Archivo.isEmpty())
                continue;
            if (!EsPDF) {
                if (fGENEINIC)
                    fGENEINIC->ImprimirDocumentoExt(Archivo, ImpresoraParaDocumentosAdjuntos, Tipo);
                // The file is a temporary extract of the stored object, so it is deleted once it
                // has been handed to the printer.
                QFile::remove(Archivo);
            } else if (Tipo == QLatin1String("PDF")) {
                // A name of its own, so the next object cannot overwrite it.
                const QString Propio = CarpetaTemporal() + QStringLiteral("KVOPDFCreatorTempAdj%1.pdf").arg(++Adjunto);
                // QFile::rename refuses to replace an existing file, so one left under this name
                // by an earlier run must go first.
                QFile::remove(Propio);
                if (QFile::rename(Archivo, Propio))
                    ListaArchivosPDF.append(Propio);
                else
                    QFile::remove(Archivo);
            } else {
                if (Tipo == QLatin1String("DOC"))
                    MensajeAviso(QStringLiteral("Se ha producido un error al generar el archivo PDF. Motivo: la "
                                                "conversión de documentos Word a PDF no está disponible en esta "
                                                "plataforma"));
                // Objects of other types have no place in the merged PDF, and their extracted file
                // is discarded.
                QFile::remove(Archivo);
            }
        }
        // From the second document on, printing goes to the printer already chosen, without asking
        // again.
        OmitirDialogoImpresora = true;
        ImpresoraIncondicional = ImpresoraParaDocumentosAdjuntos;
    }
    // Reached after a cancelled run too, so the range is lifted and the PDF files gathered so far
    // are still merged.
    Temporal->CancelRange();
    if (EsPDF)
        UnirArchivosPDF();
}
