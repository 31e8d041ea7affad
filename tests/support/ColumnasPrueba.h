#pragma once
// A recordset column of a name and a type, for datasets built in memory.
#include "platform/db/TRecordset.h"

inline TColumnDef Columna(const QString& nombre, TFieldType tipo)
{
    TColumnDef c;
    c.Name = nombre;
    c.DataType = tipo;
    return c;
}
