#pragma once
// The record search of the record tools, as the lower units reach it. The
// tools install their search form at start (RegistrarBusquedaDatos); the
// frame and the data module only know this entry.
#include "platform/rtl/Variant.h"

#include <QString>

// Shows the search over NombreTabla with index Indice (0: the primary key).
// Valores: Null when cancelled, else an array of the chosen record's key
// values in index order. True when a record was chosen.
using TBuscarDatosProc = bool (*)(const QString& NombreTabla, int Indice, const QString& Opciones,
                                  Variant& Valores);
inline TBuscarDatosProc OnBuscarDatos = nullptr;

// Calls the installed search. Without one the user is told the search is
// not available and Valores is Null.
bool BuscarDatos(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores);
