// The table itself: creation, published properties, the indexes read from
// the server's catalog, the current index and opening and closing.
#include "genew/kvo/KVOTable.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/NumConv.h"

namespace {

// Ending of the primary index's name, as in CLIENTE_Clave1. CamposIndice falls back on it when no
// index is named, and CalcularEsIndiceUnico takes a name holding it as unique.
const QString kClave1 = QStringLiteral("_Clave1");

// "a|b" of the catalog's index list as lines.
QString LineasDeCampos(const QString& Campos)
{
    QString r = Campos;
    return r.replace(u'|', QStringLiteral("\r\n"));
}

// Both texts get a bar at each end, so that only whole names match: "Cod" is not found in
// "Codigo|Fecha", because "|Cod|" does not occur in "|Codigo|Fecha|".
bool ContieneCampo(const QString& Campos, const QString& Campo)
{
    return (u'|' + Campos + u'|').contains(u'|' + Campo + u'|');
}

} // namespace

// ---------------------------------------------------------------- life

TKVOTable::TKVOTable(TComponent* AOwner) : TADOQuery(AOwner)
{
    fBOF = true;
    fEOF = true;
    // While this is set, Open and Close return before touching the rows.
    Eliminando = false;
    AplicandoMasterDetail = false;
    Mostrar100Percent = false;
    Mostrar0Percent = false;
    NumRegistrosBloqueInicial = QStringLiteral("50");
    ADOQueryAux = new TADOQuery(AOwner);
    // Blocks come through the helper query: their decimals must be the
    // same floating-point fields as the table's own first block.
    ADOQueryAux->SetEnableBCD(false);
    SetEnableBCD(false);
    FExtOnFilterRecord = nullptr;
    // The qualified call goes past the table's own SetOnFilterRecord. FExtOnFilterRecord therefore
    // stays unassigned until a form gives its handler, and ConstruirSQL relies on that: an
    // assigned one makes it ask for all the rows.
    TDataSet::SetOnFilterRecord([this](TDataSet* DataSet, bool& Accept) { FiltrarRegistro(DataSet, Accept); });
}

TKVOTable::~TKVOTable()
{
    TDataSet::Close();
    // Without an owner nobody else frees the helper query.
    if (ADOQueryAux && !ADOQueryAux->Owner())
        delete ADOQueryAux.data();
}

// Keeps the handlers assigned during loading in the FOld members and puts the table's own in their
// place. It must run once per table: a second pass would save the table's own handler as the old
// one.
void TKVOTable::Loaded()
{
    TADOQuery::Loaded();
    FOldOnNewRecord = OnNewRecord;
    OnNewRecord = [this](TDataSet* DataSet) { NewRecordInterno(DataSet); };
    FOldAfterDelete = AfterDelete;
    AfterDelete = [this](TDataSet* DataSet) { AfterDeleteInterno(DataSet); };
}

// A cast between sibling bases: the data source derives from TKVOEnlaceFuente beside TDataSource.
// The result is null without a data source, and also with a plain TDataSource.
TKVOEnlaceFuente* TKVOTable::Enlace() const { return dynamic_cast<TKVOEnlaceFuente*>(MyDataSource.data()); }

TKVODatabase* TKVOTable::BaseDatos() const { return dynamic_cast<TKVODatabase*>(Connection()); }

// ---------------------------------------------------------------- properties

void TKVOTable::SetActive(bool value)
{
    if (value) {
        // Set before Open, which returns without opening when the master is closed. Active then
        // still answers true, as asked.
        fActive = true;
        Open();
    } else {
        fActive = false;
        Close();
    }
}

void TKVOTable::SetDatabaseName(const QString& value)
{
    fDatabaseName = value;
    // The table and its helper query get the same resolved connection, since both read blocks of
    // one table. A failure is reported instead of raised, and the new name stays in fDatabaseName.
    try {
        const TConexionDatabaseName conexion = ResolverDatabaseName(*this, value, true);
        AsignarConexionDatabaseName(*this, conexion);
        if (ADOQueryAux)
            AsignarConexionDatabaseName(*ADOQueryAux, conexion);
    } catch (const std::exception& e) {
        AvisarErrorDatabaseName(QStringLiteral("TKVOTable"), Name(), e);
    }
}

void TKVOTable::SetTableName(const QString& value)
{
    if (value == fTableName)
        return;
    fTableName = value;
    // The order matters. The catalog list must already be the new table's when SetIndexName looks
    // an index up in it, and the emptied SQL keeps SetIndexName from loading a block: the next
    // Open builds the text.
    CargarIndicesTabla();
    SQL().Clear();
    SetIndexName(QString());
}

void TKVOTable::SetIndexName(const QString& value)
{
    // An empty name must not throw away an index that was given by its field names.
    // SetIndexFieldNames has the mirror of this test for an index given by name.
    if (value.isEmpty() && fIndexName.isEmpty() && !fIndexFieldNames.isEmpty())
        return;
    fIndexName = value;
    const QString anteriores = NombresCamposIndice.Text();
    CamposIndice(fTableName, fIndexName, NombresCamposIndice, TiposCamposIndice);
    // Rows are read again only if the index fields really changed. Naming the primary index
    // explicitly when it was already current by default leaves the block and the cursor alone.
    if (Abierta() && !SqlVacio() && NombresCamposIndice.Text() != anteriores) {
        // The range was written for the fields of the former index, so it is cancelled instead of
        // being carried into the new order.
        if (!Range.isEmpty())
            CancelRange();
        else
            CargarBloque(QStringLiteral("first"));
    }
}

void TKVOTable::SetIndexFieldNames(const QString& value)
{
    if (value.isEmpty() && fIndexFieldNames.isEmpty() && !fIndexName.isEmpty())
        return;
    fIndexFieldNames = value;
    const QString anteriores = NombresCamposIndice.Text();
    if (!value.isEmpty()) {
        QString campos = value;
        // There is no index name to judge by, so uniqueness depends on the fields alone:
        // "Empresa;Codigo" is passed as "Empresa|Codigo" and compared with the columns of the
        // primary index.
        CalcularEsIndiceUnico(fTableName, QString(), campos.replace(u';', u'|'));
        NombresCamposIndice.Clear();
        for (const QString& campo : value.split(u';'))
            NombresCamposIndice.Add(campo);
        // Closed, the types of the former fields would survive to Open.
        if (Abierta())
            TiposCamposIndice.SetText(ObtenerTiposCampos(fTableName, NombresCamposIndice));
        else
            TiposCamposIndice.Clear();
    } else {
        // Without field names the table goes back to the index in fIndexName, or to the primary
        // one if that is empty too.
        CamposIndice(fTableName, fIndexName, NombresCamposIndice, TiposCamposIndice);
    }
    if (Abierta() && !SqlVacio() && NombresCamposIndice.Text() != anteriores)
        CargarBloque(QStringLiteral("first"));
}

void TKVOTable::SetDescendingFields(const QString& value)
{
    if (value == fDescendingFields)
        return;
    // The direction is part of both the ORDER BY and the conditions that continue a block, so the
    // rows held no longer fit and reading restarts at the first block.
    fDescendingFields = value;
    if (Abierta() && !SqlVacio())
        CargarBloque(QStringLiteral("first"));
}

void TKVOTable::SetReadOnly(bool value)
{
    fReadOnly = value;
    const TADOLockType tipo = value ? ltReadOnly : ltOptimistic;
    // Each query has its own try: if one refuses the lock type, the other still gets it and
    // fReadOnly keeps the value asked for.
    try {
        SetLockType(tipo);
    } catch (const std::exception&) {
    }
    try {
        if (ADOQueryAux)
            ADOQueryAux->SetLockType(tipo);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- open, close

void TKVOTable::CargarTiposSiFaltan()
{
    // With no field names, both lists come from the catalog. With names but no types, the state
    // SetIndexFieldNames leaves on a closed table, only the types are read. Literal needs them to
    // write the key values.
    if (NombresCamposIndice.IsEmpty())
        CamposIndice(fTableName, fIndexName, NombresCamposIndice, TiposCamposIndice);
    else if (TiposCamposIndice.IsEmpty())
        TiposCamposIndice.SetText(ObtenerTiposCampos(fTableName, NombresCamposIndice));
}

void TKVOTable::Open()
{
    // The active date format is taken from this table's database before any SQL is built. With a
    // connection that is not a TKVODatabase the former format stays.
    if (TKVODatabase* db = BaseDatos())
        FormatoFechaSQLActivo = db->FormatoFechaSQL;
    if (Eliminando)
        return;
    // In ADO, zero means waiting for the command without a time limit.
    SetCommandTimeout(0);
    CargarTiposSiFaltan();
    // A text already present is used as it is. Close empties it, so reopening builds a new one
    // with the index, range and filters of that moment.
    if (SqlVacio())
        SQL().SetText(ConstruirSQL(QStringLiteral("first")));
    TDataSet* master = fMasterSource ? fMasterSource->DataSet() : nullptr;
    if (master && !master->Active())
        return; // the master's data source opens it through its range
    TDataSet::Open();
    fActive = true;
    // The cursor is on the first row of the first block. Both ends are true together only when
    // there are no rows.
    fBOF = true;
    fEOF = TDataSet::IsEmpty();
    RestaurarPropiedadesCampos();
}

void TKVOTable::Close()
{
    if (Eliminando)
        return;
    // This goes first because it reads the live fields. Open gives the saved properties back once
    // the fields exist again.
    GuardarPropiedadesCampos();
    SQL().Clear();
    TDataSet::Close();
    fActive = false;
    fBOF = true;
    fEOF = true;
}

// ---------------------------------------------------------------- catalog

void TKVOTable::CargarIndicesTabla()
{
    // Builds one line per index from the catalog's rows, one row per key column. The rows
    // CLIENTE_Clave1|Empresa and CLIENTE_Clave1|Codigo become "CLIENTE_Clave1=Empresa|Codigo".
    // Only neighbouring rows are joined, so the query must order by index name, and by KeyNo to
    // keep the columns in key order.
    ListaCamposIndices.Clear();
    if (fTableName.isEmpty())
        return;
    QString patron = fTableName;
    const qsizetype dbo = patron.indexOf(QLatin1String("dbo."));
    if (dbo >= 0)
        patron.remove(dbo, 4);
    const QString sql =
        QStringLiteral("SELECT I.Name, C.Name FROM SYSINDEXES I      JOIN SYSINDEXKEYS K ON I.id = K.id AND I.indid = "
                       "K.indid      JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = C.colid WHERE I.Name LIKE ") +
        EntrecomillarSQL(patron + QStringLiteral("_%")) + QStringLiteral(" ORDER BY I.name, K.KeyNo");
    const QString filas = ConsultaATexto(sql, Connection(), Connection() ? QString() : ConnectionString());
    if (filas.isEmpty())
        return;
    // The first row has to open a line, as there is none yet to extend.
    QString anterior = QStringLiteral("Ninguno");
    for (const QString& fila : filas.split(QStringLiteral("\r\n"))) {
        const qsizetype barra = fila.indexOf(u'|');
        const QString indice = barra < 0 ? fila : fila.left(barra);
        const QString columna = barra < 0 ? QString() : fila.mid(barra + 1);
        if (indice != anterior)
            ListaCamposIndices.Add(indice + u'=' + columna);
        else
            ListaCamposIndices.SetStrings(ListaCamposIndices.Count() - 1,
                                          ListaCamposIndices[ListaCamposIndices.Count() - 1] + u'|' + columna);
        anterior = indice;
    }
}

void TKVOTable::CamposIndice(const QString& Tabla, const QString& Indice, TStringList& Nombres, TStringList& Tipos)
{
    if (ListaCamposIndices.IsEmpty())
        CargarIndicesTabla();
    // "Clave2" on table CLIENTE becomes CLIENTE_Clave2, a name with an underscore is taken as
    // complete, and an empty one gives CLIENTE_Clave1.
    QString completo;
    if (Indice.contains(u'_'))
        completo = Indice;
    else if (!Indice.isEmpty())
        completo = NombreTablaSinEsquema(Tabla) + u'_' + Indice;
    else
        completo = NombreTablaSinEsquema(Tabla) + kClave1;
    const QString campos = ListaCamposIndices.Values(completo);
    // Names, types and uniqueness are renewed together, because the block queries combine all
    // three. An index that is not in the list leaves no names, and ListaOrderBy then orders by the
    // first column.
    Nombres.SetText(LineasDeCampos(campos));
    Tipos.SetText(ObtenerTiposCampos(Tabla, Nombres));
    CalcularEsIndiceUnico(Tabla, completo, campos);
}

// Decides whether a key identifies a single row, which is what lets the table be read in blocks.
// Fields that include every primary column are unique whatever else they hold: with primary
// "Empresa|Codigo", "Fecha|Empresa|Codigo" is unique and "Fecha|Codigo" is not.
void TKVOTable::CalcularEsIndiceUnico(const QString& Tabla, const QString& Indice, const QString& Campos)
{
    EsIndiceUnico = false;
    if (Indice.contains(kClave1)) {
        EsIndiceUnico = true;
        return;
    }
    const QString primarios = ListaCamposIndices.Values(NombreTablaSinEsquema(Tabla) + kClave1);
    if (primarios.isEmpty())
        return;
    for (const QString& campo : primarios.split(u'|'))
        if (!ContieneCampo(Campos, campo))
            return;
    EsIndiceUnico = true;
}

QString TKVOTable::ObtenerTiposCampos(const QString& Tabla, const TStringList& Nombres)
{
    const QString sql =
        QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE table_name = ") +
        EntrecomillarSQL(NombreTablaSinEsquema(Tabla));
    const QString filas = ConsultaATexto(sql, Connection(), Connection() ? QString() : ConnectionString());
    const QStringList lineas = filas.isEmpty() ? QStringList() : filas.split(QStringLiteral("\r\n"));
    QStringList tipos;
    // The types follow the order of Nombres, not that of the catalog, because Literal pairs a type
    // with its field by position.
    for (const QString& nombre : Nombres) {
        for (const QString& linea : lineas) {
            const qsizetype barra = linea.indexOf(u'|');
            if (barra >= 0 && linea.left(barra) == nombre) {
                tipos << linea.mid(barra + 1);
                break;
            }
        }
    }
    return tipos.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- field properties

void TKVOTable::GuardarPropiedadesCampos()
{
    PropiedadesTFields.Clear();
    // The first line is the table name, so that RestaurarPropiedadesCampos can refuse properties
    // saved for another table. The others read "Codigo=5,10,ReadOnly": tag 5, display width 10 and
    // an optional mark.
    PropiedadesTFields.Add(fTableName);
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        QString linea = f->FieldName() + u'=' + QString::number(f->Tag()) + u',' + QString::number(f->DisplayWidth());
        if (f->ReadOnly())
            linea += QStringLiteral(",ReadOnly");
        PropiedadesTFields.Add(linea);
    }
}

void TKVOTable::RestaurarPropiedadesCampos()
{
    if (PropiedadesTFields.Count() <= 1 || PropiedadesTFields[0] != fTableName)
        return;
    for (int i = 1; i < PropiedadesTFields.Count(); ++i) {
        // Each field has its own try, so one that is gone after reopening does not keep the rest
        // from being restored.
        try {
            TField* f = FieldByName(PropiedadesTFields.Names(i));
            const QStringList partes = PropiedadesTFields.ValueFromIndex(i).split(u',');
            if (partes.value(2) == QLatin1String("ReadOnly"))
                f->SetReadOnly(true);
            f->SetTag(StrToInt64Def(partes.value(0), 0));
            const int ancho = StrToIntDef(partes.value(1), 0);
            if (ancho != f->DisplayWidth()) {
                TKVOEnlaceFuente* enlace = Enlace();
                // The former value of the flag is put back, not plain false, in case it was
                // already set on entry. The inner catch does the same before the exception leaves.
                const bool antes = enlace ? enlace->AsignandoDisplayWidth : false;
                if (enlace)
                    enlace->AsignandoDisplayWidth = true;
                try {
                    f->SetDisplayWidth(ancho);
                } catch (...) {
                    if (enlace)
                        enlace->AsignandoDisplayWidth = antes;
                    throw;
                }
                if (enlace)
                    enlace->AsignandoDisplayWidth = antes;
            }
        } catch (const std::exception&) {
        }
    }
}

// ---------------------------------------------------------------- key text

QString ValoresClaveTexto(TComponent* Tabla)
{
    auto* t = ComponentCast<TKVOTable>(Tabla);
    // The base class is asked because the table's own Active can be true with no rows open.
    if (!t || !t->TDataSet::Active() || t->IsEmpty())
        return QString();
    QString texto;
    // An empty value still gets its line, so line i belongs to index field i. ConstruirSQL splits
    // the text back on that basis.
    for (const QString& campo : t->NombresCamposIndice)
        texto += t->FieldByName(campo)->AsString() + QStringLiteral("\r\n");
    return texto;
}

TArrayVariant TKVOTable::ObtenerValoresClave()
{
    // The size is that of the index even without a record, so positions can be paired with the
    // index fields in either case.
    TArrayVariant valores(static_cast<size_t>(NombresCamposIndice.Count()));
    if (!TDataSet::Active() || IsEmpty())
        return valores;
    for (int i = 0; i < NombresCamposIndice.Count(); ++i)
        valores[static_cast<size_t>(i)] = FieldByName(NombresCamposIndice[i])->AsString();
    return valores;
}
