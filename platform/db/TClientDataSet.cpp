/*
 * Keeps a client-side copy of another dataset's rows, sorts it by indexes defined at run time and
 * logs posted changes until they are sent back. Opening copies the provider's rows, remembers the
 * source's resolver and installs the log as the copy's own resolver, so the base class's Post and
 * Delete feed the log without knowing it. ApplyUpdates then replays the log against the remembered
 * resolver. Changing the current index sorts the rows in place, and going back to no index sorts
 * them by row id.
 */
#include "platform/db/TClientDataSet.h"

#include <QCollator>

namespace {

// Nulls first; numbers and dates by value, texts as text.
int CompararValores(const Variant& a, const Variant& b, bool SinMayusculas)
{
    if (a.IsNull() || b.IsNull())
        return int(b.IsNull()) - int(a.IsNull()) == 0 ? 0 : (a.IsNull() ? -1 : 1);
    const TVarType ta = a.VarType();
    const TVarType tb = b.VarType();
    // A pair of mixed kinds, such as a number and a text, falls through to the text comparison,
    // where "10" sorts before "9".
    if ((a.IsNumeric() && b.IsNumeric()) || (ta == TVarType::DateTime && tb == TVarType::DateTime)) {
        const double x = ta == TVarType::DateTime ? a.AsDateTime() : a.AsFloat();
        const double y = tb == TVarType::DateTime ? b.AsDateTime() : b.AsFloat();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.AsString(), b.AsString(), SinMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

} // namespace

// The log of the changes posted on the client's rows, in order.
class TClientDataSet::TCambios : public TRecordsetResolver {
public:
    enum Tipo { Alta, Modificacion, Baja };
    struct Cambio {
        Tipo tipo;
        std::vector<Variant> anteriores;
        std::vector<Variant> nuevos;
    };
    std::vector<Cambio> cambios;

    // The values are copied into the log, because the caller moves its vector into the recordset
    // right after this call.
    void InsertRow(const TRecordset&, std::vector<Variant>& values) override { cambios.push_back({Alta, {}, values}); }
    void UpdateRow(const TRecordset&, const std::vector<Variant>& oldValues, std::vector<Variant>& newValues) override
    {
        cambios.push_back({Modificacion, oldValues, newValues});
    }
    void DeleteRow(const TRecordset&, const std::vector<Variant>& values) override
    {
        cambios.push_back({Baja, values, {}});
    }
};

std::shared_ptr<TRecordset> TDataSetProvider::Data() const
{
    if (!m_dataSet || !m_dataSet->Active() || !m_dataSet->Recordset())
        DatabaseError(DBText::DataSetClosed);
    const TRecordset& origen = *m_dataSet->Recordset();
    auto copia = std::make_shared<TRecordset>(origen.Columns());
    std::vector<std::vector<Variant>> filas;
    filas.reserve(origen.Rows().size());
    for (const TRowPtr& fila : origen.Rows())
        filas.push_back(fila->Values);
    copia->AppendRows(std::move(filas));
    return copia;
}

TClientDataSet::~TClientDataSet()
{
    // Closed here because, by the time the base destructor runs, virtual calls no longer reach
    // this class's InternalClose.
    Close();
}

void TClientDataSet::InternalOpen()
{
    if (!Recordset()) {
        if (!m_provider)
            DatabaseError(QStringLiteral("Missing data provider or data packet"));
        // Data() raises when the provider has no open dataset, so it must run before the next
        // line, which follows those pointers unchecked.
        std::shared_ptr<TRecordset> filas = m_provider->Data();
        m_destino = m_provider->DataSet()->Recordset()->Resolver();
        m_cambios = std::make_shared<TCambios>();
        filas->SetResolver(m_cambios);
        SetRecordset(filas);
    }
    // Sorting comes before the base builds its view, so the first row in index order becomes the
    // current one. Fields are bound after this, so Ordenar has to work with column numbers.
    Ordenar();
    TDataSet::InternalOpen();
}

void TClientDataSet::InternalClose()
{
    TDataSet::InternalClose();
    // The state is already inactive here, so SetRecordset just drops the rows instead of closing
    // again; the next opening asks the provider anew.
    SetRecordset(nullptr);
    m_cambios.reset();
    m_destino.reset();
}

int TClientDataSet::ChangeCount() const { return m_cambios ? int(m_cambios->cambios.size()) : 0; }

void TClientDataSet::CancelUpdates()
{
    if (m_cambios)
        m_cambios->cambios.clear();
}

void TClientDataSet::ApplyUpdates()
{
    if (!Active() || !m_cambios || m_cambios->cambios.empty())
        return;
    if (State() != dsBrowse)
        Post();
    if (!m_destino)
        DatabaseError(QStringLiteral("Cannot update, the data came from a read-only dataset"));
    auto& cambios = m_cambios->cambios;
    const TRecordset& filas = *Recordset();
    size_t hechos = 0;
    try {
        for (; hechos < cambios.size(); ++hechos) {
            TCambios::Cambio& c = cambios[hechos];
            switch (c.tipo) {
            case TCambios::Alta:
                m_destino->InsertRow(filas, c.nuevos);
                break;
            case TCambios::Modificacion:
                m_destino->UpdateRow(filas, c.anteriores, c.nuevos);
                break;
            case TCambios::Baja:
                m_destino->DeleteRow(filas, c.anteriores);
                break;
            }
        }
    } catch (...) {
        // hechos counts the changes already accepted: if the third of five is refused it is 2, so
        // the first two leave the log and a retry starts at the refused one.
        cambios.erase(cambios.begin(), cambios.begin() + std::ptrdiff_t(hechos));
        throw;
    }
    cambios.clear();
}

void TClientDataSet::AddIndex(const QString& Name, const QString& Fields, int Options)
{
    DeleteIndex(Name);
    m_indexes.push_back({Name, Fields, Options});
}

void TClientDataSet::DeleteIndex(const QString& Name)
{
    std::erase_if(m_indexes, [&](const TIndexDef& d) { return d.Name.compare(Name, Qt::CaseInsensitive) == 0; });
    if (m_indexName.compare(Name, Qt::CaseInsensitive) == 0)
        SetIndexName(QString());
}

void TClientDataSet::SetIndexName(const QString& Name)
{
    if (!Name.isEmpty() && std::none_of(m_indexes.begin(), m_indexes.end(), [&](const TIndexDef& d) {
            return d.Name.compare(Name, Qt::CaseInsensitive) == 0;
        }))
        DatabaseError(QStringLiteral("Index '%1' not found").arg(Name));
    const QString anterior = m_indexName;
    m_indexName = Name;
    try {
        if (Active())
            Ordenar();
    } catch (...) {
        // Ordenar resolves the columns before it sorts, so a missing field leaves the row order
        // untouched and just the name has to be put back.
        m_indexName = anterior;
        throw;
    }
}

QString TClientDataSet::IndexFieldNames() const
{
    for (const TIndexDef& d : m_indexes)
        if (d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            return d.Fields;
    return {};
}

void TClientDataSet::Ordenar()
{
    const std::shared_ptr<TRecordset>& filas = Recordset();
    if (!filas)
        return;
    const TIndexDef* indice = nullptr;
    for (const TIndexDef& d : m_indexes)
        if (!m_indexName.isEmpty() && d.Name.compare(m_indexName, Qt::CaseInsensitive) == 0)
            indice = &d;
    if (!indice) {
        // Rows keep their ids in the order they came in.
        filas->SortRows([](const TRecordRow& a, const TRecordRow& b) { return a.Id < b.Id; });
        return;
    }
    std::vector<int> columnas;
    for (const QString& campo : indice->Fields.split(u';', Qt::SkipEmptyParts)) {
        const int c = filas->FindColumn(campo.trimmed());
        if (c < 0)
            DatabaseError(DBText::FieldNotFound(campo.trimmed()));
        columnas.push_back(c);
    }
    const bool descendente = indice->Options & ixDescending;
    const bool sinMayusculas = indice->Options & ixCaseInsensitive;
    filas->SortRows([&](const TRecordRow& a, const TRecordRow& b) {
        for (int c : columnas) {
            const int r = CompararValores(a.Values[size_t(c)], b.Values[size_t(c)], sinMayusculas);
            // The first column that differs decides; with "A;B", B counts only when A is equal.
            // Descending flips the whole comparison, so nulls come last, and full ties return
            // false, as a strict ordering must.
            if (r != 0)
                return descendente ? r > 0 : r < 0;
        }
        return false;
    });
}
