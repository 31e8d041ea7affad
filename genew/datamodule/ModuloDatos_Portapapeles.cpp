// The record clipboard: the current record copied as one text and pasted
// into another record field by field.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TScreen.h"

#include <QRegularExpression>

namespace {

// Carries data between records and between tables at three levels: one record as text in
// BufferRegistroCopiado, fields matched by name between two data sets, and whole sets of rows
// copied by SQL. PegarRegistroDelBuffer reads the buffer by position, so it expects the text of
// CopiarRegistroAlBuffer and a data set with the same field order, although the copy with names
// fills the same buffer. The record-level methods only assign values, and posting is left to the
// caller. CopiarRegistros builds its statements from table and key names, which it first checks
// with EsIdentificadorSQL.
const QString CRLF = QStringLiteral("\r\n");

} // namespace

QString TModuloDatos::CopiarRegistroAlBuffer(TDataSet* DataSet)
{
    // Emptied before the checks, so a copy that cannot be made does not leave the previous record
    // ready to paste.
    BufferRegistroCopiado.clear();
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return BufferRegistroCopiado;
    QString texto;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        // A bar closes every field, even an empty one, to keep the positions: A, nothing and C
        // become "A||C|". Bars inside a value turn into blanks, since they would shift all the
        // fields after it.
        texto += TextoCampoRegistro(DataSet->Fields(i)).replace(u'|', u' ') + u'|';
    }
    BufferRegistroCopiado = texto;
    return BufferRegistroCopiado;
}

void TModuloDatos::PegarRegistroDelBuffer(TDataSet* DataSet, const QString& Opciones)
{
    if (!DataSet || !DataSet->Active())
        return;
    const TDataSetState estado = DataSet->State();
    // A record already being edited, inserted or used as a search key is filled as it stands;
    // otherwise editing starts here, and if it is refused nothing is pasted.
    if (estado != dsEdit && estado != dsInsert && estado != dsSetKey) {
        try {
            DataSet->Edit();
        } catch (const std::exception&) {
            return;
        }
    }
    QStringList indice;
    // With SinIndices the fields of the active index keep their values, so the pasted record does
    // not take over the key of the copied one. Other kinds of data set have no index to ask for,
    // and the option does nothing there.
    if (Opciones.contains(QLatin1String("SinIndices")))
        if (auto* tabla = qobject_cast<TKVOTable*>(DataSet))
            indice = NombreCamposIndice(tabla, tabla->IndexName()).split(u';', Qt::SkipEmptyParts);
    const QStringList elementos = BufferRegistroCopiado.split(u'|');
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField* campo = DataSet->Fields(i);
        // Skipping a field does not shift the rest, because i also counts the positions in the
        // buffer.
        if (indice.contains(campo->FieldName(), Qt::CaseInsensitive))
            continue;
        try {
            // value(i) gives an empty text past the end, so a shorter or empty buffer assigns
            // blanks to the remaining fields instead of failing.
            AsignarTextoCampoRegistro(campo, elementos.value(i));
        } catch (const std::exception&) {
            // A field that refuses the value keeps its own.
        }
    }
}

// Writes name=value pairs, such as "Codigo=5|Serie=A|", or one pair per line with FormatoINI.
// Empty fields are left out, so a reader cannot tell a blank field from an absent one.
QString TModuloDatos::CopiarRegistroAlBufferConNombres(TDataSet* DataSet, const QString& Opciones)
{
    BufferRegistroCopiado.clear();
    if (!DataSet || !DataSet->Active() || DataSet->IsEmpty())
        return BufferRegistroCopiado;
    const bool formatoINI = Opciones.contains(QLatin1String("FormatoINI"));
    const bool soloTabla = Opciones.contains(QLatin1String("SoloCamposTabla"));
    QString texto;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* campo = DataSet->Fields(i);
        if (soloTabla && campo->Calculated())
            continue;
        QString valor = TextoCampoRegistro(campo);
        if (valor.isEmpty())
            continue;
        // In this format a line break ends the pair, so those inside a memo are replaced by a mark
        // that keeps the value on one line.
        if (formatoINI)
            valor.replace(CRLF, QStringLiteral("·"));
        texto += campo->FieldName() + u'=' + valor + (formatoINI ? CRLF : QStringLiteral("|"));
    }
    BufferRegistroCopiado = texto;
    return BufferRegistroCopiado;
}

// Copies by field name, so the order of the fields may differ and names missing on either side are
// passed over. The destination must already be in edit or insert state. Values travel as text, and
// each field is tried on its own.
void TModuloDatos::CopiaCamposCoincidentes(TDataSet* TablaOrigen, TDataSet* TablaDestino, const QString& Campos,
                                           const QString& Opciones)
{
    if (!TablaOrigen || !TablaDestino)
        return;
    QStringList nombres;
    if (Campos.isEmpty()) {
        for (int i = 0; i < TablaOrigen->FieldCount(); ++i)
            nombres << TablaOrigen->Fields(i)->FieldName();
    } else {
        for (const QString& nombre : Campos.split(u';')) {
            // The first empty name ends the list: "A;B;" copies both fields, but "A;;B" copies
            // only A.
            if (nombre.isEmpty())
                break;
            nombres << nombre;
        }
    }
    const bool sinBlancos = Opciones.contains(QLatin1String("NoCopiarBlancos"));
    for (const QString& nombre : nombres) {
        const TField* desde = TablaOrigen->FindField(nombre);
        TField* hacia = TablaDestino->FindField(nombre);
        if (!desde || !hacia)
            continue;
        const QString valor = desde->AsString();
        // With NoCopiarBlancos an empty origin leaves the destination's value; without it, the
        // blank overwrites it.
        if (sinBlancos && valor.isEmpty())
            continue;
        try {
            hacia->SetAsString(valor);
        } catch (const std::exception&) {
            // A field that refuses the value keeps its own.
        }
    }
}

// Accepts one to three parts joined by points, each starting with a letter or underscore:
// "dbo.CLIENTE" passes, while "2CLIENTE", "MI TABLA", a bracketed name and an empty text do not.
// Letters outside ASCII are refused too.
bool TModuloDatos::EsIdentificadorSQL(const QString& Nombre)
{
    static const QRegularExpression patron(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*){0,2}$"));
    return patron.match(Nombre).hasMatch();
}

namespace {

// The catalog a table's DatabaseName names ("?" + catalog: the same).
QString CatalogoTabla(const TKVOTable* Tabla)
{
    QString nombre = Tabla->DatabaseName();
    if (nombre.startsWith(u'?'))
        nombre.remove(0, 1);
    return nombre;
}

} // namespace

// Copies the origin's rows within its current range and filter to the destination. Modo decides
// what happens to equal keys: Agregar/Sustituir deletes and reinserts them, Sustituir updates
// them, Agregar leaves them alone. An empty result means no error; an unknown Modo also returns
// empty, having copied nothing.
QString TModuloDatos::CopiarRegistros(TKVOTable* TablaOrigen, TKVOTable* TablaDestino, const QString& Modo)
{
    if (!TablaOrigen || !TablaDestino)
        return QStringLiteral("Error. Sin tabla de origen o de destino");
    const QString origen = TablaOrigen->TableName();
    const QString destino = TablaDestino->TableName();
    const QString baseOrigen = CatalogoTabla(TablaOrigen);
    const QString baseDestino = CatalogoTabla(TablaDestino);
    // The origin's key fields identify rows on both sides, so the destination must have columns
    // with the same names. Without a key no row could be matched, and the copy is refused.
    const QStringList claves = NombreCamposIndice(origen, QString()).split(u';', Qt::SkipEmptyParts);
    bool nombresValidos = !claves.isEmpty();
    for (const QString& nombre : QStringList{origen, destino, baseOrigen, baseDestino} + claves)
        nombresValidos = nombresValidos && EsIdentificadorSQL(nombre);
    if (!nombresValidos) {
        const QString aviso = QStringLiteral(
            "¡No es posible copiar los registros: los nombres de tabla o base de datos no son válidos!");
        MensajeAviso(aviso);
        return aviso;
    }

    // A cast without length keeps 30 characters: longer keys would collide.
    // 4000 holds any key the server can index.
    QStringList casts;
    for (const QString& campo : claves)
        casts << QStringLiteral(" CAST(") + campo + QStringLiteral(" AS NVARCHAR(4000)) ");
    // One text made of the whole key, so that several columns can go through a single IN. The
    // semicolon keeps pairs apart: 1 and 23 give "1;23", 12 and 3 give "12;3", where both would be
    // "123" without it.
    const QString K = casts.join(u'+' + EntrecomillarSQL(QStringLiteral(";")) + u'+');
    const QString rango = TablaOrigen->CalculaRangoFiltro();
    const QString W = rango.isEmpty() ? QString() : QStringLiteral(" WHERE (") + rango + u')';
    QString W2 = W;
    // The same restriction in a form that can follow an existing WHERE; like W, it is empty when
    // the table has no range or filter.
    W2.replace(QStringLiteral(" WHERE "), QStringLiteral(" AND "));
    // Three-part names: the schema is needed between catalog and table.
    const auto completo = [](const QString& Base, const QString& Tabla) {
        return Base + u'.' + (Tabla.contains(u'.') ? Tabla : QStringLiteral("dbo.") + Tabla);
    };
    const QString destinoCompleto = completo(baseDestino, destino);
    const QString origenCompleto = completo(baseOrigen, origen);
    // Rows go in by name: the same columns may stand in another order in
    // the other company (user fields added at different times).
    const QString comunes = GetCommonFields(origenCompleto, destinoCompleto, QString());
    if (comunes.startsWith(QLatin1String("Error.")) || comunes.isEmpty()) {
        const QString aviso =
            QStringLiteral("¡No es posible copiar los registros: las tablas no tienen columnas comunes!") +
            (comunes.isEmpty() ? QString() : QStringLiteral(" Motivo: ") + comunes);
        MensajeAviso(aviso);
        return aviso;
    }
    QStringList nombresComunes;
    // These names come from the tables' columns and do not pass through EsIdentificadorSQL, so
    // they are bracketed, with any closing bracket doubled: "a]b" becomes "[a]]b]".
    for (const QString& c : comunes.split(u','))
        nombresComunes << u'[' + QString(c).replace(u']', QStringLiteral("]]")) + u']';
    const QString listaColumnas = nombresComunes.join(QStringLiteral(", "));
    QString resultado;

    const TCursorEspera cursor;
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Copiando Registros"), QStringLiteral("Copiando Registros"),
                    QString());
    if (Modo == QLatin1String("Agregar/Sustituir")) {
        // The deletion and the insertion go together: a failed insertion
        // must not leave the destination without its rows.
        const bool propia = fGENEINIC && !TransaccionActiva && fGENEINIC->IniciarTransaccion(nullptr);
        resultado = EjecutarSentenciaSQL(QStringLiteral("DELETE FROM ") + destinoCompleto + QStringLiteral(" WHERE ") +
                                                     K + QStringLiteral(" IN (SELECT ") + K + QStringLiteral(" FROM ") +
                                                     origenCompleto + u' ' + W + u')',
                                                 QStringLiteral("Database"), QString());
        // The insertion waits for a clean deletion: rows still in place would clash with the
        // incoming keys.
        if (resultado.isEmpty())
            resultado = EjecutarSentenciaSQL(QStringLiteral("INSERT INTO ") + destinoCompleto + QStringLiteral(" (") +
                                                 listaColumnas + QStringLiteral(") SELECT ") + listaColumnas +
                                                 QStringLiteral(" FROM ") + origen + QStringLiteral(" WHERE ") + K +
                                                 QStringLiteral(" IN (SELECT ") + K + QStringLiteral(" FROM ") + origen +
                                                 u' ' + W + u')',
                                             QStringLiteral("Database"), QString());
        if (propia) {
            if (resultado.isEmpty())
                fGENEINIC->FinalizarTransaccion(nullptr);
            else
                fGENEINIC->FinalizarTransaccionSinCambiosSinConfirmar(nullptr);
        } else if (!resultado.isEmpty() && TransaccionActiva) {
            // Inside a caller's transaction a failure undoes nothing here; it raises the shared
            // flag and returns the error, and the ending belongs to whoever started it.
            CambiosEnTransaccion = true;
        }
    } else if (Modo == QLatin1String("Sustituir")) {
        // Each column from the origin's row of the same key, written with
        // correlated subqueries, which both engines run.
        const QStringList& columnas = nombresComunes;
        const QString alias = NombreTablaOriginal(destino);
        QStringList condiciones;
        for (const QString& campo : claves)
            condiciones << QStringLiteral("I.") + campo + QStringLiteral(" = ") + alias + u'.' + campo;
        QStringList asignaciones;
        for (qsizetype i = 0; i < columnas.size(); ++i)
            asignaciones << columnas[i] + QStringLiteral(" = (SELECT I.") + columnas[i] + QStringLiteral(" FROM ") +
                                origenCompleto + QStringLiteral(" I WHERE ") + condiciones.join(QStringLiteral(" AND ")) +
                                u')';
        // The final WHERE limits the update to keys present in the origin. Without it, the
        // subqueries would find no row for the other records and set their columns to NULL. The
        // destination goes without its catalog here, so the statement is run on baseDestino.
        if (!asignaciones.isEmpty())
            resultado = EjecutarSentenciaSQL(QStringLiteral("UPDATE ") + destino + QStringLiteral(" SET ") +
                                     asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + K +
                                     QStringLiteral(" IN (SELECT ") + K + QStringLiteral(" FROM ") + origenCompleto +
                                     u' ' + W + u')',
                                 baseDestino, QString());
    } else if (Modo == QLatin1String("Agregar")) {
        // Inserts only keys the destination lacks. The "(1 = 1)" gives W2, which begins with AND,
        // something to follow even when empty. K must not be null in the destination rows: one
        // null in a NOT IN list makes the condition reject every row.
        resultado = EjecutarSentenciaSQL(QStringLiteral("INSERT INTO ") + destinoCompleto + QStringLiteral(" (") +
                                             listaColumnas + QStringLiteral(") SELECT ") + listaColumnas +
                                             QStringLiteral(" FROM ") + origen + QStringLiteral(" WHERE ") + K +
                                             QStringLiteral(" NOT IN (SELECT ") + K + QStringLiteral(" FROM ") +
                                             destinoCompleto + QStringLiteral(" WHERE (1 = 1) ") + W2 +
                                             QStringLiteral(") ") + W2,
                                         QStringLiteral("Database"), QString());
    }
    // Reached by every mode once the progress message has been turned on, including after a failed
    // statement, whose error text is what gets returned.
    MensajeProgreso(QStringLiteral("OFF"), QString(), QString(), QString());
    return resultado;
}
