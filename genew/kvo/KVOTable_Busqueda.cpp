// Ranges, key search and locate: a range is a condition every block query
// carries; a search looks among the rows held first and then asks the server
// for the block that starts at the key.
#include "genew/kvo/KVOTable.h"
#include "genew/kvo/KVOTable_Interno.h"

#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"

#include <cmath>

namespace {

// Turns key values into SQL conditions and moves the table to the rows that meet them. SetRange
// builds the Range text and loads a block under it, while FindKey, FindNearest and Locate try to
// place the cursor on a record. Locate ends in FindKey, both when it is given the whole key and
// when the server has returned the key of a matching row. The searches share one auxiliary query,
// so each caller must have read what it needs from it before calling another search. While
// Eliminando is set the three searches return at once.
const QString kCien = QStringLiteral("100 PERCENT");

// NaN or an infinity, alone or among the values of an array: no column of the
// server holds one, and its text is no number SQL reads.
bool TieneNumeroNoFinito(const Variant& Valor)
{
    // Arrays are walked recursively, so one bad number at any depth rejects the whole value; an
    // empty array holds none and passes.
    if (Valor.IsArray()) {
        for (int i = 0; i < Valor.ArrayCount(); ++i)
            if (TieneNumeroNoFinito(Valor[i]))
                return true;
        return false;
    }
    // Dates are tested too because they are kept as floating-point numbers. Other types are never
    // converted, so a text is not parsed here.
    const TVarType tipo = Valor.VarType();
    return (tipo == TVarType::Float || tipo == TVarType::DateTime) && !std::isfinite(Valor.AsFloat());
}

// Sets a flag of the data source for the duration, whatever happens.
class TAplicandoSetRange {
public:
    explicit TAplicandoSetRange(TKVOEnlaceFuente* Enlace) : m_enlace(Enlace)
    {
        if (m_enlace)
            m_enlace->AplicandoSetRange = true;
    }
    // Runs on early returns and exceptions as well, so the flag cannot stay set after a SetRange
    // that failed.
    ~TAplicandoSetRange()
    {
        if (m_enlace)
            m_enlace->AplicandoSetRange = false;
    }
    // A copy would clear the flag when it died, while the first object still needs it.
    TAplicandoSetRange(const TAplicandoSetRange&) = delete;
    TAplicandoSetRange& operator=(const TAplicandoSetRange&) = delete;

private:
    // May be null, when the table has no such link; both ends then do nothing. The object does not
    // own it.
    TKVOEnlaceFuente* m_enlace;
};

// Decides whether the two ends of a range coincide in one field. Null matches only Null, and
// values of different types also match when their texts do, so the integer 5 equals the text "5".
bool MismoValor(const Variant& a, const Variant& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    return a == b || (a.VarType() != b.VarType() && a.AsString() == b.AsString());
}

// The texts keep the order of the values, since position i always belongs to key field i.
QStringList Textos(const TArrayVariant& Valores)
{
    QStringList textos;
    for (const Variant& v : Valores)
        textos << VariantATexto(v);
    return textos;
}

// The field types whose searched values TextoBusqueda writes in a fixed date or time format.
bool EsFecha(TFieldType Tipo) { return Tipo == ftDate || Tipo == ftTime || Tipo == ftDateTime; }

// Types whose floating-point values must be written with a decimal point. Any type not listed,
// ftUnknown included, is treated as not numeric.
bool EsNumero(TFieldType Tipo)
{
    switch (Tipo) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD: return true;
    default: return false;
    }
}

// The text of a searched value as the server reads it: a number with a
// decimal point and a date in the database's date format, whatever the
// regional settings show them as; anything else as its text.
QString TextoBusqueda(const Variant& Valor, TFieldType Tipo)
{
    // QString::number ignores the regional settings, and 17 significant digits are enough to give
    // back the same double: 1.5 stays "1.5", while 0.1 becomes "0.10000000000000001".
    if (EsNumero(Tipo) && Valor.VarType() == TVarType::Float)
        return QString::number(Valor.AsFloat(), 'g', 17);
    // Without an active SQL date format there is nothing to write the date in, and the value falls
    // through to its plain text.
    if (EsFecha(Tipo) && !FormatoFechaSQLActivo.isEmpty()) {
        TDateTime fecha = 0;
        bool valida = Valor.VarType() == TVarType::DateTime;
        // A typed text is read under the regional settings and rewritten for the server. One that
        // does not parse is not an error here: it goes on as it was typed.
        if (valida)
            fecha = Valor.AsDateTime();
        else if (Valor.VarType() == TVarType::String)
            valida = TryStrToDateTime(Valor.AsString().trimmed(), fecha);
        if (valida) {
            // A time field takes the time alone. For the others the time is added only when it is
            // not midnight, so a plain date is compared as a date.
            const QString formato = Tipo == ftTime ? QStringLiteral("hh:nn:ss")
                                    : TimeOf(fecha) != 0 ? FormatoFechaSQLActivo + QStringLiteral(" hh:nn:ss")
                                                         : FormatoFechaSQLActivo;
            return FormatDateTime(formato, fecha);
        }
    }
    return VariantATexto(Valor);
}

} // namespace

// ---------------------------------------------------------------- ranges

void TKVOTable::SetRange(const std::vector<TVarRec>& StartValues, const std::vector<TVarRec>& EndValues)
{
    // Declared first so that it is destroyed last: the flag stays set through the block load at
    // the end.
    TAplicandoSetRange aplicando(Enlace());
    if (AplicandoMasterDetail && !fActive && fDatabaseName.isEmpty())
        SetDatabaseName(QString());
    // The key fields and their types must be known before the values are counted against them and
    // turned into literals.
    CargarTiposSiFaltan();
    const int numCampos = NombresCamposIndice.Count();
    // A key has no positions beyond its fields: further values are ignored.
    const int nInicio = std::min(static_cast<int>(StartValues.size()), numCampos);
    const int nFin = std::min(static_cast<int>(EndValues.size()), numCampos);
    // The two ends may differ in length; the shorter one is filled with Null, which puts no limit
    // on that field.
    const int c = std::max(nInicio, nFin);
    TArrayVariant inicio(static_cast<size_t>(c));
    TArrayVariant fin(static_cast<size_t>(c));

    Range.clear();
    int i = 0;
    // The leading fields whose two ends coincide become plain equalities. From (7, 1) to (7, 9)
    // the first field gives "K0 = 7" and the loop stops at the second, leaving i = 1.
    for (; i < nInicio && i < nFin; ++i) {
        const Variant a = VarRecAVariant(StartValues[static_cast<size_t>(i)]);
        const Variant b = VarRecAVariant(EndValues[static_cast<size_t>(i)]);
        if (!MismoValor(a, b))
            break;
        // Two Nulls count as equal but limit nothing, so no condition is written for that field.
        if (!a.IsNull())
            Range += u'(' + NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, a.AsString()) +
                     QStringLiteral(") AND ");
        // Fields already fixed by an equality are set to Null so that CondicionRango leaves them
        // out of both limits.
        inicio[static_cast<size_t>(i)] = Variant::Null();
        fin[static_cast<size_t>(i)] = Variant::Null();
    }
    for (int j = i; j < c; ++j) {
        inicio[static_cast<size_t>(j)] =
            j < nInicio ? VarRecAVariant(StartValues[static_cast<size_t>(j)]) : Variant::Null();
        fin[static_cast<size_t>(j)] = j < nFin ? VarRecAVariant(EndValues[static_cast<size_t>(j)]) : Variant::Null();
    }
    // Some field has differing ends, so a lower and an upper limit are needed from there on.
    if (i < c) {
        const QString desde = CondicionRango(c, inicio, QStringLiteral("Desde"));
        if (!desde.isEmpty())
            Range += desde + QStringLiteral(" AND ");
        // When there is no upper limit the text ends in " AND ", whose five characters are cut
        // off. With both limits missing, the same cut removes the tail left by the equalities.
        const QString hasta = CondicionRango(c, fin, QStringLiteral("Hasta"));
        if (!hasta.isEmpty())
            Range += hasta;
        else
            Range.chop(5);
    } else {
        // Every field was an equality, so the last " AND " goes. On an empty Range the cut does
        // nothing.
        Range.chop(5);
    }

    // A closed table just keeps the text, unless a master is driving it: then the block is loaded
    // and the table becomes active here.
    if (Abierta() || AplicandoMasterDetail) {
        // Values that were all Null, or none at all, amount to no range, which CancelRange handles
        // by reopening the table if it is open.
        if (Range.isEmpty()) {
            CancelRange();
        } else {
            const TKVOGridTabla* grid = ObtenerGrid();
            // The controls are held off until the block and the BOF, EOF and active flags agree
            // with each other.
            TControlesInactivos controles(this, grid && grid->GridVisible());
            CargarBloque(QStringLiteral("range"));
            fBOF = true;
            fEOF = TDataSet::IsEmpty();
            fActive = true;
        }
    }
}

// Writes "key at or beyond these values" field by field, since the key is ordered by its first
// field, then its second. It calls itself with one field fewer and joins the results with OR. For
// (3, 5) and "Desde", N = 2 gives K0 = 3 AND K1>= 5, N = 1 gives K0>3, and the result is ((K0 = 3
// AND K1>= 5) OR (K0>3)). An empty text means no limit.
QString TKVOTable::CondicionRango(int N, const TArrayVariant& Valores, const QString& Lado) const
{
    const int m = static_cast<int>(Valores.size());
    const QString operador = Lado == QLatin1String("Desde") ? QStringLiteral(">") : QStringLiteral("<");
    const auto lit = [&](int i) { return Literal(i, Valores[static_cast<size_t>(i)].AsString()); };
    const auto nulo = [&](int i) { return Valores[static_cast<size_t>(i)].IsNull(); };
    // With a single value the limit itself is included. The general case below would write a
    // strict comparison for N = 1.
    if (m == 1 && !nulo(0))
        return u'(' + NombresCamposIndice[0] + operador + QStringLiteral("= ") + lit(0) + u')';
    if (N <= 0)
        return m == 0 ? QStringLiteral("(1=2)") : QString();
    // End of the recursion for longer keys: strict, because rows equal in the first field are
    // already covered by the longer conditions.
    if (N == 1)
        return nulo(0) ? QString() : u'(' + NombresCamposIndice[0] + operador + lit(0) + u')';
    QString p;
    for (int i = 0; i < N - 1; ++i)
        if (!nulo(i))
            p += NombresCamposIndice[i] + QStringLiteral(" = ") + lit(i) + QStringLiteral(" AND ");
    // A Null in the last position leaves the equalities alone. With (3, Null) the result is ((K0 =
    // 3) OR (K0>3)), which takes in all the rows with 3.
    if (nulo(N - 1)) {
        if (!p.isEmpty())
            p.chop(5);
    } else {
        // The equal sign goes only with the full key, when N == m. In the shorter prefixes it
        // would let in rows that the later fields exclude.
        p += NombresCamposIndice[N - 1] + operador + (N == m ? QStringLiteral("= ") : QString()) + lit(N - 1);
    }
    const QString s = CondicionRango(N - 1, Valores, Lado);
    // Nothing came from the shorter prefix, as when the first field is Null, so this level stands
    // without an OR.
    if (s.isEmpty())
        return p.isEmpty() ? QString() : u'(' + p + u')';
    return p.isEmpty() ? s : QStringLiteral("((") + p + QStringLiteral(") OR ") + s + u')';
}

// The rows held were read under the old range, so an open table is closed and opened again; a
// closed one just loses the text.
void TKVOTable::CancelRange()
{
    Range.clear();
    if (Abierta()) {
        Close();
        Open();
    }
}

// ---------------------------------------------------------------- key search

bool TKVOTable::FindKey(const TArrayVariant& KeyValues)
{
    // Clears the flag on every way out, exceptions included; otherwise a later search would give
    // up without asking the server.
    struct TSegundoIntento {
        bool& flag;
        ~TSegundoIntento() { flag = false; }
    } segundoIntento{SegundoIntentoFindKey};

    if (Eliminando || !Abierta())
        return false;
    const int numCampos = NombresCamposIndice.Count();
    // A partial key is allowed and compares the leading fields; values beyond the key are ignored.
    const int n = std::min(static_cast<int>(KeyValues.size()), numCampos);
    // Without values, or without a key to compare, nothing can be the record.
    if (n == 0)
        return false;
    TArrayVariant valores(KeyValues.begin(), KeyValues.begin() + n);
    QStringList campos = NombresCamposIndice.Lines().mid(0, n);
    // A single field is searched with a plain value, several fields with an array.
    const Variant clave = n == 1 ? valores.front() : Variant(std::vector<Variant>(valores));
    // The base class is named on purpose: the table's own Locate calls FindKey when given the full
    // key, and the two would call each other without end.
    if (TDataSet::Locate(campos.join(u';'), clave, 0))
        return true;
    // The second try comes after a reload and looks just among the rows held. Asking the server
    // again could repeat the reload forever.
    if (SegundoIntentoFindKey)
        return false;

    const TKVOGridTabla* grid = ObtenerGrid();
    TControlesInactivos controles(this, grid && grid->GridVisible());
    const QStringList textos = Textos(valores);
    ADOQueryAux->SQL().SetText(ConstruirSQL(QStringLiteral("findkey"), textos));
    ADOQueryAux->Open();
    bool resultado = false;
    if (!ADOQueryAux->IsEmpty()) {
        bool iguales = true;
        for (int i = 0; i < n && iguales; ++i) {
            // Both sides go through Literal, so they are compared in the same written form. Blanks
            // at the ends and upper or lower case make no difference.
            const QString buscado = Literal(i, textos[i].trimmed());
            const QString hallado = Literal(i, ADOQueryAux->FieldByName(campos[i])->AsString().trimmed());
            iguales = buscado.compare(hallado, Qt::CaseInsensitive) == 0;
        }
        // A block can come back although the key does not exist, starting at another row. In that
        // case the rows held are left as they were.
        if (iguales) {
            ClonarDesdeConsulta(ADOQueryAux);
            fBOF = SinRegistrosAnteriores();
            fEOF = SinRegistrosPosteriores();
            // A text that is not a whole number gives 0, and no row count is below 0, so the
            // short-block reload is then skipped.
            const int inicial = StrToIntDef(NumRegistrosBloqueInicial, 0);
            if (grid && RecordCount() < inicial && !fBOF) {
                // A short block near the end: a whole block, the record in it.
                if (NumRegistrosBloque == kCien)
                    RecargarPrimerBloque();
                else if (EsPrimerRegistro())
                    First();
                else if (EsUltimoRegistro())
                    Last();
                // Set just before the call, because the inner FindKey clears it when it returns.
                SegundoIntentoFindKey = true;
                resultado = FindKey(KeyValues);
            } else if (TieneTodasLasFilas()) {
                // Every row must be held, not only those from the key on.
                RecargarPrimerBloque();
                SegundoIntentoFindKey = true;
                resultado = FindKey(KeyValues);
            } else {
                resultado = true;
            }
        }
    }
    if (ADOQueryAux)
        ADOQueryAux->Close();
    return resultado;
}

// Unlike FindKey it asks for no exact match and looks at no held rows first. Delete uses it, with
// the key of the row removed, to choose where to stand afterwards.
void TKVOTable::FindNearest(const TArrayVariant& KeyValues)
{
    if (Eliminando || !Abierta())
        return;
    const int n = std::min(static_cast<int>(KeyValues.size()), NombresCamposIndice.Count());
    const QStringList textos = Textos(TArrayVariant(KeyValues.begin(), KeyValues.begin() + n));
    const TKVOGridTabla* grid = ObtenerGrid();
    TControlesInactivos controles(this, grid && grid->GridVisible());
    ADOQueryAux->SQL().SetText(ConstruirSQL(QStringLiteral("findnearest"), textos, QStringLiteral("1")));
    ADOQueryAux->Open();
    // The server returned no row for the key, so the table ends on its last record.
    if (ADOQueryAux->IsEmpty()) {
        ADOQueryAux->Close();
        if (Eof())
            First();
        Last();
    } else {
        ClonarDesdeConsulta(ADOQueryAux);
        ADOQueryAux->Close();
        fBOF = SinRegistrosAnteriores();
        fEOF = SinRegistrosPosteriores();
        if (grid) {
            // The key is taken before First or Last moves the cursor; FindKey needs it to come
            // back to the record found.
            const TArrayVariant clave = ObtenerValoresClave();
            if (EsPrimerRegistro()) {
                if (Bof())
                    Next();
                First();
            } else {
                Last();
            }
            FindKey(clave);
        }
    }
    if (ADOQueryAux)
        ADOQueryAux->Close();
}

// ---------------------------------------------------------------- locate

bool TKVOTable::Locate(const QString& KeyFields, const Variant& KeyValues, TLocateOptions Options)
{
    // Checked before the dataset's own search, so such a value counts as not found instead of
    // reaching the SQL.
    if (Eliminando || TieneNumeroNoFinito(KeyValues))
        return false;
    // The names must match the key exactly, in order and in case. Any other list takes the general
    // path below, even when it names the same fields.
    if (!NombresCamposIndice.IsEmpty() && KeyFields == NombresCamposIndice.Lines().join(u';')) {
        TArrayVariant textos;
        if (NombresCamposIndice.Count() == 1) {
            textos.emplace_back(VariantATexto(KeyValues));
        } else {
            for (int i = 0; i < NombresCamposIndice.Count(); ++i) {
                // Missing values become Null, so an array shorter than the key is not read past
                // its end.
                const Variant v = KeyValues.IsArray() && i < KeyValues.ArrayCount() ? KeyValues[i] : Variant::Null();
                QString texto = VariantATexto(v);
                // The text of a number may carry a decimal comma, which is changed to a point
                // before it goes into the key literal.
                if (v.VarType() == TVarType::Float)
                    texto.replace(u',', u'.');
                textos.emplace_back(texto);
            }
        }
        return FindKey(textos);
    }
    // Rows already held are tried first; if one matches, the server is not asked.
    if (TDataSet::Locate(KeyFields, KeyValues, Options))
        return true;

    // Every name is a field of the table: the dataset's Locate raised otherwise.
    const QString claves = NombresCamposIndice.Lines().join(u',');
    QString condicion;
    if (!KeyFields.contains(u';')) {
        // The field's type decides how the value is written. If no field is found the type is
        // unknown and the value goes as its plain text.
        const TField* campo = FindField(KeyFields.trimmed());
        condicion = KeyFields.trimmed() + QStringLiteral(" = ") +
                    EntrecomillarSQL(TextoBusqueda(KeyValues, campo ? campo->DataType() : ftUnknown));
    } else {
        QStringList partes;
        const QStringList campos = KeyFields.split(u';');
        // Names and values are paired by position, and every pair must hold because they are
        // joined with AND.
        for (int i = 0; i < campos.size(); ++i) {
            const Variant v = KeyValues.IsArray() && i < KeyValues.ArrayCount() ? KeyValues[i] : Variant::Null();
            partes << CondicionLocate(campos[i].trimmed(), v, false);
        }
        condicion = partes.join(QStringLiteral(" AND "));
    }
    // The search must stay within the table's own conditions, or it could return a key that
    // FindKey then fails to load.
    const QString rango = CalculaRangoFiltro();
    if (!rango.isEmpty())
        condicion += QStringLiteral(" AND ") + rango;
    ADOQueryAux->Close();
    // Just the key columns are read, and the order makes the match the first one in key order.
    ADOQueryAux->SQL().SetText(QStringLiteral("SELECT TOP 1 ") + claves + u' ' + QStringLiteral("FROM ") + fTableName +
                               u' ' + QStringLiteral("WHERE ") + condicion + u' ' + QStringLiteral("ORDER BY ") +
                               claves);
    ADOQueryAux->Open();
    if (ADOQueryAux->IsEmpty()) {
        ADOQueryAux->Close();
        return false;
    }
    TArrayVariant valores;
    for (const QString& campo : NombresCamposIndice)
        valores.emplace_back(ADOQueryAux->FieldByName(campo)->AsString());
    // FindKey uses the same query, so the key is copied out and the query closed before the call.
    ADOQueryAux->Close();
    return FindKey(valores);
}

// Writes one comparison, choosing the literal by the field's type first and by the value's own
// type after that.
QString TKVOTable::CondicionLocate(const QString& Campo, const Variant& Valor, bool Parcial) const
{
    const QString nombre = Campo.contains(u' ') ? u'[' + Campo + u']' : Campo;
    if (Valor.IsNull() || Valor.IsEmpty())
        return u'(' + nombre + QStringLiteral("=") + QStringLiteral("Null") + u')';
    const TField* campo = FindField(Campo);
    const TFieldType tipo = campo ? campo->DataType() : ftUnknown;
    QString operador = QStringLiteral("=");
    QString literal;
    if (tipo == ftString || tipo == ftFixedChar || tipo == ftWideString) {
        QString texto = VariantATexto(Valor);
        // A partial search applies to text fields with some text in them: "Gar" becomes like
        // 'Gar%'.
        if (Parcial && !texto.isEmpty()) {
            texto += u'%';
            operador = QStringLiteral(" like ");
        }
        literal = EntrecomillarSQL(texto);
    } else if (EsFecha(tipo)) {
        literal = EntrecomillarSQL(TextoBusqueda(Valor, tipo));
    } else if (Valor.VarType() == TVarType::Integer || Valor.VarType() == TVarType::Boolean) {
        literal = QString::number(Valor.AsInteger());
    } else if (Valor.VarType() == TVarType::Float) {
        // The type is passed as ftFloat whatever the field is, so the decimal point is used even
        // when the field is unknown.
        literal = TextoBusqueda(Valor, ftFloat);
    } else {
        // A typed text never goes unquoted: the server converts the literal.
        literal = EntrecomillarSQL(VariantATexto(Valor));
    }
    return u'(' + nombre + operador + literal + u')';
}

// ---------------------------------------------------------------- master and detail

void TKVOTable::SetMasterSource(TDataSource* value)
{
    // Kept even when the master is not open yet; in that case no detail rows are loaded here.
    fMasterSource = value;
    if (!value) {
        // Without a master nothing limits the detail, so the whole table is shown again.
        CancelRange();
        return;
    }
    TDataSet* master = value->DataSet();
    if (!master || !master->Active())
        return;
    // The update of the detail belongs to this link class; a plain data source is stored and
    // nothing more.
    auto* enlace = dynamic_cast<TKVOEnlaceFuente*>(value);
    if (!enlace)
        return;
    const TKVOGridTabla* grid = ObtenerGrid();
    TControlesInactivos controles(master, Abierta() && grid && grid->GridVisible());
    enlace->actualizarTableDetail(this);
}

void TKVOTable::NewRecordInterno(TDataSet* DataSet)
{
    try {
        TDataSet* master = fMasterSource ? fMasterSource->DataSet() : nullptr;
        if (master) {
            // Master fields and key fields are paired by position: with "A;B", A fills key field 0
            // and B key field 1. The first empty element ends the list.
            for (int i = 0;; ++i) {
                const QString campoMaestro = ExtraerElemento(i, fMasterFields, QStringLiteral(";"));
                if (campoMaestro.isEmpty())
                    break;
                FieldByName(NombresCamposIndice[i])->SetAsString(master->FieldByName(campoMaestro)->AsString());
            }
        }
    } catch (const std::exception&) {
    }
    try {
        // Called after the key has been copied, so the handler finds the master's values in place
        // and may change them. It runs even if the copy raised an exception.
        FOldOnNewRecord(DataSet);
    } catch (const std::exception&) {
    }
}
