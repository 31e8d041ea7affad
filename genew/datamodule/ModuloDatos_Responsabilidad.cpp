// Records looked up by table name and key text, and the document
// responsibility rows (RESPDOC) of the company's records.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasFechas.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace {

const QString TablaResponsabilidad = QStringLiteral("RESPDOC");
// Entry k pairs with entry k of CodigosOperarios: "NombreAprobadoPor" is answered from the code in
// "AprobadoPor". MirarRegistroResponsabilidad walks both lists by one index, so they must keep the
// same order and length.
const QStringList NombresOperarios = {QStringLiteral("NombreRealizadoPor"), QStringLiteral("NombreAprobadoPor"),
                                      QStringLiteral("NombreRegistradoPor")};
const QStringList CodigosOperarios = {QStringLiteral("RealizadoPor"), QStringLiteral("AprobadoPor"),
                                      QStringLiteral("RegistradoPor")};

// By the schema-prefixed name the statements use: a bare general table's name ("EMPRESA") would
// send the key lookup to the company's database, find no key and read whatever row comes first.
QStringList CamposClave(const QString& NombreTabla)
{
    // Empty parts are skipped so that a blank answer gives an empty list, not a list holding one
    // empty name; ExisteRegistroSinTabla relies on that to refuse tables without a key.
    return TModuloDatos::NombreCamposIndice(TModuloDatos::NombreTablaReal(NombreTabla), QString())
        .split(u';', Qt::SkipEmptyParts);
}

QString ConexionDeTabla(const QString& NombreTabla)
{
    const bool general = EsTablaBaseDatosGeneral(TModuloDatos::NombreTablaReal(NombreTabla));
    return general ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database");
}

// A day/month/year key value in the SQL date format; anything else unchanged.
QString ValorClaveSQL(const QString& Valor)
{
    if (Valor.count(u'/') != 2)
        return Valor;
    const QStringList partes = Valor.split(u'/');
    bool okD = false, okM = false, okA = false;
    const int dia = partes[0].trimmed().toInt(&okD);
    const int mes = partes[1].trimmed().toInt(&okM);
    const int anyo = partes[2].trimmed().toInt(&okA);
    TDateTime fecha = 0;
    // Three parts are not yet a date: "A/B/C" fails the number tests and "31/2/2024" the calendar
    // test, and both come back as they were given.
    if (!okD || !okM || !okA || !TryEncodeDate(AnyoCompleto(anyo), mes, dia, fecha))
        return Valor;
    return FormatDateTime(FormatoFechaSQLGeneral, fecha);
}

// The keys a record's row may be stored under: one ending in "|" is also
// looked for without it, first.
QStringList ClavesCandidatas(const QString& ClaveTabla)
{
    if (ClaveTabla.endsWith(u'|'))
        return {ClaveTabla.chopped(1), ClaveTabla};
    return {ClaveTabla};
}

// A query of its own, so a lookup never closes one its caller is reading;
// owned where the data components find the frame's connections.
std::unique_ptr<TKVOQuery> ConsultaPrivada()
{
    // The module is preferred and the frame serves until it exists; with neither there is no
    // query, and callers must test for null.
    TComponent* propietario = ::ModuloDatos ? static_cast<TComponent*>(::ModuloDatos)
                                            : static_cast<TComponent*>(fGENEINIC);
    if (!propietario)
        return nullptr;
    return std::make_unique<TKVOQuery>(propietario);
}

} // namespace

// Tells whether a row has the key values in Posicion, which are separated by ";" and follow the
// order of the table's key fields. An empty table name, or a table with no key fields, counts as
// not found.
bool TModuloDatos::ExisteRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Opciones)
{
    if (NombreTabla.isEmpty())
        return false;
    const QStringList campos = CamposClave(NombreTabla);
    if (campos.isEmpty())
        return false;
    const QStringList valores = Posicion.split(u';');
    const bool parcial = Opciones.contains(QLatin1String("ClaveParcial"));
    QString sentencia = QStringLiteral("SELECT TOP 1 ") + campos[0] + QStringLiteral(" FROM ") +
        NombreTablaReal(NombreTabla) + QStringLiteral("  WHERE 1=1 ");
    for (int i = 0; i < campos.size(); ++i) {
        const QString valor = i < valores.size() ? valores[i] : QString();
        // Values absent from Posicion compare as empty text unless "ClaveParcial" drops them. For
        // key fields A and B and the position "7", the conditions are A = '7' and B = '', or A =
        // '7' alone with the option.
        if (parcial && valor.isEmpty())
            continue;
        sentencia += QStringLiteral("  AND ") + campos[i] + QStringLiteral(" = ") + EntrecomillarSQL(valor);
    }
    // A failed statement comes back as text holding "Error.", so it has to be told apart from a
    // key value here; failure and no row both give false.
    const QString resultado = EjecutarSentenciaSQL(sentencia, ConexionDeTabla(NombreTabla), QString());
    return !resultado.isEmpty() && !resultado.contains(QLatin1String("Error."));
}

// Reads the first row with the given key and returns its fields as an array of texts, in the order
// of Campos. Null stands for no row, a failed statement, no owner for the query, or an exception.
Variant TModuloDatos::MirarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Campos)
{
    try {
        const QStringList claves = CamposClave(NombreTabla);
        const QStringList valores = Posicion.split(u';');
        QStringList condiciones;
        for (int i = 0; i < claves.size(); ++i) {
            const QString valor = i < valores.size() ? valores[i] : QString();
            // A blank key value matches both empty text and NULL, unlike the plain comparison in
            // ExisteRegistroSinTabla. For fields A and B and the position "7" the result is (A =
            // '7') AND (B = '' OR B IS NULL).
            if (valor.isEmpty())
                condiciones << u'(' + claves[i] + QStringLiteral(" = '' OR ") + claves[i] + QStringLiteral(" IS NULL)");
            else
                condiciones << u'(' + claves[i] + QStringLiteral(" = ") + EntrecomillarSQL(ValorClaveSQL(valor)) + u')';
        }
        QStringList lista = Campos.split(u';', Qt::SkipEmptyParts);
        const QString columnas = lista.isEmpty() ? QStringLiteral("*") : lista.join(QStringLiteral(", "));
        QString sentencia = QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") + NombreTablaReal(NombreTabla);
        if (!condiciones.isEmpty())
            sentencia += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));

        auto consulta = ConsultaPrivada();
        if (!consulta)
            return Variant::Null();
        const bool general = EsTablaBaseDatosGeneral(NombreTablaReal(NombreTabla));
        // The empty name is enough for the company's tables: EjecutarQuery replaces it with the
        // database of the "Database" connection, and it resolves "DatabaseGeneral" too.
        consulta->SetDatabaseName(general ? QStringLiteral("DatabaseGeneral") : QString());
        consulta->SQL().SetText(sentencia);
        if (!EjecutarQuery(consulta.get(), QStringLiteral("Silencio")) || consulta->IsEmpty())
            return Variant::Null();
        std::vector<Variant> fila;
        for (int i = 0; i < consulta->FieldCount(); ++i)
            fila.emplace_back(consulta->Fields(i)->AsString());
        consulta->Close();
        return Variant(std::move(fila));
    } catch (const std::exception&) {
        return Variant::Null();
    }
}

Variant TModuloDatos::MirarRegistroResponsabilidad(const QString& NombreTabla, const QString& ClaveTabla,
                                                   const QString& Campos)
{
    // An array of one unset value answers for a row that was found but could not be read, so
    // callers can tell it from the Null of a missing row or an exception.
    Variant resultado(std::vector<Variant>(1));
    try {
        const QString tabla = NombreTablaOriginal(NombreTabla);
        QString clave;
        bool existe = false;
        for (const QString& candidata : ClavesCandidatas(ClaveTabla)) {
            if (ExisteRegistroSinTabla(TablaResponsabilidad, tabla + u';' + candidata, QString())) {
                // The key form that was found is kept, because the SELECT below must use exactly
                // the stored key.
                clave = candidata;
                existe = true;
                break;
            }
        }
        if (!existe)
            return Variant::Null();

        auto consulta = ConsultaPrivada();
        if (!consulta)
            return resultado;
        consulta->SQL().SetText(QStringLiteral("SELECT * FROM RESPDOC WHERE NombreTabla = ") + EntrecomillarSQL(tabla) +
                                QStringLiteral(" AND ") + QStringLiteral("ClaveTabla = ") + EntrecomillarSQL(clave));
        if (!EjecutarQuery(consulta.get(), QString()) || consulta->IsEmpty())
            return resultado;

        QString campos = Campos;
        if (campos.isEmpty()) {
            for (int i = 0; i < consulta->FieldCount(); ++i)
                campos += consulta->Fields(i)->FieldName() + u';';
            campos += NombresOperarios.join(u';');
        }
        const QStringList lista = campos.split(u';', Qt::SkipEmptyParts);

        QStringList nombres(NombresOperarios.size());
        for (int k = 0; k < NombresOperarios.size(); ++k) {
            // An operator's name costs one more query on OPERARIO, so it is looked up only when
            // asked for; a code that is missing, null or 0 leaves the name empty.
            if (!lista.contains(NombresOperarios[k]))
                continue;
            const TField* codigo = consulta->FindField(CodigosOperarios[k]);
            if (!codigo || codigo->IsNull() || codigo->AsInteger() == 0)
                continue;
            const Variant operario =
                MirarRegistroSinTabla(QStringLiteral("OPERARIO"), QString::number(codigo->AsInteger()),
                                      QStringLiteral("Nombre"));
            if (operario.IsArray() && operario.ArrayCount() > 0)
                nombres[k] = operario[0].AsString();
        }

        std::vector<Variant> valores;
        for (const QString& nombre : lista) {
            // A field the row lacks gives empty text, so the array keeps one value per requested
            // field and its positions stay aligned with the list.
            const int k = static_cast<int>(NombresOperarios.indexOf(nombre));
            if (k >= 0) {
                valores.emplace_back(nombres[k]);
            } else {
                const TField* campo = consulta->FindField(nombre);
                valores.emplace_back(campo ? campo->AsString() : QString());
            }
        }
        consulta->Close();
        return Variant(std::move(valores));
    } catch (const std::exception&) {
        return Variant::Null();
    }
}

// Copies the operator codes and dates from the source record's row to the destination's, adding
// that row if there is none. It moves the shared table Responsabilidad; with no table, no source
// row or a failed read it ends without writing.
void TModuloDatos::AsignaResponsabilidadDocumental(const QString& NombreTablaOrigen, const QString& ClaveTablaOrigen,
                                                   const QString& NombreTablaDestino, const QString& ClaveTablaDestino)
{
    TKVOTable* tabla = Responsabilidad;
    if (!tabla)
        return;
    const QString origen = NombreTablaOriginal(NombreTablaOrigen);
    const QString destino = NombreTablaOriginal(NombreTablaDestino);
    // A true result also means that the table now stands on that row, which the reads and the Edit
    // below depend on.
    const auto situar = [tabla](const QString& Nombre, const QString& Clave) {
        for (const QString& candidata : ClavesCandidatas(Clave))
            if (tabla->FindKey({Variant(Nombre), Variant(candidata)}))
                return true;
        return false;
    };

    static const QStringList copiados = {QStringLiteral("RealizadoPor"), QStringLiteral("AprobadoPor"),
                                         QStringLiteral("FechaRealizacion"), QStringLiteral("FechaAprobacion"),
                                         QStringLiteral("RegistradoPor")};
    std::vector<Variant> valores;
    try {
        if (!tabla->Active()) {
            if (tabla->TableName().isEmpty())
                tabla->SetTableName(NombreTablaReal(TablaResponsabilidad));
            if (!AbrirEIniciarTablaOK(tabla))
                return;
        }
        // An edit left pending on this shared table is discarded here, not saved, before the table
        // is moved.
        if (tabla->State() != dsBrowse)
            tabla->Cancel();
        if (!situar(origen, ClaveTablaOrigen))
            return;
        // The values have to be taken out now, because locating the destination moves the same
        // table off the source row.
        for (const QString& campo : copiados)
            valores.push_back(tabla->FieldByName(campo)->Value());
    } catch (const std::exception&) {
        // a source that cannot be read gives nothing to copy
        return;
    }

    try {
        if (situar(destino, ClaveTablaDestino))
            tabla->Edit();
        else
            tabla->Append();
        // The key is written in an edit as well: a destination "12|" found under "12" is saved
        // under "12|".
        tabla->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(destino);
        tabla->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTablaDestino);
        for (int i = 0; i < copiados.size(); ++i)
            tabla->FieldByName(copiados[i])->SetValue(valores[size_t(i)]);
        tabla->Post();
    } catch (const std::exception&) {
        try {
            tabla->Cancel();
        } catch (const std::exception&) {
        }
        ::MensajeAviso(QStringLiteral("¡Error grabando el registro de responsabilidad!"));
    }
}
