/*
 * Forwards each record search to the function pointer installed for it, and reports an error while
 * that pointer is null. Valores is set to Null before anything else, so no old key survives a
 * failed or cancelled search. Success needs both a true result from the hook and a Valores that is
 * no longer Null.
 */
#include "genew/common/RutinasBusqueda.h"

#include "genew/common/RutinasMensajes.h"

namespace {

bool SinBusqueda()
{
    MensajeError(QStringLiteral("¡La búsqueda de registros no está disponible en este programa!"));
    return false;
}

} // namespace

bool BuscarDatos(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores)
{
    Valores = Variant::Null();
    if (!OnBuscarDatos)
        return SinBusqueda();
    return OnBuscarDatos(NombreTabla, Indice, Opciones, Valores) && !Valores.IsNull();
}

bool BuscarDatosPorDefecto(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                           const QString& PorDefecto, const QString& Opciones, Variant& Valores)
{
    Valores = Variant::Null();
    if (!OnBuscarDatosFiltrados)
        return SinBusqueda();
    return OnBuscarDatosFiltrados(NombreTabla, Indice, FiltroRestrictivo, PorDefecto, Opciones, Valores) &&
        !Valores.IsNull();
}

bool BuscarDatosFiltrados(const QString& NombreTabla, int Indice, const QString& FiltroRestrictivo,
                          const QString& Opciones, Variant& Valores)
{
    // Runs through the same hook as BuscarDatosPorDefecto; the empty text means no starting value.
    return BuscarDatosPorDefecto(NombreTabla, Indice, FiltroRestrictivo, QString(), Opciones, Valores);
}

bool BuscarRegistroTabla(TKVOTable* Tabla, int Indice, const QString& Opciones, Variant& Valores)
{
    Valores = Variant::Null();
    if (!OnBuscarRegistroTabla)
        return SinBusqueda();
    return OnBuscarRegistroTabla(Tabla, Indice, Opciones, Valores) && !Valores.IsNull();
}
