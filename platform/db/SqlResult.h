#pragma once
// What a statement gives back: columns with the server's type names and
// origins, rows of Variants, rows affected and the last identity value.
#include "platform/rtl/Variant.h"

#include <QString>
#include <cstdint>
#include <vector>

struct SqlColumn {
    QString Name;         // empty for an expression without alias, as the server does
    QString TypeName;     // "int", "smallint", "varchar", "text", "decimal", "datetime", "image" ...
    int Size = 0;         // characters for text types, bytes otherwise
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    bool Identity = false;
    bool Key = false;     // part of the table's primary key
    QString OriginCatalog; // catalog of the origin table
    QString OriginTable;   // table the column is read from; empty for expressions
    QString OriginColumn;
};

using SqlRow = std::vector<Variant>;

struct SqlResult {
    std::vector<SqlColumn> Columns;
    std::vector<SqlRow> Rows;
    int64_t RowsAffected = -1; // of the last statement that changed rows; -1 when none did
    int64_t LastIdentity = 0;  // SCOPE_IDENTITY() after the batch; 0 when none

    bool HasRowset() const { return !Columns.empty(); }
    // -1 when absent; names compared without case
    int ColumnIndex(const QString& name) const
    {
        for (size_t i = 0; i < Columns.size(); ++i)
            if (Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
};

enum class SqlIsolation { ReadUncommitted, ReadCommitted, RepeatableRead, Serializable, Snapshot };

// One parameter of a statement: positional ("?") when Name is empty,
// otherwise ":Name" or "@Name" (given with or without the prefix).
struct SqlParam {
    QString Name;
    Variant Value;
};
