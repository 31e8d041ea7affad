#pragma once
// The record search routines behind the program's search entries: they fill
// ParamBuscar, show the installation's search form and hand back the chosen
// record's key values, or make it the current record of an open table.
#include "genew/common/RutinasBusqueda.h"
#include "platform/rtl/Variant.h"

#include <QString>

class TKVOTable;

// The parameters of the running search. Filtro and CamposVisibles are set
// just before a search and cleared right after it.
struct TParamBuscar {
    QString NombreTabla;
    QString IndiceMaestro;
    int IndiceBusqueda = 0;
    // Start value: the position text, or "PorDefecto=" and a start value.
    QString PosicionActual;
    QString Filtro;
    QString CamposVisibles;
};
inline TParamBuscar ParamBuscar;

// The routines installed behind the entries of RutinasBusqueda.h: each
// shows the classic or the general form, as BusquedaClasicaActivada says.
bool BuscarRegistroTablaInstalada(TKVOTable* Tabla, int Indice, const QString& Opciones, Variant& Valores);
bool BuscarDatosInstalada(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores);
bool BuscarDatosFiltradosInstalada(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                                   const QString& PorDefecto, const QString& Opciones, Variant& Valores);
// Installs them as the program's record search.
void RegistrarBusquedaDatos();
