// Emptying the value behind a control (Ctrl+I), edit states, field display
// handlers, value lists and the calculated-field filter.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasOpciones.h"
#include "genew/kvo/KVODBGrid.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/ui/TScreen.h"
#include "platform/ui/TStringGrid.h"
#include "platform/ui/TDBComboBox.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBLookupComboBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TImage.h"

#include <algorithm>
#include <exception>

namespace {

// These types are emptied with 0, the others with an empty string. The field is used without a
// null test, so the caller checks it first.
bool EsCampoEntero(const TField* Campo)
{
    switch (Campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

} // namespace

// Picks the way to empty a control from its class. Bound controls change their field and the plain
// ones their own content; a grid acts only when the selected column is a lookup field. Other
// controls are left as they are.
void TModuloDatos::InicializaCampoControl(TComponent* Ctrl)
{
    // Data-aware controls first: they are edits and combo boxes too.
    if (dynamic_cast<TDBLookupComboBox*>(Ctrl)) {
        InicializaDBLookUpComboBox(Ctrl);
    } else if (auto* combo = dynamic_cast<TDBComboBox*>(Ctrl)) {
        InicializaValorCampo(combo->Field());
    } else if (auto* dbedit = dynamic_cast<TDBEdit*>(Ctrl)) {
        InicializaValorCampo(dbedit->Field());
    } else if (auto* imagen = dynamic_cast<TImage*>(Ctrl)) {
        imagen->SetPicture(QPixmap());
    } else if (auto* edit = dynamic_cast<TEdit*>(Ctrl)) {
        edit->SetText(QString());
    } else if (auto* rejilla = dynamic_cast<TKVODBGrid*>(Ctrl)) {
        TField* campo = rejilla->SelectedField();
        if (!campo || !campo->Lookup() || !campo->DataSet())
            return;
        // A lookup field shows a value found through its key field, so the key is emptied first
        // and the shown value after it. FindField may give null, which InicializaValorCampo
        // accepts.
        for (TField* f : {campo->DataSet()->FindField(campo->KeyFields), campo}) {
            // Each field has its own try, so a refusal by one does not keep the other from being
            // emptied.
            try {
                InicializaValorCampo(f);
            } catch (const std::exception&) {
            }
        }
    }
}

void TModuloDatos::InicializaDBLookUpComboBox(TComponent* Combo)
{
    auto* combo = dynamic_cast<TDBLookupComboBox*>(Combo);
    if (!combo)
        return;
    try {
        TField* campo = combo->Field();
        if (!campo || !campo->DataSet())
            return;
        // The data set must be in an edit state before the field can take a value; if it refuses,
        // the exception ends the attempt and nothing is reported.
        campo->DataSet()->Edit();
        if (EsCampoEntero(campo)) {
            // The combo's key and the field get the same empty value, so that what is shown and
            // what is stored agree.
            combo->SetKeyValue(Variant(0));
            campo->SetAsInteger(0);
        } else {
            combo->SetKeyValue(Variant(QString()));
            campo->SetAsString(QString());
        }
    } catch (const std::exception&) {
    }
}

// Gives the field the empty value of its type: 0, an empty text or the zero date. Only the binary
// types are cleared to null, and a type outside the list is not touched. The record is left
// unposted, and an error while assigning goes on to the caller.
void TModuloDatos::InicializaValorCampo(TField* Campo)
{
    if (!Campo || !Campo->DataSet())
        return;
    TDataSet* datos = Campo->DataSet();
    // A set already in edit or insert goes straight on, and one in browse is put in edit. If Edit
    // is refused, the field keeps its value.
    if (datos->State() == dsBrowse) {
        try {
            datos->Edit();
        } catch (const std::exception&) {
            return;
        }
    }
    switch (Campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
        Campo->SetAsInteger(0);
        break;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        Campo->SetAsFloat(0);
        break;
    case ftDate:
    case ftTime:
    case ftDateTime:
        Campo->SetAsDateTime(0);
        break;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
        Campo->SetAsString(QString());
        break;
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
        Campo->Clear();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- edits, fields and value lists

void TModuloDatos::CambiarEstadoDBEdit(TComponent* Sender, const QString& NuevoEstado)
{
    auto* edit = dynamic_cast<TEdit*>(Sender);
    if (!edit)
        return;
    const bool activado = NuevoEstado == QLatin1String("Activado");
    // Any word other than the two known ones changes nothing, so a mistyped state does not lock
    // the control.
    if (!activado && NuevoEstado != QLatin1String("Desactivado"))
        return;
    // The bound edit is also a TEdit, so it is looked for first to have its own read-only setting
    // used.
    if (auto* dbedit = dynamic_cast<TDBEdit*>(edit))
        dbedit->SetReadOnly(!activado);
    else
        edit->setReadOnly(!activado);
    edit->SetColor(activado ? clWindow : clBtnFace);
    // Without a tab stop the edit is still reached with the mouse.
    edit->setFocusPolicy(activado ? Qt::StrongFocus : Qt::ClickFocus);
}

bool TModuloDatos::EsCampoHora(const TField* Campo)
{
    // The leading "::" picks the global function; without it the name would resolve to this
    // method, which would call itself without end.
    return ::EsCampoHora(Campo);
}

// Shows a zero as blank. As DisplayText is not used, the text is the same for showing and for
// editing, and only the exact text "0" is blanked. The field's value does not change.
void TModuloDatos::GetTextInteger(TField* Sender, QString& Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text = Sender ? Sender->AsString() : QString();
    if (Text == QLatin1String("0"))
        Text.clear();
}

// Empties the texts but keeps the number of rows and columns. It starts at column and row 0, so
// headings held in cells are emptied too.
void TModuloDatos::VaciarStringGrid(TStringGrid* StringGrid)
{
    if (!StringGrid)
        return;
    for (int columna = 0; columna < StringGrid->ColCount(); ++columna)
        for (int fila = 0; fila < StringGrid->RowCount(); ++fila)
            StringGrid->SetCells(columna, fila, QString());
}

namespace {

// A table or column name as written by the suite's programs: letters,
// digits, "_", "." and brackets; anything else never reaches the SQL.
bool EsNombreSQL(const QString& Nombre)
{
    // An empty name is refused. This also covers an empty field list, or one with a closing ";",
    // because splitting those yields an empty name.
    if (Nombre.isEmpty())
        return false;
    for (const QChar c : Nombre)
        if (!c.isLetterOrNumber() && c != u'_' && c != u'.' && c != u'[' && c != u']')
            return false;
    return true;
}

} // namespace

// Builds the items of a combo box as one text: first the values read from the table, then the
// fixed ones not found there. With a name that is not valid, or a query that fails, the fixed
// values are still returned.
QString TModuloDatos::ListaParaComboBox(const QString& NombreTabla, const QString& Campos, const QString& ValoresFijos,
                                        const QString& FiltroWhere, const QString& Opciones)
{
    const TCursor cursor = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    // Without options each item ends in a line break; with them, the separator is whatever they
    // give under "Separador".
    const QString separador =
        Opciones.isEmpty() ? QStringLiteral("\r\n") : LeerValorTexto(QStringLiteral("Separador"), Opciones);
    QString resultado;
    QStringList campos = Campos.split(u';');
    for (QString& campo : campos)
        campo = campo.trimmed();
    const bool nombresValidos =
        EsNombreSQL(NombreTabla) && std::all_of(campos.cbegin(), campos.cend(), [](const QString& c) { return EsNombreSQL(c); });
    if (Query1 && nombresValidos) {
        try {
            // Query1 is shared by the module, so it is closed before its database and SQL change,
            // and closed again once the rows are read.
            Query1->Close();
            Query1->SetDatabaseName(QString()); // the company database
            // The same list serves SELECT and ORDER BY, since SQL Server demands that the columns
            // ordering a SELECT DISTINCT be selected. "Nombre; Codigo" gives "SELECT DISTINCT
            // Nombre, Codigo ... ORDER BY Nombre, Codigo".
            const QString lista = campos.join(QStringLiteral(", "));
            QString sql = QStringLiteral("SELECT DISTINCT ") + lista + QStringLiteral(" FROM ") + NombreTabla;
            if (!FiltroWhere.isEmpty())
                sql += QStringLiteral("  WHERE ") + FiltroWhere;
            sql += QStringLiteral("  ORDER BY ") + lista;
            Query1->SQL().SetText(sql);
            if (EjecutarQuery(Query1, QStringLiteral("Open"))) {
                while (!Query1->Eof()) {
                    // Only the first column reaches the result. Further ones affect the order and
                    // what counts as distinct, so a first value may appear more than once.
                    const TField* campo = Query1->Fields(0);
                    const bool hora = (campo->DataType() == ftDateTime || campo->DataType() == ftTime) &&
                                      campo->FieldName().toUpper().contains(QLatin1String("HORA"));
                    resultado += (hora ? FormatDateTime(QStringLiteral("hh:nn:ss"), campo->AsDateTime()) : campo->AsString()) +
                                 separador;
                    Query1->Next();
                }
            }
        } catch (const std::exception&) {
            // what was collected stays
        }
        try {
            Query1->Close();
        } catch (const std::exception&) {
        }
    }
    for (const QString& valor : ValoresFijos.split(u';')) {
        // The first empty entry ends the list: "A;B;;C" adds A and B but not C.
        if (valor.isEmpty())
            break;
        if (!resultado.contains(valor + QStringLiteral("\r\n")))
            resultado += valor + separador;
    }
    Screen()->SetCursor(cursor);
    return resultado;
}

bool TModuloDatos::TieneFiltros(TKVOTable* Tabla)
{
    if (!Tabla)
        return false;
    // A filter made up of line breaks alone counts as no filter.
    auto sinSaltos = [](QString texto) { return texto.remove(u'\r').remove(u'\n'); };
    return !sinSaltos(Tabla->Filter()).isEmpty() || !sinSaltos(Tabla->FiltroUsuario()).isEmpty();
}

// ---------------------------------------------------------------- calculated-field filter

namespace {

// Ninguna stands for an operator that is not recognised; Cumple lets it pass, so such a filter
// rejects no record.
enum class TComparacion { Igual, MayorOIgual, MenorOIgual, Ninguna };

TComparacion Operador(const QString& Texto)
{
    if (Texto == QLatin1String("="))
        return TComparacion::Igual;
    if (Texto == QLatin1String(">="))
        return TComparacion::MayorOIgual;
    if (Texto == QLatin1String("<="))
        return TComparacion::MenorOIgual;
    return TComparacion::Ninguna;
}

// -1, 0 or 1 as the value is below, equal to or above the condition.
template <typename T>
int Comparar(const T& Valor, const T& Condicion)
{
    // Uses "<" alone, so the same template serves whole numbers, decimals and texts.
    return Valor < Condicion ? -1 : (Condicion < Valor ? 1 : 0);
}

// Turns the order into a verdict: for a value of 5 against a condition of 3 the order is 1, which
// meets ">=" but neither "=" nor "<=".
bool Cumple(int Orden, TComparacion Comparacion)
{
    switch (Comparacion) {
    case TComparacion::Igual: return Orden == 0;
    case TComparacion::MayorOIgual: return Orden >= 0;
    case TComparacion::MenorOIgual: return Orden <= 0;
    case TComparacion::Ninguna: break;
    }
    return true;
}

// Null, empty or unreadable values count as 0, so a condition left blank is compared as 0 and no
// exception reaches the filter.
qint64 EnteroDe(const Variant& Valor)
{
    try {
        if (Valor.IsNull() || Valor.IsEmpty())
            return 0;
        if (Valor.IsNumeric())
            return Valor.AsInteger();
        qint64 n = 0;
        return TryStrToInt64(Valor.AsString().trimmed(), n) ? n : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

double NumeroDe(const Variant& Valor)
{
    try {
        // A date is taken as its number of days, which lets dates and decimals share one
        // comparison.
        if (Valor.IsNumeric() || Valor.VarType() == TVarType::DateTime)
            return Valor.AsFloat();
        double n = 0;
        return TryStrToFloat(Valor.AsString().trimmed(), n) ? n : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

// Tells whether a record passes the filters on its calculated fields, each written as
// "field;operator;value". All the filters naming a field must hold: with "Total;>=;100", a Total
// of 80 gives order -1 and the record is rejected. Without filters or data set, everything passes.
bool TModuloDatos::FiltrarCamposCalculadosOK(TDataSet* DataSet, Variant& Datos, const TStringList& ListaFiltros)
{
    if (ListaFiltros.Count() == 0)
        return true;
    if (!DataSet)
        return true;
    int indice = -1;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField* campo = DataSet->Fields(i);
        if (campo->FieldKind() != fkCalculated)
            continue;
        // Counts calculated fields only, because Datos holds just their values in field order.
        // With Codigo, Total, Nombre and Margen, where Total and Margen are calculated, Datos[0]
        // is Total and Datos[1] is Margen.
        ++indice;
        // With no value at this position there is none for later fields either, so the walk ends
        // and the record passes unless a filter has already rejected it.
        if (!Datos.IsArray() || indice >= Datos.ArrayCount())
            break;
        for (int k = 0; k < ListaFiltros.Count(); ++k) {
            const QStringList partes = ListaFiltros[k].split(u';');
            if (partes.value(0).compare(campo->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            const TComparacion comparacion = Operador(partes.value(1));
            const QString condicion = partes.value(2);
            int orden = 0;
            switch (campo->DataType()) {
            case ftSmallint:
            case ftInteger:
            case ftWord:
            case ftLargeint:
                orden = Comparar(EnteroDe(Datos[indice]), EnteroDe(Variant(condicion)));
                break;
            case ftFloat:
            case ftCurrency:
            case ftBCD:
            case ftDate:
            case ftTime:
            case ftDateTime: {
                // The zero is written into the caller's array, so a null value also comes back
                // changed.
                if (Datos[indice].IsNull())
                    Datos[indice] = Variant(0);
                double limite = 0;
                if (campo->DataType() == ftDate || campo->DataType() == ftTime || campo->DataType() == ftDateTime) {
                    TDateTime fecha = 0;
                    // A condition that does not read as a date is tried as a plain day number, and
                    // as 0 if that fails too.
                    limite = TryStrToDateTime(condicion.trimmed(), fecha) ? fecha : NumeroDe(Variant(condicion));
                } else {
                    limite = NumeroDe(Variant(condicion));
                }
                orden = Comparar(NumeroDe(Datos[indice]), limite);
                break;
            }
            default:
                // Other types are compared as text, character by character and with regard to
                // case, so "10" comes before "9".
                orden = Comparar(Datos[indice].AsString(), condicion);
                break;
            }
            if (!Cumple(orden, comparacion))
                return false;
        }
    }
    return true;
}
