#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/rtl/TStringList.h"

QString TModuloDatos::GetMsgIdioma(const QString& ClaveTexto, const QString& Valores, const QString& Idioma)
{
    QString resultado = ClaveTexto;
    // Component names of reports and labels are never translated.
    if (ClaveTexto.isEmpty() || ClaveTexto.startsWith(QLatin1String("QR")) || ClaveTexto.startsWith(QLatin1String("LB")))
        return resultado;
    // The TXIDIOMA lookup is not built yet: with a language active only the
    // translations already in the cache are found; any other text stands for
    // itself, as a text without translation does.
    const QString idioma = Idioma.isEmpty() ? IdiomaAplicacion : Idioma;
    if (!idioma.isEmpty()) {
        const QString clave = QString(ClaveTexto).remove(QLatin1Char('&')).trimmed();
        const int linea = clave.size() < 2 ? -1 : CacheTraducciones.IndexOfName(clave);
        if (linea >= 0)
            resultado = CacheTraducciones.ValueFromIndex(linea);
    }
    if (Valores.isEmpty())
        return resultado;
    TStringList valores;
    valores.SetText(Valores);
    for (int i = 0; i < valores.Count(); ++i)
        if (!valores.Names(i).isEmpty())
            resultado.replace(QLatin1Char('$') + valores.Names(i), valores.ValueFromIndex(i));
    return resultado;
}
