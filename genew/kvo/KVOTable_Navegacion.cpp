// Block loading and navigation: blocks reach the table as a clone of the
// helper query's rows; First, Last, Next and Prior load the block they need;
// BOF and EOF are the ends of the table; the one-row probes behind them.
#include "genew/kvo/KVOTable.h"
#include "genew/kvo/KVOTable_Interno.h"

#include <QtEndian>

namespace {

// When NumRegistrosBloque holds this text the loaded rows are the whole table, so the dataset's
// own ends are the table's ends and First and Last need no query.
const QString kCien = QStringLiteral("100 PERCENT");

// The data source detached from the table meanwhile, attached again at the end.
class TFuenteSeparada {
public:
    TFuenteSeparada(TDataSource* Fuente, TDataSet* DataSet) : m_fuente(Fuente), m_dataSet(DataSet)
    {
        if (m_fuente)
            m_fuente->SetDataSet(nullptr);
    }
    ~TFuenteSeparada()
    {
        if (m_fuente)
            m_fuente->SetDataSet(m_dataSet);
    }
    TFuenteSeparada(const TFuenteSeparada&) = delete;
    TFuenteSeparada& operator=(const TFuenteSeparada&) = delete;

private:
    // Becomes null if the source is destroyed meanwhile; the destructor then attaches nothing.
    QPointer<TDataSource> m_fuente;
    TDataSet* m_dataSet;
};

// The probes leave the size of the last block as they found it.
class TTamanoGuardado {
public:
    // Keeps a reference to the member and a copy of its text; the copy goes back when the scope
    // ends, also when a query throws.
    explicit TTamanoGuardado(QString& Tamano) : m_tamano(Tamano), m_guardado(Tamano) {}
    ~TTamanoGuardado() { m_tamano = m_guardado; }
    TTamanoGuardado(const TTamanoGuardado&) = delete;
    TTamanoGuardado& operator=(const TTamanoGuardado&) = delete;

private:
    QString& m_tamano;
    QString m_guardado;
};

// Two bytes per UTF-16 unit, low byte first on any machine: "A1" gives 41 00 31 00. GotoBookmark
// reads the same layout back.
TBookmark BytesUtf16(const QString& Texto)
{
    TBookmark bytes(Texto.size() * 2, '\0');
    for (qsizetype i = 0; i < Texto.size(); ++i)
        qToLittleEndian<quint16>(Texto[i].unicode(), bytes.data() + 2 * i);
    return bytes;
}

} // namespace

// ---------------------------------------------------------------- loading

void TKVOTable::ClonarDesdeConsulta(TADOQuery* Consulta)
{
    // Field settings are taken before Clone and put back after it, so that a change of block does
    // not lose them.
    GuardarPropiedadesCampos();
    TDataSet::Clone(Consulta);
    RestaurarPropiedadesCampos();
}

// The clone is made while the helper query is open; the query is then closed, as the probes below
// use the same one.
void TKVOTable::CargarBloque(const QString& Modo, const QStringList& Valores, const QString& Tamano)
{
    ADOQueryAux->SQL().SetText(ConstruirSQL(Modo, Valores, Tamano));
    ADOQueryAux->Open();
    ClonarDesdeConsulta(ADOQueryAux);
    ADOQueryAux->Close();
}

// ---------------------------------------------------------------- ends of the table

bool TKVOTable::Bof()
{
    if (NumRegistrosBloque == kCien) {
        fBOF = TDataSet::Bof();
        return fBOF;
    }
    // The dataset only knows the start of the block; fBOF remembers whether that is the start of
    // the table too. With rows 101 to 150 loaded, row 101 is a block start, but fBOF is false and
    // so is the answer. Away from the block's start the flag is cleared.
    if (TDataSet::Bof())
        return fBOF;
    fBOF = false;
    return false;
}

bool TKVOTable::Eof()
{
    if (NumRegistrosBloque == kCien) {
        fEOF = TDataSet::Eof();
        return fEOF;
    }
    // Mirrors Bof: at the end of the block fEOF decides, anywhere else the flag is cleared.
    if (TDataSet::Eof())
        return fEOF;
    fEOF = false;
    return false;
}

// One row is enough to know, so a "prior" block of size 1 is asked for and only its emptiness is
// read. It runs in the helper query, leaving the table's rows and cursor alone.
bool TKVOTable::SinRegistrosAnteriores()
{
    TTamanoGuardado tamano(NumRegistrosBloque);
    ADOQueryAux->SQL().SetText(ConstruirSQL(QStringLiteral("prior"), QStringList(), QStringLiteral("1")));
    ADOQueryAux->Open();
    const bool vacio = ADOQueryAux->IsEmpty();
    ADOQueryAux->Close();
    return vacio;
}

bool TKVOTable::SinRegistrosPosteriores()
{
    TTamanoGuardado tamano(NumRegistrosBloque);
    ADOQueryAux->SQL().SetText(ConstruirSQL(QStringLiteral("next"), QStringList(), QStringLiteral("1")));
    ADOQueryAux->Open();
    const bool vacio = ADOQueryAux->IsEmpty();
    ADOQueryAux->Close();
    return vacio;
}

namespace {

// The key values as Locate takes them: one value, or an array.
Variant ValoresLocate(const TArrayVariant& Valores)
{
    if (Valores.size() == 1)
        return Valores.front();
    return Variant(std::vector<Variant>(Valores));
}

} // namespace

// Answers whether the current key is among the rows that "first" brings, searching in the helper
// query so that the table's cursor stays put.
bool TKVOTable::EsPrimerRegistro()
{
    TTamanoGuardado tamano(NumRegistrosBloque);
    const TArrayVariant clave = ObtenerValoresClave();
    ADOQueryAux->SQL().SetText(ConstruirSQL(QStringLiteral("first")));
    ADOQueryAux->Open();
    const bool hallado = ADOQueryAux->Locate(NombresCamposIndice.Lines().join(u';'), ValoresLocate(clave));
    ADOQueryAux->Close();
    return hallado;
}

bool TKVOTable::EsUltimoRegistro()
{
    TTamanoGuardado tamano(NumRegistrosBloque);
    const TArrayVariant clave = ObtenerValoresClave();
    ADOQueryAux->SQL().SetText(ConstruirSQL(QStringLiteral("last")));
    ADOQueryAux->Open();
    const bool hallado = ADOQueryAux->Locate(NombresCamposIndice.Lines().join(u';'), ValoresLocate(clave));
    ADOQueryAux->Close();
    return hallado;
}

// ---------------------------------------------------------------- navigation

void TKVOTable::RecargarPrimerBloque()
{
    GuardarPropiedadesCampos();
    SQL().SetText(ConstruirSQL(QStringLiteral("first")));
    Open();
    // A first block begins where the table begins. The cursor is on its first row, so
    // TDataSet::Eof() holds here only when no row came.
    fBOF = true;
    fEOF = TDataSet::Eof();
}

void TKVOTable::First()
{
    // A pending edit is posted before the move, because loading a block replaces the rows it
    // belongs to.
    if (State() == dsEdit)
        Post();
    if (Bof())
        return;
    const TKVOGridTabla* grid = ObtenerGrid();
    TControlesInactivos controles(this, grid && grid->GridVisible());
    if (NumRegistrosBloque == kCien) {
        TDataSet::First();
        fBOF = true;
        fEOF = TDataSet::Eof();
    } else {
        RecargarPrimerBloque();
    }
}

void TKVOTable::Last()
{
    if (State() == dsEdit)
        Post();
    if (Eof())
        return;
    const TKVOGridTabla* grid = ObtenerGrid();
    TControlesInactivos controles(this, grid && grid->GridVisible());
    if (NumRegistrosBloque == kCien) {
        TDataSet::Last();
    } else {
        // The source stays detached while the rows are swapped. This inner scope attaches it again
        // before controles enables the controls.
        TFuenteSeparada fuente(MyDataSource, this);
        CargarBloque(QStringLiteral("last"));
        TDataSet::Last();
    }
    fBOF = TDataSet::Bof();
    fEOF = true;
}

void TKVOTable::Next()
{
    if (State() == dsEdit)
        Post();
    TDataSet::Next();
    // The end of the block may not be the end of the table; CargarBloqueSiguiente tells them apart
    // and loads more rows if there are any.
    if (TDataSet::Eof())
        CargarBloqueSiguiente();
}

void TKVOTable::Prior()
{
    if (State() == dsEdit)
        Post();
    TDataSet::Prior();
    if (TDataSet::Bof())
        CargarBloqueAnterior();
}

void TKVOTable::CargarBloqueSiguiente()
{
    if (Eof())
        return;
    // Reached with fEOF still false. The probe settles it: no later row means the end of the
    // table, and the block stays loaded.
    if (TDataSet::Eof() && SinRegistrosPosteriores()) {
        fEOF = true;
        return;
    }
    fEOF = false;
    const TKVOGridTabla* grid = ObtenerGrid();
    const bool mostrando = grid && grid->GridVisible();
    // A showing grid steps back a screen less one row before the load and forward as much after
    // it: with 20 visible rows, 19 each way.
    const int filas = mostrando ? grid->FilasVisibles() - 1 : 0;
    TControlesInactivos controles(this, mostrando);
    if (mostrando)
        TDataSet::MoveBy(-filas);
    CargarBloque(QStringLiteral("next"));
    // fBOF may still be true from the block just left, and Bof() would repeat it at the start of
    // the new one. Only then is the probe worth its query.
    if (Bof())
        fBOF = SinRegistrosAnteriores();
    if (mostrando)
        TDataSet::MoveBy(filas);
}

void TKVOTable::CargarBloqueAnterior()
{
    if (Bof())
        return;
    if (TDataSet::Bof() && SinRegistrosAnteriores()) {
        fBOF = true;
        return;
    }
    fBOF = false;
    const TKVOGridTabla* grid = ObtenerGrid();
    const bool mostrando = grid && grid->GridVisible();
    const int filas = mostrando ? grid->FilasVisibles() - 1 : 0;
    TControlesInactivos controles(this, mostrando);
    if (mostrando)
        TDataSet::MoveBy(filas);
    CargarBloque(QStringLiteral("prior"));
    // Going backwards, the new block is entered from its last row, the one nearest to the rows
    // just left.
    TDataSet::Last();
    if (Eof())
        fEOF = SinRegistrosPosteriores();
    if (mostrando)
        TDataSet::MoveBy(-filas);
}

// ---------------------------------------------------------------- refresh

TKVOTable::TPosicionesDetalle TKVOTable::GuardarPosicionDetalles()
{
    // Collects the open tables of the same owner that hang from this table's data source, each
    // with its key as text. Without an owner or a source the list is empty.
    TPosicionesDetalle detalles;
    const TComponent* propietario = Owner();
    if (!propietario || !MyDataSource)
        return detalles;
    for (int i = 0; i < propietario->ComponentCount(); ++i) {
        auto* detalle = ComponentCast<TKVOTable>(propietario->Components(i));
        if (detalle && detalle->TDataSet::Active() && detalle->MasterSource() == MyDataSource)
            detalles.emplace_back(detalle, ValoresClaveTexto(detalle));
    }
    return detalles;
}

void TKVOTable::RestaurarPosicionDetalles(const TPosicionesDetalle& Detalles)
{
    for (const auto& [detalle, clave] : Detalles) {
        // Each detail has its own try, so one that cannot find its row does not keep the rest from
        // being placed.
        try {
            if (detalle && detalle->TDataSet::Active())
                detalle->GotoBookmark(BytesUtf16(clave));
        } catch (const std::exception&) {
        }
    }
}

void TKVOTable::Refresh()
{
    if (Eliminando || !Abierta())
        return;
    try {
        const TKVOGridTabla* grid = ObtenerGrid();
        TControlesInactivos controles(this, grid && grid->GridVisible());
        // The key must be read before Requery, which loses the current row.
        const TArrayVariant clave = ObtenerValoresClave();
        TPosicionesDetalle detalles;
        QPointer<TDataSource> fuente = MyDataSource;
        {
            // The end of this scope attaches the source again, also after an exception. Details
            // are placed only afterwards, once they have their master back.
            std::unique_ptr<TFuenteSeparada> separada;
            if (fuente) {
                detalles = GuardarPosicionDetalles();
                separada = std::make_unique<TFuenteSeparada>(fuente, this);
            }
            Requery();
            // With one row or none there is nowhere else to go. If the search fails, the refresh
            // still stands and only the position is lost.
            if (RecordCount() > 1) {
                try {
                    FindKey(clave);
                } catch (const std::exception&) {
                }
            }
        }
        if (fuente)
            RestaurarPosicionDetalles(detalles);
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- bookmarks

QString TKVOTable::BookMark() { return QStringLiteral("TKVOTable") + ValoresClaveTexto(this); }

TBookmark TKVOTable::GetBookmark() { return BytesUtf16(ValoresClaveTexto(this)); }

// Reverses GetBookmark: bytes to text, then one key value per line, so "12" and "A" on two lines
// search for the key (12, A).
void TKVOTable::GotoBookmark(const TBookmark& Bookmark)
{
    QString texto(Bookmark.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        texto[i] = QChar(qFromLittleEndian<quint16>(Bookmark.constData() + 2 * i));
    TStringList lineas;
    lineas.SetText(texto);
    TArrayVariant valores;
    for (const QString& linea : lineas)
        valores.emplace_back(linea);
    FindKey(valores);
}

void TKVOTable::SetBookMark(const QString& value)
{
    if (!Abierta())
        return;
    // The 9 characters are the prefix BookMark() puts before the key lines; it is cut off before
    // the search.
    if (value.left(9) == QLatin1String("TKVOTable")) {
        TStringList lineas;
        lineas.SetText(value.mid(9));
        GotoBookmark(BytesUtf16(lineas.Text()));
        return;
    }
    // Without the prefix the text is taken as a bookmark of the dataset itself, hence the
    // qualified call that passes over the key search above. A failure brings one Requery and one
    // more try; a second failure is ignored.
    const TBookmark marca = BytesUtf16(value);
    try {
        TDataSet::GotoBookmark(marca);
    } catch (const std::exception&) {
        try {
            Requery();
            TDataSet::GotoBookmark(marca);
        } catch (const std::exception&) {
        }
    }
}
