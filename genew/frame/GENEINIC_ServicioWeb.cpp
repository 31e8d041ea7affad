// The maker's web service. Nothing answers it here: callers get an empty
// text and carry on as if the service had nothing to say.
#include "genew/frame/GENEINIC.h"

QString TfGENEINIC::ObtenerRespuestaWebKVO(const QString& /*Peticion*/)
{
    return QString();
}
