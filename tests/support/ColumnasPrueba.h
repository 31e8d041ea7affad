#pragma once
// A recordset column of a name, a type and a size, for datasets built in memory.
#include "platform/db/TRecordset.h"

inline TColumnDef Col(const QString& name, TFieldType type, int size = 0)
{
    TColumnDef c;
    c.Name = name;
    c.DataType = type;
    c.Size = size;
    return c;
}
