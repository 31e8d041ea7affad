// A new record filled from another record of the same table, found by its
// position (its key values).
#include "genew/datamodule/ModuloDatos.h"

#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos_Ayudas.h"
#include "platform/db/TField.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBGrid.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TScreen.h"

#include <exception>
#include <functional>
#include <limits>
#include <memory>

using namespace moduloDatos;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The table's record at the position, on a table component of its own;
// null when it is not there or the key is longer than MaximoCampos.
std::unique_ptr<TKVOTable> RegistroEnPosicion(TKVOTable* Tabla, const QString& Posicion, int MaximoCampos,
                                              QStringList& CamposClave)
{
    // Filled even when the result is null. AgregarConDuplicacion needs the names to leave the key
    // fields out of its copy.
    CamposClave = TModuloDatos::NombreCamposIndice(Tabla->TableName(), QString()).split(u';', Qt::SkipEmptyParts);
    const int n = static_cast<int>(CamposClave.size());
    if (n < 1 || n > MaximoCampos)
        return nullptr;
    // A component of its own leaves the caller's table where it is, in the middle of its new
    // record.
    auto origen = std::make_unique<TKVOTable>(Tabla->Owner());
    origen->SetDatabaseName(Tabla->DatabaseName());
    origen->SetTableName(Tabla->TableName());
    if (!TModuloDatos::AbrirEIniciarTablaOK(origen.get()))
        return nullptr;
    const QStringList valores = Posicion.split(u';');
    TArrayVariant clave;
    // The position is split at ";" in key order, so "A;15" looks for the first key field "A" and
    // the second "15". A missing value is searched as an empty text.
    for (int i = 0; i < n; ++i)
        clave.emplace_back(valores.value(i));
    if (!origen->FindKey(clave))
        return nullptr;
    return origen;
}

// The field of the same name in Destino takes Desde's text; a field that
// refuses it keeps its own.
void CopiarTextoCampo(const TField* Desde, TDataSet* Destino)
{
    TField* hacia = Destino->FindField(Desde->FieldName());
    if (!hacia)
        return;
    // Each field has its own try, so one refusal does not stop the fields after it.
    try {
        AsignarTextoCampoRegistro(hacia, TextoCampoRegistro(Desde));
    } catch (const std::exception&) {
    }
}

} // namespace

// Fills the record being entered in Tabla and does not post it. Key fields are left alone, since
// the new record needs a key of its own. Keys of more than six fields are not handled, and nothing
// is copied then.
void TModuloDatos::AgregarConDuplicacion(TKVOTable* Tabla, const QString& PosicionRegistroDuplicacion)
{
    if (!Tabla)
        return;
    try {
        QStringList clave;
        const auto origen = RegistroEnPosicion(Tabla, PosicionRegistroDuplicacion, 6, clave);
        if (!origen)
            return;
        for (int i = 0; i < origen->FieldCount(); ++i)
            if (!clave.contains(origen->Fields(i)->FieldName(), Qt::CaseInsensitive))
                CopiarTextoCampo(origen->Fields(i), Tabla);
    } catch (const std::exception&) {
        // Filling from another record is a help: it never stops the entry.
    }
}

// The query form of the same help: the table is taken from the query's SQL text and the source
// record is read with a SELECT of its own.
void TModuloDatos::AgregarConDuplicacion(TKVOQuery* Tabla, const QString& PosicionRegistroDuplicacion)
{
    if (!Tabla)
        return;
    try {
        const QString tabla = TablaDeSentenciaSQL(Tabla->SQL().Text());
        const QStringList clave = NombreCamposIndice(tabla, QString()).split(u';', Qt::SkipEmptyParts);
        const QStringList columnas = NombreCamposTabla(tabla, QString()).split(u';', Qt::SkipEmptyParts);
        // Table and column names go into the SQL text unquoted, so they must be plain identifiers;
        // the key values are quoted instead.
        if (!EsIdentificadorSQL(tabla) || clave.isEmpty() || columnas.isEmpty() || PosicionRegistroDuplicacion.isEmpty())
            return;
        const QStringList valores = PosicionRegistroDuplicacion.split(u';');
        QStringList condiciones;
        // With the key "Serie;Numero" and the position "A;15" this gives Serie = 'A' AND Numero =
        // '15'.
        for (int i = 0; i < clave.size(); ++i)
            condiciones << clave[i] + QStringLiteral(" = ") + EntrecomillarSQL(valores.value(i));
        // One name that is no identifier gives up the whole copy, not just that column.
        for (const QString& nombre : columnas)
            if (!EsIdentificadorSQL(nombre))
                return;
        TKVOQuery origen(Tabla->Owner());
        origen.SetDatabaseName(Tabla->DatabaseName());
        origen.SQL().SetText(QStringLiteral("SELECT ") + columnas.join(u',') + QStringLiteral(" FROM ") + tabla +
                             QStringLiteral("  WHERE ") + condiciones.join(QStringLiteral(" AND ")));
        origen.Open();
        if (origen.IsEmpty())
            return;
        // Skips the key by counting, not by name, so it relies on NombreCamposTabla listing the
        // key columns first.
        for (int i = static_cast<int>(clave.size()); i < origen.FieldCount(); ++i)
            CopiarTextoCampo(origen.Fields(i), Tabla);
    } catch (const std::exception&) {
    }
}

// Copies a single field as a typed value, not as text. Unlike AgregarConDuplicacion, it does not
// leave out key fields, and it accepts keys of up to five fields.
void TModuloDatos::DuplicarValorCampo(TKVOTable* Tabla, const QString& Campo, const QString& PosicionRegistroDuplicacion)
{
    if (!Tabla || Campo.isEmpty())
        return;
    try {
        QStringList clave;
        const auto origen = RegistroEnPosicion(Tabla, PosicionRegistroDuplicacion, 5, clave);
        if (!origen)
            return;
        TField* desde = origen->FindField(Campo);
        TField* hacia = Tabla->FindField(Campo);
        // Both sides must have the field; otherwise nothing is assigned.
        if (desde && hacia)
            hacia->SetValue(desde->Value());
    } catch (const std::exception&) {
    }
}

// --- Header and lines duplicated under a new key ---

namespace {

// The answer when there is no key to work with or the new one is refused, in either case before
// anything has been written.
const QString Cancelada = QStringLiteral("Cancelada");
// An empty answer is refused as a key value, so a wanted blank has to be given with this marker.
const QString ValorEnBlanco = QStringLiteral("$ValorEnBlanco$");

// The refusal of a new key value, empty when it is valid.
QString ValorClaveRechazado(const TField* Campo, const QString& Valor)
{
    // Comes before every other test, so the marker is accepted for any type of field.
    if (Valor == ValorEnBlanco)
        return QString();
    const bool pequeno = Campo->DataType() == ftSmallint;
    const bool entero = Campo->DataType() == ftInteger || Campo->DataType() == ftWord ||
                        Campo->DataType() == ftAutoInc || Campo->DataType() == ftLargeint;
    // Length is tested before the conversion, so "12345" is told to be too long instead of out of
    // range.
    if (pequeno && Valor.size() > 4)
        return QStringLiteral("¡El valor introducido es demasiado grande (el máximo es de 4 dígitos)!");
    // Nine digits fit a 32-bit integer, whose maximum is 2147483647, so the conversion below
    // cannot overflow. The limit holds for ftLargeint too.
    if (entero && Valor.size() > 9)
        return QStringLiteral("¡El valor introducido es demasiado grande (el máximo es de 9 dígitos)!");
    if (Valor.isEmpty())
        return QStringLiteral("¡Debe introducir algún valor!");
    bool numero = false;
    const int v = Valor.trimmed().toInt(&numero);
    // A text such as "abc" leaves numero false and gets the range message. For fields of other
    // types the result of the conversion is not used.
    if (pequeno && (!numero || v < 1 || v > 9999))
        return QStringLiteral("¡ El valor debe estar entre 1 y 9999 !");
    if (entero && (!numero || v < 1 || v > 999999999))
        return QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !");
    return QString();
}

// The value a new key field stores: the blank marker stands for empty.
QString ValorNuevo(const QString& Valor)
{
    return Valor == ValorEnBlanco ? QString() : Valor;
}

// The header's key as "v1|v2|...|": as it is and as it will be.
void TextosClave(TDataSet* Cabecera, const QStringList& Nuevos, QString& Origen, QString& Nueva)
{
    // The key is taken to be the first fields of the header, as many as there are new values. Both
    // texts are appended to, so they must come in empty: changing 15 to 16 gives "A|15|" and
    // "A|16|".
    for (int i = 0; i < Nuevos.size(); ++i) {
        Origen += TextoCampoRegistro(Cabecera->Fields(i)) + u'|';
        Nueva += ValorNuevo(Nuevos[i]) + u'|';
    }
}

// A key field takes its new value: time fields read a time, the blank
// marker an empty text.
void AsignarValorClave(TField* Campo, const QString& Valor)
{
    // Errors are not caught here: a key that cannot be stored must stop its record, unlike the
    // fields that CopiarCampo passes over.
    if (EsCampoHora(Campo))
        Campo->SetAsDateTime(StrToTime(Valor));
    else
        Campo->SetAsString(ValorNuevo(Valor));
}

// A copied field: time fields as date-time, others as text; a field that
// refuses the value keeps its own.
void CopiarCampo(const TField* Desde, TField* Hacia)
{
    try {
        // A null stays null instead of becoming an empty text.
        if (Desde->IsNull())
            Hacia->Clear();
        else if (EsCampoHora(Desde))
            Hacia->SetAsDateTime(Desde->AsDateTime());
        else
            Hacia->SetAsString(Desde->AsString());
    } catch (const std::exception&) {
    }
}

} // namespace

// Collects one value for each key field, either from ValorPorDefecto or by asking the user. The
// first refused value ends it with an empty list and Aceptada false, so callers must test Aceptada
// before using the result.
QStringList TModuloDatos::PedirNuevaClave(TDataSet* TablaCabecera, int NumeroCampos, const QString* ValorPorDefecto,
                                          const std::function<int()>& Propuesta, bool& Aceptada)
{
    Aceptada = false;
    QStringList valores;
    for (int i = 0; i < NumeroCampos; ++i) {
        const TField* campo = TablaCabecera->Fields(i);
        QString valor;
        if (ValorPorDefecto) {
            // Values are separated by ";": in "A;16" the second field gets "16". A value left out
            // is empty and is refused by the check below.
            valor = ValorPorDefecto->section(u';', i, i);
        } else {
            valor = IntToStr(Propuesta());
            // A proposal of 0 means there is no number to offer, so the current record's value is
            // shown instead.
            if (valor == QLatin1String("0"))
                valor = TextoCampoRegistro(campo);
            MensajePregunta(QStringLiteral("Introduzca el nuevo ") + AbreviarTexto(campo->FieldName(), 1) + u':', valor);
        }
        const QString rechazo = ValorClaveRechazado(campo, valor);
        if (!rechazo.isEmpty()) {
            MensajeAviso(rechazo);
            return {};
        }
        valores << valor;
    }
    Aceptada = true;
    return valores;
}

// The null pointer tells the shared method to ask the user for the key. TablaLineas may be null,
// which copies the header alone.
QString TModuloDatos::DuplicarCabecerasLineas(TKVOTable* TablaCabecera, TKVOTable* TablaLineas)
{
    return DuplicarCabecerasLineasTablas(TablaCabecera, {TablaLineas}, nullptr);
}

// Takes the new key from ValorPorDefecto without asking. Even an empty text counts as given, since
// the pointer and not the content decides.
QString TModuloDatos::DuplicarCabecerasLineas(TKVOTable* TablaCabecera, TKVOTable* TablaLineas,
                                              const QString& ValorPorDefecto)
{
    return DuplicarCabecerasLineasTablas(TablaCabecera, {TablaLineas}, &ValorPorDefecto);
}

// Same as the single form, for a header with several tables of lines, which are copied in list
// order.
QString TModuloDatos::DuplicarCabecerasLineasX(TKVOTable* TablaCabecera, const QList<TKVOTable*>& TablaLineas)
{
    return DuplicarCabecerasLineasTablas(TablaCabecera, TablaLineas, nullptr);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TKVOTable* TablaCabecera, const QList<TKVOTable*>& TablaLineas,
                                               const QString& ValorPorDefecto)
{
    return DuplicarCabecerasLineasTablas(TablaCabecera, TablaLineas, &ValorPorDefecto);
}

// Writes the header first and the lines after it. "Cancelada" means nothing was written, and a
// text starting "Error: " means the header could not be posted, in which case no line is tried.
// Lines that fail do not show in the result.
QString TModuloDatos::DuplicarCabecerasLineasTablas(TKVOTable* TablaCabecera, const QList<TKVOTable*>& TablaLineas,
                                                    const QString* ValorPorDefecto)
{
    if (!TablaCabecera || !TablaCabecera->Active())
        return Cancelada;
    // The first n fields of the header, and of every lines table, are treated as the key; the
    // copying below relies on that order.
    const int n = NumeroCamposIndice(TablaCabecera->TableName(), QString());
    if (n < 1 || n > TablaCabecera->FieldCount())
        return Cancelada;
    bool aceptada = false;
    const QStringList nuevos = PedirNuevaClave(
        TablaCabecera, n, ValorPorDefecto, [TablaCabecera] { return ContadorLinea(TablaCabecera, 1, -1, -1); }, aceptada);
    if (!aceptada)
        return Cancelada;

    const TCursorEspera cursor;
    // The copy is written through a second component, so TablaCabecera stays on the source record
    // while its fields are read.
    auto trabajo = std::make_unique<TKVOTable>(TablaCabecera->Owner());
    trabajo->SetDatabaseName(TablaCabecera->DatabaseName());
    trabajo->SetTableName(TablaCabecera->TableName());
    if (!AbrirEIniciarTablaOK(trabajo.get()))
        return QString();

    // The new header.
    QString claveOrigen, claveNueva;
    try {
        trabajo->Append();
        TextosClave(TablaCabecera, nuevos, claveOrigen, claveNueva);
        for (int i = 0; i < TablaCabecera->FieldCount(); ++i) {
            const TField* desde = TablaCabecera->Fields(i);
            TField* hacia = trabajo->FindField(desde->FieldName());
            if (!hacia)
                continue;
            // A key value that is refused raises and abandons the header, while any other field
            // that is refused is just left as it is.
            if (i < n)
                AsignarValorClave(hacia, nuevos[i]);
            else
                CopiarCampo(desde, hacia);
        }
        trabajo->Post();
    } catch (const std::exception& e) {
        // Takes the component out of its insert state; the first error is the one reported, so a
        // failure here is ignored.
        try {
            trabajo->Cancel();
        } catch (const std::exception&) {
        }
        return QStringLiteral("Error: ") + QString::fromUtf8(e.what());
    }
    const QString tablaCabecera = TablaCabecera->TableName();
    // The key texts end in "|", which is cut off here: "A|15|" is passed as "A|15".
    if (ResponsabilidadDocumentalActivada)
        AsignaResponsabilidadDocumental(tablaCabecera, claveOrigen.chopped(1), tablaCabecera, claveNueva.chopped(1));

    // The lines, each under the new key with its own line number.
    for (TKVOTable* lineas : TablaLineas) {
        if (!lineas || !lineas->Active())
            continue;
        try {
            // The same working component serves every lines table, so it must be closed before its
            // database and table can be changed.
            trabajo->Close();
            trabajo->SetDatabaseName(lineas->DatabaseName());
            trabajo->SetTableName(lineas->TableName());
        } catch (const std::exception&) {
        }
        // A lines table that cannot be opened is announced and skipped; the header and the other
        // tables keep their copies.
        if (!trabajo->Active() && !AbrirEIniciarTablaOK(trabajo.get())) {
            MensajeAviso(QStringLiteral("¡El registro está bloqueado por otro usuario!"));
            continue;
        }
        // Stops the screen from following the loop. Errors inside are caught, so that
        // EnableControls below is still reached.
        lineas->DisableControls();
        try {
            lineas->First();
            while (!lineas->Eof()) {
                QString origen, nueva;
                try {
                    trabajo->Append();
                    for (int i = 0; i < lineas->FieldCount(); ++i) {
                        const TField* desde = lineas->Fields(i);
                        TField* hacia = trabajo->FindField(desde->FieldName());
                        if (i <= n) {
                            origen += TextoCampoRegistro(desde) + u'|';
                            nueva += (i < n ? ValorNuevo(nuevos[i]) : TextoCampoRegistro(desde)) + u'|';
                        }
                        // Tested after the key texts are built, so a field missing from the target
                        // still counts in them.
                        if (!hacia)
                            continue;
                        if (i < n)
                            AsignarValorClave(hacia, nuevos[i]);
                        else
                            CopiarCampo(desde, hacia);
                    }
                    trabajo->Post();
                    // Only after the post, so that a refused line gets no such entry.
                    if (ResponsabilidadDocumentalActivada)
                        AsignaResponsabilidadDocumental(lineas->TableName(), origen, lineas->TableName(), nueva);
                } catch (const std::exception&) {
                    // A line that cannot be posted is left out; the others still go.
                    try {
                        // Without this the failed line would still be pending when the next Append
                        // comes.
                        trabajo->Cancel();
                    } catch (const std::exception&) {
                    }
                }
                // Outside the inner try, so the loop moves on after a failed line too.
                lineas->Next();
            }
        } catch (const std::exception&) {
        }
        trabajo->Close();
        lineas->EnableControls();
    }
    trabajo.reset();

    try {
        // The new header was posted through another component, so the table is read again before
        // the search can find it. On success the user ends on the copy; a failure does not undo
        // the duplication.
        TablaCabecera->Refresh();
        TArrayVariant clave;
        for (const QString& v : nuevos)
            clave.emplace_back(ValorNuevo(v));
        TablaCabecera->FindKey(clave);
    } catch (const std::exception&) {
    }
    return QString();
}

// --- A record described as lines inserted into a table ---

QString TModuloDatos::DuplicarRegistro(const QString& Origen, const QString& Destino)
{
    // Inserts one record described as text. The first line of Destino is the table and its other
    // lines are "Campo=valor" replacements for the values of Origen. The result is that of the
    // INSERT, or empty when nothing could be inserted.
    if (Origen.isEmpty() || Destino.isEmpty())
        return QString();
    TStringList origen, destino;
    origen.SetText(Origen);
    destino.SetText(Destino);
    const QString tabla = destino.Count() > 0 ? destino[0].trimmed() : QString();
    if (!EsIdentificadorSQL(tabla)) {
        MensajeAviso(QStringLiteral("El nombre de tabla \"") + tabla + QStringLiteral("\" no es válido."));
        return QString();
    }
    TStringList columnas;
    columnas.SetText(ListaCamposTabla(tabla, QString()));
    QStringList nombres, valores;
    for (int i = 1; i < origen.Count(); ++i) {
        const QString linea = origen[i];
        // A line with no "=", or with nothing before it, names no column and is skipped.
        const qsizetype igual = linea.indexOf(u'=');
        if (linea.isEmpty() || igual <= 0)
            continue;
        const QString nombre = linea.left(igual);
        const int columna = columnas.IndexOf(nombre);
        // Names the table does not have are dropped, so a record described from a different table
        // can still be inserted with the columns both share.
        if (columna < 0)
            continue;
        // The column is written as the table knows it, never as typed.
        nombres << columnas[columna];
        // Index 0 is the table name, so only later lines count. With "Codigo=1" and "Color=Rojo"
        // in Origen and "Codigo=2" in Destino, the values are 2 and Rojo. A field present only in
        // Destino is not inserted.
        const int enDestino = destino.IndexOfName(nombre);
        QString valor = enDestino > 0 ? destino.ValueFromIndex(enDestino) : linea.mid(igual + 1);
        // "·" stands for a line break inside a value, since a real one would have split the line;
        // every "·" is turned back.
        valor.replace(QStringLiteral("·"), CRLF);
        valores << EntrecomillarSQL(valor);
    }
    if (nombres.isEmpty())
        return QString();
    return EjecutarSentenciaSQL(QStringLiteral("INSERT INTO ") + tabla + u'(' + nombres.join(QStringLiteral(", ")) +
                                    QStringLiteral(") ") + QStringLiteral("  VALUES (") +
                                    valores.join(QStringLiteral(", ")) + u')',
                                QStringLiteral("Database"), QStringLiteral("XML"));
}

// --- Snapshot of a record and the test of its changes ---

Variant TModuloDatos::GuardaValoresAnterioresRegistro(TDataSet* Tabla)
{
    // Keeps one "Campo=texto" entry for each field, in field order. HaCambiadoValorCampo depends
    // on that order, and ValorAnteriorCampo on the names.
    if (!Tabla || Tabla->FieldCount() == 0)
        return Variant::Null();
    std::vector<Variant> datos;
    for (int i = 0; i < Tabla->FieldCount(); ++i) {
        const TField* campo = Tabla->Fields(i);
        datos.emplace_back(campo->FieldName() + u'=' + TextoCampoRegistro(campo));
    }
    return Variant(std::move(datos));
}

namespace {

// The value of a snapshot entry: all after its first "=", which may hold
// more of them.
QString ValorEntrada(const QString& Entrada)
{
    // An entry "Formula=a=b" gives "a=b"; one without "=" gives an empty text.
    const qsizetype igual = Entrada.indexOf(u'=');
    return igual < 0 ? QString() : Entrada.mid(igual + 1);
}

} // namespace

// Tells whether any of the fields in Campos, separated by ";" and in any case, differs from the
// snapshot. With nothing to compare against, or a record being inserted, the answer is yes, so
// that the caller's checks are carried out.
bool TModuloDatos::HaCambiadoValorCampo(TDataSet* Tabla, const QString& Campos, const Variant& DatosAnteriores)
{
    if (DatosAnteriores.IsEmpty() || DatosAnteriores.VarType() == TVarType::String)
        return true;
    if (!Tabla || Tabla->State() == dsInsert)
        return true;
    if (!DatosAnteriores.IsArray())
        return false;
    const QStringList campos = Campos.split(u';', Qt::SkipEmptyParts);
    const auto& entradas = DatosAnteriores.Items();
    for (int i = 0; i < Tabla->FieldCount(); ++i) {
        const TField* campo = Tabla->Fields(i);
        if (!campos.contains(campo->FieldName(), Qt::CaseInsensitive))
            continue;
        // The entry is found by position, not by name, so the snapshot must come from a dataset
        // with the same fields in the same order. A field beyond its end is compared with an empty
        // text.
        const QString anterior =
            i < static_cast<int>(entradas.size()) ? ValorEntrada(entradas[static_cast<size_t>(i)].AsString()) : QString();
        // Both sides are texts from TextoCampoRegistro, so a difference in format alone does not
        // count as a change.
        if (TextoCampoRegistro(campo) != anterior)
            return true;
    }
    return false;
}

// Searches by name, so the order of the fields does not matter here. An empty result may mean an
// empty value, a field not in the snapshot or no snapshot at all.
QString TModuloDatos::ValorAnteriorCampo(const QString& NombreCampo, const Variant& DatosAnteriores)
{
    if (!DatosAnteriores.IsArray())
        return QString();
    for (const Variant& entrada : DatosAnteriores.Items()) {
        const QString texto = entrada.AsString();
        if (texto.section(u'=', 0, 0).compare(NombreCampo, Qt::CaseInsensitive) == 0)
            return ValorEntrada(texto);
    }
    return QString();
}

// --- Posting under a number another user may have taken meanwhile ---

namespace {

// The error is known only by its message, so the driver's wording matters: the first text is
// matched in any case, the second exactly as written.
bool EsViolacionClave(const QString& Motivo)
{
    return Motivo.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive) ||
           Motivo.contains(QLatin1String("Key violation"));
}

// A number that is no field of the key meets the same violation every time:
// the raising gives up after this many posts.
constexpr int kIntentosGrabacion = 100;

// The largest number the field holds.
qint64 MaximoCampo(const TField* Campo)
{
    // Integer fields give their own limit; any other type is held to the 32-bit maximum,
    // 2147483647.
    if (const auto* entero = qobject_cast<const TIntegerField*>(Campo))
        return entero->MaxValue();
    return std::numeric_limits<qint32>::max();
}

} // namespace

// Posts the new record and, while its key is taken, tries again with the next number in Campo. If
// 15 and 16 are taken, it is posted as 17 and the user is told. The table must be in a state that
// can be posted when this is called.
void TModuloDatos::GrabarRegistroSeguro(TDataSet* Tabla, const QString& Campo)
{
    if (!Tabla)
        return;
    TField* campo = Tabla->FindField(Campo);
    if (!campo)
        return;
    const qint64 inicial = campo->AsInteger();
    const qint64 maximo = MaximoCampo(campo);
    qint64 numero = inicial;
    // A key violation cured by the next number does not spoil an open transaction.
    const bool marcada = CambiosEnTransaccion;
    // Cancelling after a violation loses the typed values, so they are kept in the buffer from the
    // start.
    CopiarRegistroAlBuffer(Tabla);
    for (int intento = 1;; ++intento) {
        try {
            PegarRegistroDelBuffer(Tabla, QString());
            // After the paste, which would otherwise bring back the number that has just been
            // refused.
            campo->SetAsInteger(numero);
            ComoTabla(Tabla, [](auto* t) { t->Post(); });
            break;
        } catch (const std::exception& e) {
            // Only a key violation is cured by another number; any other error ends the attempts.
            if (!EsViolacionClave(QString::fromUtf8(e.what()))) {
                if (TransaccionActiva)
                    CambiosEnTransaccion = true;
                return;
            }
            // The limit is tested before the increment, so the field is never given a number above
            // its maximum.
            if (intento >= kIntentosGrabacion || numero >= maximo) {
                // No number cures it: the record stays as it was given,
                // still to be posted, and the caller gets the server's error.
                const std::exception_ptr error = std::current_exception();
                if (TransaccionActiva)
                    CambiosEnTransaccion = true;
                try {
                    // After a hundred posts starting at 15 the field holds 114; it goes back to
                    // 15.
                    campo->SetAsInteger(inicial);
                } catch (const std::exception&) {
                }
                std::rethrow_exception(error);
            }
            // Puts back the mark as it was before the posts, not simply false, so that an earlier
            // real change in the transaction is not forgotten.
            CambiosEnTransaccion = marcada;
            try {
                // The refused record is dropped and an empty one opened, which the next pass fills
                // from the buffer.
                Tabla->Cancel();
                ComoTabla(Tabla, [](auto* t) { t->Append(); });
            } catch (const std::exception&) {
                // No new record to try again with: the attempt ends here.
                if (TransaccionActiva)
                    CambiosEnTransaccion = true;
                return;
            }
            ++numero;
        }
    }
    // Reached only after a successful post, since every other way out of the loop returns or
    // raises.
    if (numero != inicial)
        MensajeInformacion(QStringLiteral("El ") + SepararPalabras(Campo) +
                           QStringLiteral(" ha sido reasignado con el número ") + IntToStr(numero));
}

// --- A grid or combo-box value against its list of allowed values ---

bool TModuloDatos::ValidacionPickList(QObject* Sender, TField* Campo)
{
    // True means there is no objection: it is also the answer when there is nothing to check, as
    // with other kinds of control or a field that is not the selected one.
    if (!Sender || !Campo)
        return true;
    const auto entreComillas = [](const QString& Texto) { return u'"' + Texto + u'"'; };
    if (auto* grid = qobject_cast<TKVODBGrid*>(Sender)) {
        if (grid->SelectedField() != Campo || !grid->Columns())
            return true;
        const QString texto = Campo->DisplayText();
        for (int i = 0; i < grid->Columns()->Count(); ++i) {
            const TColumn* columna = grid->Columns()->Items(i);
            // The first column bound to the field decides, and any later column on the same field
            // is not looked at.
            if (!columna || columna->FieldName().compare(Campo->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            // The displayed text is compared, not the stored value, and upper and lower case must
            // agree.
            if (columna->PickList().contains(texto))
                return true;
            MensajeAviso(QStringLiteral("¡ El valor ") + entreComillas(texto) + QStringLiteral(" de la columna ") +
                         entreComillas(columna->Title().Caption()) + QStringLiteral(" no es correcto !"));
            return false;
        }
        return true;
    }
    if (auto* combo = qobject_cast<TDBComboBox*>(Sender)) {
        const QString texto = combo->Text();
        // Qt::MatchFixedString alone ignores case, so the second flag is needed to make the test
        // exact.
        if (combo->findText(texto, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            return true;
        MensajeAviso(QStringLiteral("¡El valor ") + entreComillas(texto) + QStringLiteral(" del campo ") +
                     entreComillas(SepararPalabras(Campo->FieldName())) + QStringLiteral(" no es correcto!"));
        return false;
    }
    return true;
}

// --- The same duplication on queries, written with SQL ---

namespace {

// "INSERT INTO" of the current row of the query: the first key fields take
// the new key values, the others their own values.
QString SentenciaInsercion(const QString& Tabla, TDataSet* Consulta, const QStringList& Nuevos)
{
    // For a row "A, 15, Rojo" and the new key "A", "16", the columns stay the same and the values
    // become 'A', '16' and Rojo's literal.
    QStringList campos, valores;
    for (int i = 0; i < Consulta->FieldCount(); ++i) {
        const TField* campo = Consulta->Fields(i);
        // Calculated fields are not columns of the table and cannot be inserted.
        if (campo->Calculated())
            continue;
        // Names are written unquoted; an empty statement tells the caller not to run anything.
        if (!TModuloDatos::EsIdentificadorSQL(campo->FieldName()))
            return QString();
        campos << campo->FieldName();
        // Counts positions in the query, so its SELECT must give the key columns first and in key
        // order.
        if (i < Nuevos.size())
            valores << EntrecomillarSQL(ValorNuevo(Nuevos[i]));
        else
            valores << VariantALiteralSQL(campo->Value(), QString());
    }
    return QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + campos.join(QStringLiteral(", ")) +
           QStringLiteral(") ") + QStringLiteral("  VALUES (") + valores.join(QStringLiteral(", ")) + u')';
}

} // namespace

// Asks the user for the new key, as the table form does, and passes the work to the SQL version.
QString TModuloDatos::DuplicarCabecerasLineas(TKVOQuery* TablaCabecera, TKVOQuery* TablaLineas)
{
    return DuplicarCabecerasLineasConsultas(TablaCabecera, {TablaLineas}, nullptr);
}

QString TModuloDatos::DuplicarCabecerasLineas(TKVOQuery* TablaCabecera, TKVOQuery* TablaLineas,
                                              const QString& ValorPorDefecto)
{
    return DuplicarCabecerasLineasConsultas(TablaCabecera, {TablaLineas}, &ValorPorDefecto);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TKVOQuery* TablaCabecera, const QList<TKVOQuery*>& TablaLineas)
{
    return DuplicarCabecerasLineasConsultas(TablaCabecera, TablaLineas, nullptr);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TKVOQuery* TablaCabecera, const QList<TKVOQuery*>& TablaLineas,
                                               const QString& ValorPorDefecto)
{
    return DuplicarCabecerasLineasConsultas(TablaCabecera, TablaLineas, &ValorPorDefecto);
}

// Follows the same steps as DuplicarCabecerasLineasTablas, but each copy is an INSERT run on the
// database, so the given queries are only read and do not show the new records by themselves.
QString TModuloDatos::DuplicarCabecerasLineasConsultas(TKVOQuery* TablaCabecera, const QList<TKVOQuery*>& TablaLineas,
                                                       const QString* ValorPorDefecto)
{
    if (!TablaCabecera || !TablaCabecera->Active() || TablaCabecera->IsEmpty())
        return Cancelada;
    // The target is the table named in the query's own SQL; a text that gives no plain table name
    // cancels the operation.
    const QString tabla = TablaDeSentenciaSQL(TablaCabecera->SQL().Text());
    if (!EsIdentificadorSQL(tabla))
        return Cancelada;
    const int n = NumeroCamposIndice(tabla, QString());
    if (n < 1 || n > TablaCabecera->FieldCount())
        return Cancelada;
    bool aceptada = false;
    // The proposed number comes from the table itself, by name, and not from the rows the query
    // holds.
    const QStringList nuevos =
        PedirNuevaClave(TablaCabecera, n, ValorPorDefecto, [tabla] { return ContadorLinea(tabla, 1); }, aceptada);
    if (!aceptada)
        return Cancelada;

    const TCursorEspera cursor;
    QString claveOrigen, claveNueva;
    // These texts also begin the key of every line below, so they are built once here and copied
    // for each row.
    TextosClave(TablaCabecera, nuevos, claveOrigen, claveNueva);
    const QString cabecera = SentenciaInsercion(tabla, TablaCabecera, nuevos);
    // Without its header the lines would be left without one: they are not copied.
    if (cabecera.isEmpty() || !EjecutarSentenciaSQL(cabecera, QStringLiteral("Database"), QString()).isEmpty())
        return QString();
    if (ResponsabilidadDocumentalActivada)
        AsignaResponsabilidadDocumental(tabla, claveOrigen, tabla, claveNueva);

    for (TKVOQuery* lineas : TablaLineas) {
        if (!lineas || !lineas->Active())
            continue;
        const QString tablaLineas = TablaDeSentenciaSQL(lineas->SQL().Text());
        // A lines query whose table cannot be named is skipped, and the others still go.
        if (!EsIdentificadorSQL(tablaLineas))
            continue;
        lineas->DisableControls();
        try {
            lineas->First();
            while (!lineas->Eof()) {
                QString origen = claveOrigen, nueva = claveNueva;
                // The field after the key is the line number. A query without it uses the header's
                // key alone.
                if (n < lineas->FieldCount()) {
                    origen += TextoCampoRegistro(lineas->Fields(n)) + u'|';
                    nueva += TextoCampoRegistro(lineas->Fields(n)) + u'|';
                }
                const QString sentencia = SentenciaInsercion(tablaLineas, lineas, nuevos);
                // An empty answer from the execution means success. The responsibility is assigned
                // only for a line really inserted, and a failed line does not stop the next ones.
                if (!sentencia.isEmpty() &&
                    EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"), QString()).isEmpty() &&
                    ResponsabilidadDocumentalActivada)
                    AsignaResponsabilidadDocumental(tablaLineas, origen, tablaLineas, nueva);
                lineas->Next();
            }
        } catch (const std::exception&) {
        }
        // Reached after an error too, because the loop's exceptions end in the catch above.
        lineas->EnableControls();
    }
    return QString();
}
