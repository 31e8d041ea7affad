// The rows other tables keep about a record go with it.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/kvo/KVOTable.h"

bool TModuloDatos::EliminarRegistrosAsociados(TKVOTable* Tabla)
{
    if (!Tabla)
        return false;
    const QString nombre = NombreTablaOriginal(Tabla->TableName());
    QString clave = PosicionActual(Tabla);
    if (clave.endsWith(u';'))
        clave.chop(1);
    clave.replace(u';', u'|');
    const QString T = EntrecomillarSQL(nombre);
    const QString K = EntrecomillarSQL(clave);

    struct Asociada {
        QString sentencia;
        QString clase;
    };
    const Asociada asociadas[] = {
        {QStringLiteral("DELETE FROM RESPDOC   WHERE NombreTabla=") + T + QStringLiteral("    AND ((ClaveTabla = ") + K +
             QStringLiteral(") ") + QStringLiteral("      OR (ClaveTabla = ") + EntrecomillarSQL(clave + u'|') +
             QStringLiteral(")) "),
         QStringLiteral("Responsabilidad Documental")},
        {QStringLiteral("DELETE FROM DOCUTRON   WHERE NombreTabla=") + T + QStringLiteral("  AND ClaveTabla=") + K,
         QStringLiteral("Documentación Electrónica")},
        {QStringLiteral("DELETE FROM BLOBTAB   WHERE NombreTabla=") + T + QStringLiteral("  AND ClaveTabla=") + K,
         QStringLiteral("BLOB")},
        {QStringLiteral("DELETE FROM GRANTAB   WHERE NombreTabla=") + T + QStringLiteral("  AND ClaveTabla=") + K,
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
