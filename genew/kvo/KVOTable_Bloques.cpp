// The block queries: the SQL text of every block the table reads, its TOP
// size, the WHERE of range and filters and the keyset conditions that
// continue a block after or before a key.
#include "genew/kvo/KVOTable.h"

#include "platform/os/Dialogos.h"
#include "platform/ui/TDBLookupComboBox.h"

#include <algorithm>

namespace {

const QString kCien = QStringLiteral("100 PERCENT");

// The platform's exceptions carry their message as a QString; for others what() is read as UTF-8.
QString MensajeDe(const std::exception& e)
{
    const auto* propia = dynamic_cast<const Exception*>(&e);
    return propia ? propia->Message() : QString::fromUtf8(e.what());
}

} // namespace

// Writes a key value as SQL for the index field at that position, which must exist in
// NombresCamposIndice. If the types list is shorter, an empty type is passed along with the field
// name.
QString TKVOTable::Literal(int Posicion, const QString& Valor) const
{
    return ValorALiteralSQL(Valor, TiposCamposIndice.Count() > Posicion ? TiposCamposIndice[Posicion] : QString(),
                            NombresCamposIndice[Posicion]);
}

// Tells whether blocks hold the whole result. It repeats the conditions that give 100 PERCENT in
// ConstruirSQL, except the range under a master, so a change to one list belongs in the other too.
bool TKVOTable::TieneTodasLasFilas() const
{
    return FExtOnFilterRecord.assigned() || !fFiltroCalculado.isEmpty() || TieneCamposLookup() ||
           EsDataSetDeInforme() || GridConMultiSeleccion() || Mostrar100Percent || !EsIndiceUnico;
}

// Builds the text for one mode: first the condition of range and filters, then the TOP, then the
// key values, and last the SELECT. An unknown mode gives an empty text.
QString TKVOTable::ConstruirSQL(const QString& Modo, const QStringList& Valores, const QString& Tamano)
{
    // A failure in the catalog is shown and the query is still built, ordered by its first column.
    if (NombresCamposIndice.IsEmpty()) {
        try {
            CamposIndice(fTableName, fIndexName, NombresCamposIndice, TiposCamposIndice);
        } catch (const std::exception& e) {
            Dialogos().MostrarMensaje(MensajeDe(e));
        }
    }
    // A filter that is refused raises here, before NumRegistrosBloque changes or any text exists.
    const QString condicion = CalculaRangoFiltro();

    // The order of the tests is the priority: no rows at all wins over a forced size, and that
    // over the reasons to read everything. A key that is not unique needs all the rows because a
    // block continues with a strict comparison: if it ended on the first of three rows with key 5,
    // "> 5" would skip the other two. The remaining case, 1000, serves next, prior and
    // findnearest.
    QString tamano;
    if (Mostrar0Percent)
        tamano = QStringLiteral("0 PERCENT");
    else if (!Tamano.isEmpty())
        tamano = Tamano;
    else if (FExtOnFilterRecord.assigned() || !fFiltroCalculado.isEmpty() || TieneCamposLookup() ||
             EsDataSetDeInforme() || GridConMultiSeleccion() || Mostrar100Percent ||
             (Modo == QLatin1String("range") && fMasterSource) || !EsIndiceUnico)
        tamano = kCien;
    else if (Modo == QLatin1String("range") || Modo == QLatin1String("findkey") || Modo == QLatin1String("first") ||
             Modo == QLatin1String("last"))
        tamano = NumRegistrosBloqueInicial;
    else
        tamano = QStringLiteral("1000");
    // The TOP of the last text built is kept in the object, so building a query changes state even
    // if it is not run.
    NumRegistrosBloque = tamano;

    const QString campos = ListaCamposSelect();
    const QString asc = ListaOrderBy(QStringLiteral("ASC"));
    const int numCampos = NombresCamposIndice.Count();
    // Never more values than index fields: a key has no other positions.
    QStringList valores = Valores;
    // These modes ignore the values passed and start from the current record, so the cursor must
    // be on the edge row of the block when the text is built. Without a record there are no
    // values, and the condition becomes one that matches nothing.
    if (Modo == QLatin1String("next") || Modo == QLatin1String("prior")) {
        TStringList clave;
        clave.SetText(ValoresClaveTexto(this));
        valores = clave.Lines();
    }
    while (valores.size() > numCampos)
        valores.removeLast();
    const int n = static_cast<int>(valores.size());

    QString sql;
    if (Modo == QLatin1String("first") || Modo == QLatin1String("range")) {
        sql = QStringLiteral("SELECT TOP ") + tamano + u' ' + campos + u' ' + QStringLiteral("FROM ") + fTableName;
        if (!condicion.isEmpty())
            sql += u' ' + QStringLiteral("WHERE ") + condicion;
        sql += QStringLiteral(" ORDER BY ") + asc;
    } else if (Modo == QLatin1String("last")) {
        // The end of the table is reached by reading in reverse: the inner query takes the first
        // rows in descending order and the outer one turns them round. With keys 1 to 100 and TOP
        // 50 it takes 100 down to 51 and returns 51 to 100. SQL Server accepts the inner ORDER BY
        // because of the TOP.
        sql = QStringLiteral("SELECT ") + campos + u' ' + QStringLiteral("FROM (SELECT TOP ") + tamano + u' ' + campos +
              QStringLiteral("      FROM ") + fTableName;
        if (!condicion.isEmpty())
            sql += u' ' + QStringLiteral("WHERE ") + condicion;
        sql += QStringLiteral("      ORDER BY ") + ListaOrderBy(QStringLiteral("DESC")) + QStringLiteral(") AS C ") +
               QStringLiteral("ORDER BY ") + asc;
    } else if (Modo == QLatin1String("next")) {
        // The key condition comes wrapped in parentheses, so its ORs cannot escape the AND that
        // adds range and filters.
        sql = QStringLiteral("SELECT TOP ") + tamano + u' ' + campos + u' ' + QStringLiteral("FROM ") + fTableName +
              u' ' + QStringLiteral("WHERE ") + CondicionSiguienteAnterior(n, valores, QStringLiteral(">"));
        if (!condicion.isEmpty())
            sql += QStringLiteral("         AND ") + condicion;
        sql += QStringLiteral(" ORDER BY ") + asc;
    } else if (Modo == QLatin1String("prior")) {
        // Reversed and turned round like "last", so the rows taken are those nearest before the
        // key and not the first ones of the table.
        sql = QStringLiteral("SELECT ") + campos + u' ' + QStringLiteral("FROM (SELECT TOP ") + tamano + u' ' + campos +
              QStringLiteral("      FROM ") + fTableName + QStringLiteral("      WHERE ") +
              CondicionSiguienteAnterior(n, valores, QStringLiteral("<"));
        if (!condicion.isEmpty())
            sql += QStringLiteral("           AND ") + condicion;
        sql += QStringLiteral("      ORDER BY ") + ListaOrderBy(QStringLiteral("DESC")) + QStringLiteral(") AS C ") +
               QStringLiteral("ORDER BY ") + asc;
    } else if (Modo == QLatin1String("findnearest") || (Modo == QLatin1String("findkey") && MyDataSource)) {
        // Reads from the key onwards, the key included. With a data source, findkey also brings
        // the rows that follow, and a key that exists comes in the first row.
        sql = QStringLiteral("SELECT TOP ") + tamano + u' ' + campos + u' ' + QStringLiteral("FROM ") + fTableName +
              u' ' + QStringLiteral("WHERE ") + CondicionDesde(n, valores, QStringLiteral("Desde"));
        if (!condicion.isEmpty())
            sql += QStringLiteral("         AND ") + condicion;
        sql += QStringLiteral(" ORDER BY ") + asc;
    } else if (Modo == QLatin1String("findkey") && TieneCamposLookup()) {
        // Lookups need every row, so the key does not narrow the query; the row has to be found
        // afterwards among those read.
        sql = QStringLiteral("SELECT ") + campos + u' ' + QStringLiteral("FROM ") + fTableName;
        if (!condicion.isEmpty())
            sql += QStringLiteral("   WHERE ") + condicion;
        sql += QStringLiteral(" ORDER BY ") + asc;
    } else if (Modo == QLatin1String("findkey")) {
        sql = QStringLiteral("SELECT ") + campos + u' ' + QStringLiteral("FROM ") + fTableName + u' ' +
              CondicionIgualdad(valores);
        if (!condicion.isEmpty())
            sql += QStringLiteral("         AND ") + condicion;
    }
    return sql;
}

// Joins the range and the filters with AND, each in its own parentheses so an OR inside stays
// inside: range "A >= 1" and filter "B = 2 OR C = 3" give "(A >= 1) AND (B = 2 OR C = 3)".
// FiltroCalculado is not included, as it is evaluated row by row on the client.
QString TKVOTable::CalculaRangoFiltro()
{
    QString resultado;
    QString separador;
    // The range counts even when Filtered is false.
    if (!Range.isEmpty()) {
        resultado = u'(' + Range + u')';
        separador = QStringLiteral(" AND ");
    }
    if (Filtered()) {
        const QString filtro = Filter();
        if (!filtro.isEmpty()) {
            ComprobarCondicionSQL(filtro, QStringLiteral("Filter"));
            resultado += separador + u'(' + filtro + u')';
            separador = QStringLiteral(" AND ");
        }
        if (!fFiltroWHERE.isEmpty()) {
            // This condition is checked as the program's own, so it may hold a subquery; the other
            // two are checked as a user's.
            ComprobarCondicionSQL(fFiltroWHERE, QStringLiteral("FiltroWHERE"), TOrigenCondicion::Programa);
            resultado += separador + u'(' + fFiltroWHERE + u')';
            separador = QStringLiteral("AND");
        }
        if (!fFiltroUsuario.isEmpty()) {
            ComprobarCondicionSQL(fFiltroUsuario, QStringLiteral("FiltroUsuario"));
            resultado += separador + u'(' + fFiltroUsuario + u')';
        }
    }
    return resultado;
}

QString TKVOTable::ListaCamposSelect() const
{
    QStringList nombres;
    // Calculated and lookup fields have no column of their own in the table, so naming them would
    // make the query fail.
    for (int i = 0; i < FieldCount(); ++i)
        if (Fields(i)->FieldKind() == fkData)
            nombres << Fields(i)->FieldName();
    // Only calculated fields, or none: the columns are still the table's.
    return nombres.isEmpty() ? QStringLiteral("*") : nombres.join(u',');
}

// The list for DESC is the exact reverse of the one for ASC, which "last" and "prior" depend on.
// With index fields A and B, and B in DescendingFields, ASC gives "A ASC, B DESC" and DESC gives
// "A DESC, B ASC".
QString TKVOTable::ListaOrderBy(const QString& Direccion) const
{
    // Without index fields the order is by position, on the first column of the SELECT.
    if (NombresCamposIndice.IsEmpty())
        return QStringLiteral("1 ") + Direccion;
    QStringList partes;
    for (const QString& campo : NombresCamposIndice)
        partes << campo + u' ' + DireccionCampo(campo, Direccion);
    return partes.join(QStringLiteral(", "));
}

QString TKVOTable::DireccionCampo(const QString& Campo, const QString& Direccion) const
{
    // The semicolons at both ends make whole names match, so a field is not reversed because its
    // name is part of another.
    if ((u';' + fDescendingFields + u';').contains(u';' + Campo + u';'))
        return Direccion == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    return Direccion;
}

namespace {

// A field ordered the other way continues its block with the opposite
// comparison, so the keyset follows the ORDER BY of the same query.
QString Sentido(const QString& Operador, bool Descendente)
{
    if (!Descendente)
        return Operador;
    // Only the sign is swapped. The spaces around it stay, and CondicionDesde adds its "="
    // afterwards, so equality is not affected.
    QString r = Operador;
    if (r.contains(u'>'))
        r.replace(u'>', u'<');
    else
        r.replace(u'<', u'>');
    return r;
}

} // namespace

// Condition for the rows strictly after or before a key, by recursion on shorter prefixes of it.
// For A = 3 and B = 7 with ">" it gives "((A = 3 AND B > 7) OR ((A > 3)))": the same A with a
// later B, or a later A. If B is descending its part becomes "B < 7". Valores must hold at least N
// elements. The underscore keeps the parameter from hiding the function Sentido.
QString TKVOTable::CondicionSiguienteAnterior(int N, const QStringList& Valores, const QString& Sentido_) const
{
    const QString operador = Sentido_ == QLatin1String(">") ? QStringLiteral(" > ") : QStringLiteral(" < ");
    const auto op = [&](int i) {
        return Sentido(operador, DireccionCampo(NombresCamposIndice[i], QStringLiteral("ASC")) == QLatin1String("DESC"));
    };
    QString interior;
    // No key to continue from: the condition is false for every row and the block comes back
    // empty.
    if (N <= 0) {
        interior = QStringLiteral("(1=2)");
    } else if (N == 1) {
        interior = u'(' + NombresCamposIndice[0] + op(0) + Literal(0, Valores[0]) + u')';
    } else {
        interior = QStringLiteral("(");
        for (int i = 0; i < N - 1; ++i)
            interior += NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, Valores[i]) + QStringLiteral(" AND ");
        interior += NombresCamposIndice[N - 1] + op(N - 1) + Literal(N - 1, Valores[N - 1]) + QStringLiteral(") OR ") +
                    CondicionSiguienteAnterior(N - 1, Valores, Sentido_);
    }
    return u'(' + interior + u')';
}

// Like CondicionSiguienteAnterior but with the key itself included. For A = 3 and B = 7 from
// "Desde" it selects A = 3 with B >= 7, or A > 3. Any other Lado compares downwards.
QString TKVOTable::CondicionDesde(int N, const QStringList& Valores, const QString& Lado) const
{
    // The recursion lowers N but passes the whole list, so m stays the full key length. Only the
    // term with N equal to m gets the "=". With it in the shorter terms, "A >= 3" would let in
    // rows with A = 3 and B below 7.
    const int m = static_cast<int>(Valores.size());
    const QString operador = Lado == QLatin1String("Desde") ? QStringLiteral(">") : QStringLiteral("<");
    const auto op = [&](int i) {
        return Sentido(operador, DireccionCampo(NombresCamposIndice[i], QStringLiteral("ASC")) == QLatin1String("DESC"));
    };
    QString interior;
    // A key of a single value is also its longest term, so it takes the "=" here, before the
    // branch for N == 1 that leaves it out.
    if (m == 1) {
        interior = u'(' + NombresCamposIndice[0] + op(0) + QStringLiteral("= ") + Literal(0, Valores[0]) + u')';
    } else if (N <= 0) {
        interior = QStringLiteral("(1=2)");
    } else if (N == 1) {
        interior = u'(' + NombresCamposIndice[0] + op(0) + Literal(0, Valores[0]) + u')';
    } else {
        interior = QStringLiteral("(");
        for (int i = 0; i < N - 1; ++i)
            interior += NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, Valores[i]) + QStringLiteral(" AND ");
        interior += NombresCamposIndice[N - 1] + op(N - 1) + (N == m ? QStringLiteral("= ") : QString()) +
                    Literal(N - 1, Valores[N - 1]) + QStringLiteral(") OR ") + CondicionDesde(N - 1, Valores, Lado);
    }
    return u'(' + interior + u')';
}

// The result brings its own WHERE, unlike the other conditions, so ConstruirSQL adds range and
// filters to it with AND.
QString TKVOTable::CondicionIgualdad(const QStringList& Valores) const
{
    if (Valores.isEmpty())
        return QString();
    QStringList partes;
    for (int i = 0; i < Valores.size(); ++i)
        partes << NombresCamposIndice[i] + QStringLiteral(" = ") + Literal(i, Valores[i]);
    return QStringLiteral("WHERE (") + partes.join(QStringLiteral(" AND ")) + u')';
}

// ---------------------------------------------------------------- block size inputs

bool TKVOTable::TieneCamposLookup() const
{
    // Users of the table are sought among the components of the same owner; without an owner none
    // can be found.
    const TComponent* propietario = Owner();
    if (!propietario)
        return false;
    // A lookup must find any key, also one outside the current block, so a single user of this
    // kind is enough to read the whole table. It may be a string lookup field, a component that
    // declares itself as a lookup list, or a lookup combo whose list source shows this table.
    for (int i = 0; i < propietario->ComponentCount(); ++i) {
        TComponent* c = propietario->Components(i);
        if (const auto* campo = ComponentCast<TField>(c)) {
            if (campo->FieldKind() == fkLookup && campo->DataType() == ftString && campo->LookupDataSet == this)
                return true;
        } else if (const auto* usuario = dynamic_cast<const TKVOUsuarioTabla*>(c)) {
            if (usuario->UsoTabla() == TKVOUsuarioTabla::ListaLookup && usuario->DataSetUsado() == this)
                return true;
        } else if (const auto* combo = dynamic_cast<const TDBLookupComboBox*>(c)) {
            if (combo->ListSource() && combo->ListSource()->DataSet() == this)
                return true;
        }
    }
    return false;
}

bool TKVOTable::EsDataSetDeInforme() const
{
    const TComponent* propietario = Owner();
    if (!propietario)
        return false;
    // A report runs through its rows from beginning to end, so this table has to be read whole for
    // it.
    for (int i = 0; i < propietario->ComponentCount(); ++i)
        if (const auto* usuario = dynamic_cast<const TKVOUsuarioTabla*>(propietario->Components(i)))
            if (usuario->UsoTabla() == TKVOUsuarioTabla::Informe && usuario->DataSetUsado() == this)
                return true;
    return false;
}

bool TKVOTable::GridConMultiSeleccion() const
{
    // A hidden grid does not count, and an exception while asking it is taken as no multiple
    // selection, so the query can still be built.
    try {
        const TKVOGridTabla* grid = ObtenerGrid();
        return grid && grid->GridVisible() && grid->MultiSeleccion();
    } catch (...) {
        return false;
    }
}

TKVOGridTabla* TKVOTable::ObtenerGrid() const
{
    // Null both when the data source is not the suite's and when it has no grid.
    const TKVOEnlaceFuente* enlace = Enlace();
    return enlace ? enlace->GridTabla() : nullptr;
}
