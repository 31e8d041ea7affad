// The rows other tables keep about a record go with it.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/ui/TScreen.h"

using namespace moduloDatos;

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

// Sends one DELETE per associated table and goes on when one fails, so a refusal in one table does
// not keep the others from being tried. The result is true when all of them went through; a null
// Tabla gives false with nothing sent. Rows are found by table name and current key, so Tabla must
// still stand on the record concerned.
bool TModuloDatos::EliminarRegistrosAsociados(TKVOTable* Tabla)
{
    if (!Tabla)
        return false;
    const QString nombre = NombreTablaOriginal(Tabla->TableName());
    // Analysis groups keep the key values joined by ";", the other tables by "|".
    const QString claveGrupos = QuitarTerminacion(PosicionActual(Tabla), QStringLiteral(";"));
    // A key held as A;12 becomes A|12 here. Both forms are kept because GRANTAB is matched with
    // the first and the other tables with the second.
    const QString clave = QString(claveGrupos).replace(u';', u'|');
    const QString T = EntrecomillarSQL(nombre);
    const QString K = EntrecomillarSQL(clave);

    // clase is the label the user reads when sentencia fails; it takes no part in the SQL.
    struct Asociada {
        QString sentencia;
        QString clase;
    };
    // T and K are already quoted and are joined in as they stand. RESPDOC matches the key with and
    // without a closing bar, A|12 and A|12|, and RELACION may name the record on either of its two
    // sides, hence the pairs of conditions.
    const Asociada asociadas[] = {
        {QStringLiteral("DELETE FROM RESPDOC   WHERE NombreTabla=") + T + QStringLiteral("    AND ((ClaveTabla = ") + K +
             QStringLiteral(") ") + QStringLiteral("      OR (ClaveTabla = ") + EntrecomillarSQL(clave + u'|') +
             QStringLiteral(")) "),
         QStringLiteral("Responsabilidad Documental")},
        {QStringLiteral("DELETE FROM DOCUTRON   WHERE NombreTabla=") + T + QStringLiteral("  AND ClaveTabla=") + K,
         QStringLiteral("Documentación Electrónica")},
        {QStringLiteral("DELETE FROM BLOBTAB   WHERE NombreTabla=") + T + QStringLiteral("  AND ClaveTabla=") + K,
         QStringLiteral("BLOB")},
        {QStringLiteral("DELETE FROM GRANTAB   WHERE NombreTabla=") + T + QStringLiteral("  AND ClaveTabla=") +
             EntrecomillarSQL(claveGrupos),
         QStringLiteral("G.A. de Tablas")},
        {QStringLiteral("DELETE FROM CONTACTO   WHERE NombreTabla=") + T + QStringLiteral("  AND CodigoTabla=") + K,
         QStringLiteral("Contactos")},
        {QStringLiteral("DELETE FROM RELACION   WHERE (NombreTablaA=") + T + QStringLiteral("  AND ClaveTablaA=") + K +
             QStringLiteral(") OR ") + QStringLiteral("      (NombreTablaB=") + T + QStringLiteral("       AND ClaveTablaB=") +
             K + u')',
         QStringLiteral("Relación")},
        {QStringLiteral("DELETE FROM EXTRADATA   WHERE FKeyNombreTabla=") + T + QStringLiteral("  AND FKeyClaveRegistro=") +
             K,
         QStringLiteral("datos extra")},
    };
    bool todo = true;
    for (const Asociada& a : asociadas) {
        // An empty result means the statement went through; other text is the reason of the
        // failure and ends up in the warning.
        const QString resultado =
            EjecutarSentenciaSQL(a.sentencia, QStringLiteral("Database"), QStringLiteral("Silenciosa"));
        if (resultado.isEmpty())
            continue;
        todo = false;
        MensajeAviso(QStringLiteral("El registro de ") + a.clase + QStringLiteral(" asociado a la tabla ") + nombre +
                     QStringLiteral(" con clave ") + clave + QStringLiteral(" no ha sido eliminado.") +
                     QStringLiteral(" Motivo: ") + resultado);
    }
    return todo;
}

// --- Deleting every active record of a form ---

namespace {

// A record that would not go: its reason joins the incidents and an edit
// left open is dropped.
void AnotarRechazo(TDataSet* DataSet, const std::exception& e)
{
    MensajeAviso(QString::fromUtf8(e.what()));
    // Cancel may throw as well. Its exception is dropped because this runs inside the caller's
    // catch block, and letting it out would break off the loop over the records.
    try {
        if (DataSet->State() != dsBrowse)
            DataSet->Cancel();
    } catch (const std::exception&) {
    }
}

} // namespace

bool TModuloDatos::EliminacionMultipleRegistros(TDataSet* Tabla, const QString& MensajeConfirmacion)
{
    // No data set, or a closed one, counts as nothing to do and gives true, and so does a No to
    // the questions below. False is kept for a record that could not be deleted or a pass that
    // broke off.
    if (!Tabla || !Tabla->Active())
        return true;
    // The || stops at the first No, so later questions are not shown. The caller's own question
    // comes last, and only if it has text.
    if (!Confirmado(QStringLiteral("¡Esta opción elimina todos los registros activos de la tabla!. Puede utilizar "
                                   "previamente la opción Filtrar Registros del Menú Ficha para limitar los registros "
                                   "a eliminar. ¿Desea continuar?")) ||
        !Confirmado(QStringLiteral("¿Está Vd. realmente seguro de querer eliminar todos los registros activos de la "
                                   "tabla?")) ||
        (!MensajeConfirmacion.isEmpty() && !Confirmado(MensajeConfirmacion)))
        return true;

    bool todo = true;
    if (fGENEINIC)
        fGENEINIC->InicializarListaMensajes(QStringLiteral("ON"));
    {
        const TCursorEspera cursor;
        // Raised for the length of the loop and lowered after the outer catch, so an exception
        // caught there does not leave it set.
        EsEliminacionMultiple = true;
        try {
            ComoTabla(Tabla, [](auto* t) { t->First(); });
            // Delete leaves the cursor on the record that follows, so Next is called only after a
            // refusal; without it the refused record would be tried again for ever.
            while (!Tabla->IsEmpty() && !ComoTabla(Tabla, [](auto* t) { return t->Eof(); })) {
                try {
                    ComoTabla(Tabla, [](auto* t) { t->Delete(); });
                } catch (const std::exception& e) {
                    // The record stays.
                    todo = false;
                    AnotarRechazo(Tabla, e);
                    ComoTabla(Tabla, [](auto* t) { t->Next(); });
                }
            }
        } catch (const std::exception& e) {
            // Reached when First, Eof or the Next after a refusal throws: the pass ends there and
            // the remaining records stay.
            todo = false;
            MensajeAviso(QString::fromUtf8(e.what()));
        }
        EsEliminacionMultiple = false;
    }
    // Copied before the OFF call, so the text shown below does not depend on what that call does
    // to the list.
    const QString incidencias = ListaMensajes;
    if (fGENEINIC)
        fGENEINIC->InicializarListaMensajes(QStringLiteral("OFF"));
    if (!incidencias.trimmed().isEmpty()) {
        if (Confirmado(QStringLiteral("Han ocurrido incidencias en el proceso de eliminación.¿Desea ver el "
                                      "detalle de las mismas?"),
                       QStringLiteral("SI")))
            MostrarDetalle(incidencias, QStringLiteral("Incidencias en proceso de eliminación múltiple"), QString());
    }
    return todo;
}

// Lists the keys that meet the user's condition with a SELECT, then finds and deletes each of
// those records through the query itself. True also covers the cases where nothing was attempted:
// null query, a No, no usable table name, no condition or no index fields.
bool TModuloDatos::EliminacionMultipleRegistros(TKVOQuery* Tabla)
{
    if (!Tabla)
        return true;
    if (!Confirmado(QStringLiteral("¿Está Vd.realmente seguro de querer realizar una eliminación múltiple?")))
        return true;
    const QString tabla = TablaDeSentenciaSQL(Tabla->SQL().Text());
    // The name is joined into the SELECT below as plain text, so one that does not pass as an
    // identifier ends the deletion.
    if (tabla.isEmpty() || !EsIdentificadorSQL(tabla))
        return true;
    QString desdeHasta;
    const QString clausula = GetClausulaWHERETabla(tabla, desdeHasta, QString(), QString());
    // With an empty condition the SELECT would list the whole table, so it stops the deletion just
    // as Cancelar does.
    if (clausula.trimmed().isEmpty() || clausula.trimmed() == QLatin1String("Cancelar"))
        return true;

    const QStringList claves = NombreCamposIndice(tabla, QString()).split(u';', Qt::SkipEmptyParts);
    if (claves.isEmpty())
        return true;
    bool todo = true;
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Eliminación Múltiple"), QStringLiteral("Eliminando..."),
                    QString());
    // Only the key columns are read: they are all the deletion needs.
    const QString filas = EjecutarSentenciaSQL(QStringLiteral("SELECT ") + claves.join(u',') + QStringLiteral(" FROM ") +
                                                   tabla + u' ' + clausula,
                                               QStringLiteral("Database"), QString());
    // A failed SELECT comes back as text starting with "Error.", so it has to be told apart before
    // the text is cut into rows.
    if (filas.startsWith(QLatin1String("Error.")))
        todo = false;
    else
        for (const QString& fila : filas.split(CRLF, Qt::SkipEmptyParts)) {
            // For key fields CODIGO;LINEA a row 10|3 becomes a list of the texts 10 and 3, while a
            // single key field is passed as a plain value. value(i) gives an empty text where the
            // row has fewer pieces than there are keys.
            const QStringList valores = fila.split(u'|');
            Variant clave;
            if (claves.size() == 1) {
                clave = Variant(valores.value(0));
            } else {
                std::vector<Variant> elementos;
                for (int i = 0; i < claves.size(); ++i)
                    elementos.emplace_back(valores.value(i));
                clave = Variant(std::move(elementos));
            }
            try {
                // A key the query does not hold is passed over without turning the result false.
                if (!Tabla->Locate(claves.join(u';'), clave))
                    continue;
                MensajeProgreso(QString(), QString(), QStringLiteral("Eliminando..."), QString());
                Tabla->Delete();
            } catch (const std::exception& e) {
                todo = false;
                AnotarRechazo(Tabla, e);
            }
        }
    MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    return todo;
}
