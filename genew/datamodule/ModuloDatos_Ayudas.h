#pragma once
// Small pieces the data module's own files share; not for other folders.
#include "genew/common/RutinasMensajes.h"
#include "genew/kvo/KVOTable.h"
#include "platform/ui/TScreen.h"

#include <QString>

namespace moduloDatos {

// The hourglass while a long process runs, back to the default at its end
// whatever way it ends.
class CursorEspera {
public:
    CursorEspera() { Screen()->SetCursor(crHourGlass); }
    ~CursorEspera() { Screen()->SetCursor(crDefault); }
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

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
