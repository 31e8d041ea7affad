#pragma once
// Small pieces the data module's own files share; not for other folders.
#include "genew/common/RutinasMensajes.h"
#include "genew/kvo/KVOTable.h"

#include <QString>

namespace moduloDatos {

// The user's "SI" to a question.
inline bool Confirmado(const QString& Texto, const QString& PorDefecto = QStringLiteral("NO"))
{
    QString respuesta;
    ::MensajeConfirmacion(Texto, PorDefecto, respuesta);
    return respuesta == QLatin1String("SI");
}

// TKVOTable keeps its own navigation, posting and deletion (not virtual):
// a dataset that is one must be called as one.
template <typename Accion>
decltype(auto) ComoTabla(TDataSet* DataSet, Accion&& accion)
{
    if (auto* tabla = qobject_cast<TKVOTable*>(DataSet))
        return accion(tabla);
    return accion(DataSet);
}

} // namespace moduloDatos
