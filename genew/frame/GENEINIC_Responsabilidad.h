#pragma once
// The record the responsibility form (TfGENERESP, with the record tools)
// works on. The frame sets them before creating the form by class name;
// they keep their values for the rest of the run.
#include <QString>

// The record's table, as its component names it.
inline QString NombreTablaResponsabilidad;
// The record's key: the values of the table's index fields joined by "|".
inline QString ClaveTablaResponsabilidad;
