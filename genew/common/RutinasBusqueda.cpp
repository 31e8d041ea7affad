#include "genew/common/RutinasBusqueda.h"

#include "genew/common/RutinasMensajes.h"

bool BuscarDatos(const QString& NombreTabla, int Indice, const QString& Opciones, Variant& Valores)
{
    Valores = Variant::Null();
    if (!OnBuscarDatos) {
        MensajeError(QStringLiteral("¡La búsqueda de registros no está disponible en este programa!"));
        return false;
    }
    return OnBuscarDatos(NombreTabla, Indice, Opciones, Valores) && !Valores.IsNull();
}
