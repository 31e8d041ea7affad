#pragma once
// The suite's table: file-database table semantics (a current index, First,
// Last, Next, Prior, ranges, FindKey, master and detail) over a server table
// that is never read whole. The rows held are one block, a SELECT TOP ...
// ORDER BY the index fields, replaced by the block before or after it as
// the cursor moves. Operations named like the dataset's (Open, First, Post...)
// shadow them: code holding a TKVOTable gets blocks, code holding a plain
// TDataSet moves inside the rows held.
#include "genew/kvo/KVOHelpers.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TDataSource.h"
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>
#include <vector>

class TKVOTable;
class TKVODatabase;

// Key values, one element per index field, in index order.
using TArrayVariant = std::vector<Variant>;

// The grid that shows a table through its data source.
class TKVOGridTabla {
public:
    virtual ~TKVOGridTabla() = default;
    // The grid exists and is visible on screen.
    virtual bool GridVisible() const = 0;
    virtual bool MultiSeleccion() const = 0;
    virtual int FilasVisibles() const = 0;
};

// The side of the suite's data source that its tables work with; the data
// source derives from it beside TDataSource.
class TKVOEnlaceFuente {
public:
    virtual ~TKVOEnlaceFuente() = default;
    // Set by the table while it applies a range.
    bool AplicandoSetRange = false;
    // Set by the table while it gives its fields back their display widths.
    bool AsignandoDisplayWidth = false;
    // MyGrid; null when no grid shows the source.
    virtual TKVOGridTabla* GridTabla() const = 0;
    // Applies the master's range to that detail now.
    virtual void actualizarTableDetail(TKVOTable* TableDetail) = 0;
};

// Components that read a table whole: lookup combo and list boxes (through
// their list source) and reports or sub-detail bands.
class TKVOUsuarioTabla {
public:
    enum TUso { ListaLookup, Informe };
    virtual ~TKVOUsuarioTabla() = default;
    virtual TUso UsoTabla() const = 0;
    virtual TDataSet* DataSetUsado() const = 0;
};

class TKVOTable : public TADOQuery {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(bool Exclusive READ Exclusive WRITE SetExclusive)
    Q_PROPERTY(QString IndexFieldNames READ IndexFieldNames WRITE SetIndexFieldNames)
    Q_PROPERTY(QString IndexName READ IndexName WRITE SetIndexName)
    Q_PROPERTY(TDataSource* MasterSource READ MasterSource WRITE SetMasterSource)
    Q_PROPERTY(QString MasterFields READ MasterFields WRITE SetMasterFields)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString BookMark READ BookMark WRITE SetBookMark)
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(bool Filtered READ Filtered WRITE SetFiltered)
    Q_PROPERTY(QString FiltroWHERE READ FiltroWHERE WRITE SetFiltroWHERE)
    Q_PROPERTY(QString FiltroCalculado READ FiltroCalculado WRITE SetFiltroCalculado)
    Q_PROPERTY(QString FiltroUsuario READ FiltroUsuario WRITE SetFiltroUsuario)
    Q_PROPERTY(QString DescendingFields READ DescendingFields WRITE SetDescendingFields)
public:
    explicit TKVOTable(TComponent* AOwner = nullptr);
    ~TKVOTable() override;

    // Active reads what was last asked: true also while a closed master
    // keeps the rows away.
    bool Active() const { return fActive; }
    void SetActive(bool value);
    QString DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString& value);
    bool Exclusive() const { return fExclusive; }
    void SetExclusive(bool value) { fExclusive = value; }
    // Field names separated by ";".
    QString IndexFieldNames() const { return fIndexFieldNames; }
    void SetIndexFieldNames(const QString& value);
    // "Clave2" or "CLIENTE_Clave2"; empty: the primary index.
    QString IndexName() const { return fIndexName; }
    void SetIndexName(const QString& value);
    TDataSource* MasterSource() const { return fMasterSource; }
    void SetMasterSource(TDataSource* value);
    // Master field names separated by ";".
    QString MasterFields() const { return fMasterFields; }
    void SetMasterFields(const QString& value) { fMasterFields = value; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool value);
    QString TableName() const { return fTableName; }
    void SetTableName(const QString& value);
    // Field names separated by ";" ordered the other way.
    QString DescendingFields() const { return fDescendingFields; }
    void SetDescendingFields(const QString& value);

    // "TKVOTable" and the current key values, each followed by CR LF.
    QString BookMark();
    void SetBookMark(const QString& value);

    // SQL conditions; they reach the WHERE only while Filtered.
    QString Filter() const { return TDataSet::Filter(); }
    void SetFilter(const QString& value);
    bool Filtered() const { return TDataSet::Filtered(); }
    void SetFiltered(bool value);
    QString FiltroWHERE() const { return fFiltroWHERE; }
    void SetFiltroWHERE(const QString& value);
    QString FiltroUsuario() const { return fFiltroUsuario; }
    void SetFiltroUsuario(const QString& value);
    // Evaluated per row on the client: "Campo op valor" joined by " AND " or " OR ".
    QString FiltroCalculado() const { return fFiltroCalculado; }
    void SetFiltroCalculado(const QString& value);
    // The form's handler; the dataset itself always calls FiltrarRegistro.
    const TFilterRecordEvent& OnFilterRecord() const { return FExtOnFilterRecord; }
    void SetOnFilterRecord(TFilterRecordEvent::Handler handler) override;

    // Beginning and end of the table (under range and filters), not of the
    // rows held.
    bool Bof();
    bool Eof();
    void SetBof(bool value) { fBOF = value; }
    void SetEof(bool value) { fEOF = value; }

    // The WHERE condition of range and filters; empty when there is none.
    Q_INVOKABLE QString CalculaRangoFiltro();

    void Open();
    void Close();
    void First();
    void Last();
    void Next();
    void Prior();
    void Refresh();
    void Append();
    void Post();
    void Delete();
    bool Locate(const QString& KeyFields, const Variant& KeyValues, TLocateOptions Options = 0);
    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(const TBookmark&) {}

    // Rows between two keys of the current index; missing values are open.
    void SetRange(const std::vector<TVarRec>& StartValues, const std::vector<TVarRec>& EndValues);
    void SetRange(std::initializer_list<TVarRec> StartValues, std::initializer_list<TVarRec> EndValues)
    {
        SetRange(std::vector<TVarRec>(StartValues), std::vector<TVarRec>(EndValues));
    }
    void CancelRange();
    bool FindKey(const TArrayVariant& KeyValues);
    bool FindKey(std::initializer_list<Variant> KeyValues) { return FindKey(TArrayVariant(KeyValues)); }
    void FindNearest(const TArrayVariant& KeyValues);
    void FindNearest(std::initializer_list<Variant> KeyValues) { FindNearest(TArrayVariant(KeyValues)); }
    // DELETE FROM / DROP TABLE on the server table.
    void EmptyTable();
    void DeleteTable();
    int IndexFieldCount() const { return NombresCamposIndice.Count(); }

    // The current key values as texts; unassigned elements without a record.
    TArrayVariant ObtenerValoresClave();

    // The TKVODataSource that shows this table; it sets and clears it.
    QPointer<TDataSource> MyDataSource;
    // Set by the data source while it applies the master's range.
    bool AplicandoMasterDetail = false;
    // Every row in one block / no row at all.
    bool Mostrar100Percent = false;
    bool Mostrar0Percent = false;
    // TOP of the first, last, range and findkey blocks.
    QString NumRegistrosBloqueInicial = QStringLiteral("50");

protected:
    void Loaded() override;

    // Structure: indexes from the catalog, the current index, its types.
    void CargarIndicesTabla();
    void CamposIndice(const QString& Tabla, const QString& Indice, TStringList& Nombres, TStringList& Tipos);
    void CalcularEsIndiceUnico(const QString& Tabla, const QString& Indice, const QString& Campos);
    QString ObtenerTiposCampos(const QString& Tabla, const TStringList& Nombres);
    void GuardarPropiedadesCampos();
    void RestaurarPropiedadesCampos();

    // Block queries. Modes: "first", "last", "next", "prior", "range",
    // "findkey", "findnearest"; Tamano forces the TOP.
    QString ConstruirSQL(const QString& Modo, const QStringList& Valores = QStringList(),
                         const QString& Tamano = QString());
    QString ListaCamposSelect() const;
    QString ListaOrderBy(const QString& Direccion) const;
    QString DireccionCampo(const QString& Campo, const QString& Direccion) const;
    QString CondicionSiguienteAnterior(int N, const QStringList& Valores, const QString& Sentido) const;
    QString CondicionDesde(int N, const QStringList& Valores, const QString& Lado) const;
    QString CondicionIgualdad(const QStringList& Valores) const;
    bool TieneCamposLookup() const;
    bool EsDataSetDeInforme() const;
    bool GridConMultiSeleccion() const;
    TKVOGridTabla* ObtenerGrid() const;

    // Loading and navigation.
    void ClonarDesdeConsulta(TADOQuery* Consulta);
    void CargarBloque(const QString& Modo, const QStringList& Valores = QStringList(),
                      const QString& Tamano = QString());
    void CargarBloqueSiguiente();
    void CargarBloqueAnterior();
    bool SinRegistrosAnteriores();
    bool SinRegistrosPosteriores();
    bool EsPrimerRegistro();
    bool EsUltimoRegistro();
    using TPosicionesDetalle = std::vector<std::pair<QPointer<TKVOTable>, QString>>;
    TPosicionesDetalle GuardarPosicionDetalles();
    void RestaurarPosicionDetalles(const TPosicionesDetalle& Detalles);

    // Ranges and searching.
    QString CondicionRango(int N, const TArrayVariant& Valores, const QString& Lado) const;
    QString CondicionLocate(const QString& Campo, const Variant& Valor, bool Parcial) const;
    void NewRecordInterno(TDataSet* DataSet);

    // Filters.
    void FiltrarRegistro(TDataSet* DataSet, bool& Accept);
    void EvaluarFiltroCalculado(TDataSet* DataSet, bool& Accept);

    // Editing.
    void SustituirNulos();
    void AfterDeleteInterno(TDataSet* DataSet);

    TDataSetNotifyEvent FOldOnNewRecord;
    TDataSetNotifyEvent FOldAfterDelete;
    bool fActive = false;
    bool fBOF = true;
    bool fEOF = true;
    QString fFiltroWHERE;
    QString fFiltroCalculado;
    bool fReadOnly = false;
    QString fFiltroUsuario;
    QString fDatabaseName;
    bool fExclusive = false;
    QString fIndexFieldNames;
    QString fIndexName;
    QPointer<TDataSource> fMasterSource;
    QString fMasterFields;
    QString fTableName;
    QString fDescendingFields;
    TFilterRecordEvent FExtOnFilterRecord;
    QString Range;
    TStringList NombresCamposIndice;
    TStringList TiposCamposIndice;
    QString NumRegistrosBloque;
    TStringList PropiedadesTFields;
    bool EsIndiceUnico = false;
    bool SegundoIntentoFindKey = false;
    TStringList ListaCamposIndices;
    QPointer<TADOQuery> ADOQueryAux;
    bool Eliminando = false;

private:
    friend QString ValoresClaveTexto(TComponent* Tabla);
    bool Abierta() const { return fActive && TDataSet::Active(); }
    bool TieneTodasLasFilas() const;
    bool SqlVacio() const { return SQL().Text().isEmpty(); }
    void CargarTiposSiFaltan();
    void RecargarPrimerBloque();
    TKVOEnlaceFuente* Enlace() const;
    TKVODatabase* BaseDatos() const;
    QString Literal(int Posicion, const QString& Valor) const;
};

// The current record's index field values of a TKVOTable, each followed by
// CR LF; empty for any other component, a closed table or no record.
QString ValoresClaveTexto(TComponent* Tabla);

// Who wrote a condition: the program's own may hold subqueries; one that
// comes from a user may not read other tables or databases.
enum class TOrigenCondicion { Usuario, Programa };

// A condition typed for a WHERE must stay one boolean expression: outside
// its literals no ";", no comments, no statement keywords, no parenthesis
// closing what it did not open; a user's, besides, no SELECT and no name of
// another database (db.dbo.T, db..T). Raises EDatabaseError (Spanish) otherwise.
void ComprobarCondicionSQL(const QString& Condicion, const QString& Propiedad,
                           TOrigenCondicion Origen = TOrigenCondicion::Usuario);

// Closes the table however the scope ends; a failing close is ignored.
class TCierreTabla {
public:
    explicit TCierreTabla(TKVOTable* Tabla) : m_tabla(Tabla) {}
    ~TCierreTabla()
    {
        try {
            if (m_tabla)
                m_tabla->Close();
        } catch (...) {
        }
    }
    TCierreTabla(const TCierreTabla&) = delete;
    TCierreTabla& operator=(const TCierreTabla&) = delete;

private:
    TKVOTable* m_tabla;
};
