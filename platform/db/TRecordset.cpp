#include "platform/db/TRecordset.h"

#include <algorithm>

TRecordset::TRecordset(std::vector<TColumnDef> columns) : m_columns(std::move(columns)) {}

int TRecordset::FindColumn(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

void TRecordset::AddColumn(TColumnDef column)
{
    if (!m_rows.empty())
        DatabaseError(DBText::DataSetOpen);
    m_columns.push_back(std::move(column));
}

void TRecordset::Normalize(std::vector<Variant>& values) const
{
    if (values.size() != m_columns.size())
        values.resize(m_columns.size(), Variant::Null());
    for (Variant& v : values)
        if (v.IsEmpty())
            v = Variant::Null();
}

TRowPtr TRecordset::AppendRow(std::vector<Variant> values)
{
    return InsertRow(RowCount(), std::move(values));
}

void TRecordset::AppendRows(std::vector<std::vector<Variant>> rows)
{
    if (rows.empty())
        return;
    // one allocation for the rows of a load; each row keeps the block alive
    auto block = std::make_shared<std::vector<TRecordRow>>(rows.size());
    m_rows.reserve(m_rows.size() + rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        TRecordRow& row = (*block)[i];
        row.Id = m_nextId++;
        Normalize(rows[i]);
        row.Values = std::move(rows[i]);
        m_rows.emplace_back(block, &row);
    }
    ++m_version;
}

TRowPtr TRecordset::InsertRow(int index, std::vector<Variant> values)
{
    auto row = std::make_shared<TRecordRow>();
    row->Id = m_nextId++;
    Normalize(values);
    row->Values = std::move(values);
    index = std::clamp(index, 0, RowCount());
    m_rows.insert(m_rows.begin() + index, row);
    ++m_version;
    return row;
}

void TRecordset::SetRowValues(const TRowPtr& row, std::vector<Variant> values)
{
    Normalize(values);
    row->Values = std::move(values);
    ++m_version;
}

void TRecordset::RemoveRow(const TRowPtr& row)
{
    auto it = std::find(m_rows.begin(), m_rows.end(), row);
    if (it != m_rows.end()) {
        m_rows.erase(it);
        ++m_version;
    }
}

int TRecordset::IndexOf(const TRecordRow* row) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return static_cast<int>(i);
    return -1;
}

TRowPtr TRecordset::FindRow(qint64 id) const
{
    for (const TRowPtr& r : m_rows)
        if (r->Id == id)
            return r;
    return nullptr;
}

void TRecordset::SortRows(const std::function<bool(const TRecordRow&, const TRecordRow&)>& Less)
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const TRowPtr& a, const TRowPtr& b) { return Less(*a, *b); });
    ++m_version;
}
