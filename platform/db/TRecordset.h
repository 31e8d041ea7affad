#pragma once
// The client recordset a dataset presents: typed columns and rows of
// values held in memory. Datasets share one by shared pointer; a clone is a
// second dataset on the same recordset (same rows, its own cursor). A
// query fills it from a result and sets a resolver that writes posted
// rows back to their source.
#include "platform/db/DB.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct TColumnDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;      // characters of a text, bytes of a fixed binary
    int Precision = 0; // digits of a decimal
    int Scale = 0;     // decimals of a decimal
    QString OriginTable;  // base table and column the value comes from,
    QString OriginColumn; // empty for expressions
    bool Required = false; // NOT NULL
    bool ReadOnly = false; // computed or identity columns
};

struct TRecordRow {
    qint64 Id = 0; // stable while the rows are held: bookmarks name it
    std::vector<Variant> Values;
};
using TRowPtr = std::shared_ptr<TRecordRow>;

class TRecordset;

// Writes posted rows back to where they came from; raises to refuse, and
// then the recordset is left unchanged.
class TRecordsetResolver {
public:
    virtual ~TRecordsetResolver() = default;
    // values may be completed (identity columns) before the row is kept.
    virtual void InsertRow(const TRecordset& recordset, std::vector<Variant>& values) = 0;
    virtual void UpdateRow(const TRecordset& recordset, const std::vector<Variant>& oldValues,
                           std::vector<Variant>& newValues) = 0;
    virtual void DeleteRow(const TRecordset& recordset, const std::vector<Variant>& values) = 0;
};

class TRecordset {
public:
    TRecordset() = default;
    explicit TRecordset(std::vector<TColumnDef> columns);

    const std::vector<TColumnDef>& Columns() const { return m_columns; }
    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    const TColumnDef& Column(int index) const { return m_columns.at(static_cast<size_t>(index)); }
    // Ignoring case; -1 when absent.
    int FindColumn(const QString& name) const;
    void AddColumn(TColumnDef column); // only while there are no rows

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<TRowPtr>& Rows() const { return m_rows; }
    // Filling: one value per column, missing ones Null. Rows loaded in the
    // same order get the same ids, so a bookmark outlives a reload.
    TRowPtr AppendRow(std::vector<Variant> values);
    // Many rows at once, as AppendRow one after another.
    void AppendRows(std::vector<std::vector<Variant>> rows);
    TRowPtr InsertRow(int index, std::vector<Variant> values);
    void SetRowValues(const TRowPtr& row, std::vector<Variant> values);
    void RemoveRow(const TRowPtr& row);
    int IndexOf(const TRecordRow* row) const;
    TRowPtr FindRow(qint64 id) const;
    // Puts the rows in the order of Less (stable); datasets on them follow.
    void SortRows(const std::function<bool(const TRecordRow&, const TRecordRow&)>& Less);

    // Changes on every edit: datasets sharing the rows resynchronise.
    quint64 Version() const { return m_version; }

    // Read-only lock: datasets on it cannot modify rows.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value) { m_readOnly = value; }
    const std::shared_ptr<TRecordsetResolver>& Resolver() const { return m_resolver; }
    void SetResolver(std::shared_ptr<TRecordsetResolver> resolver) { m_resolver = std::move(resolver); }

private:
    void Normalize(std::vector<Variant>& values) const;

    std::vector<TColumnDef> m_columns;
    std::vector<TRowPtr> m_rows;
    qint64 m_nextId = 1;
    quint64 m_version = 0;
    bool m_readOnly = false;
    std::shared_ptr<TRecordsetResolver> m_resolver;
};
