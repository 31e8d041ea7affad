#pragma once
// The record search of the record tools, as the lower units reach it. The
// tools install their search at start (RegistrarBusquedaDatos); the frame
// and the data module only know these entries.
#include "platform/rtl/Variant.h"

#include <QString>

class TKVOTable;

// Shows the search over NombreTabla with index Indice (0: the primary key).
// Valores: Null when cancelled, else an array of the chosen record's key
// values in index order. True when a record was chosen.
using TBuscarDatosProc = bool (*)(const QString& NombreTabla, int Indice, const QString& Opciones,
                                  Variant& Valores);
inline TBuscarDatosProc OnBuscarDatos = nullptr;

// The same limited by a restrictive condition the program built
// (FiltroRestrictivo, may be empty) and starting at PorDefecto (may be empty).
using TBuscarDatosFiltradosProc = bool (*)(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                                           const QString& PorDefecto, const QString& Opciones, Variant& Valores);
inline TBuscarDatosFiltradosProc OnBuscarDatosFiltrados = nullptr;

// The search over the table of an open table component; a choice becomes its
// current record.
using TBuscarRegistroTablaProc = bool (*)(TKVOTable* Tabla, int Indice, const QString& Opciones, Variant& Valores);
inline TBuscarRegistroTablaProc OnBuscarRegistroTabla = nullptr;

// Call the installed search. Without one the user is told the search is not
// available and Valores is Null.
bool BuscarDatos(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores);
bool BuscarDatosPorDefecto(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                           const QString& PorDefecto, const QString& Opciones, Variant& Valores);
bool BuscarDatosFiltrados(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                          const QString& Opciones, Variant& Valores);
bool BuscarRegistroTabla(TKVOTable* Tabla, int Indice, const QString& Opciones, Variant& Valores);
