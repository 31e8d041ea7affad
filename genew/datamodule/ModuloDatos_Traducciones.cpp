#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/rtl/TStringList.h"

#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int MaximoLineasCache = 10000;
constexpr int LineasCacheDescartadas = 1001;

// Set while a lookup query runs: a message that query gives (its failure)
// is shown untranslated instead of asking the table again without end.
bool ConsultaEnCurso = false;

bool BaseGeneralConectada()
{
    if (!fGENEINIC || ConsultaEnCurso)
        return false;
    const auto* db = ComponentCast<TKVODatabase>(fGENEINIC->FindComponent(QStringLiteral("DatabaseGeneral")));
    return db && db->Connected();
}

// " COLLATE <name>" with its first "_AS" made "_AI", so the keys compare
// ignoring accents; nothing when there is no collation, or when what was
// read is no collation name (an error text must not end up in the SQL).
QString ClausulaCollate()
{
    const QString nombre = IntercalacionBaseDatosGeneral.trimmed();
    if (nombre.isEmpty())
        return QString();
    for (const QChar c : nombre)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127)
            return QString();
    QString ai = nombre;
    const qsizetype as = ai.indexOf(QLatin1String("_AS"));
    if (as >= 0)
        ai.replace(as, 3, QStringLiteral("_AI"));
    return QStringLiteral(" COLLATE ") + ai;
}

// The first row of a lookup on the general database; empty for none and
// for a failed query (already told by the SQL service).
QString ConsultarTXIDIOMA(const QString& Sentencia)
{
    if (!BaseGeneralConectada())
        return QString();
    ConsultaEnCurso = true;
    QString respuesta;
    try {
        respuesta = TModuloDatos::EjecutarSentenciaSQL(Sentencia, QStringLiteral("DatabaseGeneral"),
                                                       QStringLiteral("XML"));
    } catch (...) {
        respuesta.clear();
    }
    ConsultaEnCurso = false;
    // One row at most: a line break in it belongs to the text.
    return respuesta.startsWith(QLatin1String("Error.")) ? QString() : respuesta;
}

void RecortarCache()
{
    if (CacheTraducciones.Count() <= MaximoLineasCache)
        return;
    CacheTraducciones.BeginUpdate();
    for (int i = 0; i < LineasCacheDescartadas && CacheTraducciones.Count() > 0; ++i)
        CacheTraducciones.Delete(0);
    CacheTraducciones.EndUpdate();
}

// A text some cached line has as its translation.
bool EsTraduccionEnCache(const QString& Texto)
{
    const QString final = u'=' + Texto;
    for (int i = 0; i < CacheTraducciones.Count(); ++i)
        if (CacheTraducciones.Strings(i).endsWith(final))
            return true;
    return false;
}

// The words of a text: split at blanks, each "." a word of its own. Empty
// words are kept, so joining them back restores the blanks after a ".".
QStringList Palabras(const QString& Texto)
{
    QString texto = SepararPorLineas(Texto, QStringLiteral("."), QStringLiteral("Directo"));
    texto.replace(CRLF, QStringLiteral(" "));
    // The separator's line breaks became blanks: a "." stands alone again.
    return texto.split(u' ');
}

// Where the hot key of a caption is: the character after the first single
// "&" ("&&" is the character itself); -1 when there is none, or when that
// "&" stands before a blank or ends the text.
qsizetype PosicionTeclaRapida(const QString& Texto)
{
    for (qsizetype i = 0; i + 1 < Texto.size(); ++i) {
        if (Texto[i] != u'&')
            continue;
        if (Texto[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Texto[i + 1].isSpace() ? -1 : i + 1;
    }
    return -1;
}

// The translation of a caption with a hot key keeps one: the translator's
// own "&"; else on the first letter when the caption had it there, else on
// the same letter when the translation has it, else on its first letter.
QString ConTeclaRapida(const QString& Traduccion, const QString& Original)
{
    const qsizetype tecla = PosicionTeclaRapida(Original);
    if (tecla < 0 || PosicionTeclaRapida(Traduccion) >= 0)
        return Traduccion;
    const auto primeraLetra = [](const QString& texto) {
        for (qsizetype i = 0; i < texto.size(); ++i)
            if (texto[i].isLetterOrNumber())
                return i;
        return qsizetype(-1);
    };
    const QString original = QString(Original).remove(u'&');
    qsizetype posicion = primeraLetra(Traduccion);
    if (posicion < 0)
        return Traduccion;
    // The letter's place in the caption once its "&"s are gone.
    const qsizetype enOriginal = tecla - Original.left(tecla).count(u'&');
    if (enOriginal != primeraLetra(original)) {
        const QChar letra = Original[tecla].toCaseFolded();
        for (qsizetype i = 0; i < Traduccion.size(); ++i)
            if (Traduccion[i].toCaseFolded() == letra) {
                posicion = i;
                break;
            }
    }
    return Traduccion.left(posicion) + u'&' + Traduccion.mid(posicion);
}

QString UnirPalabras(const QStringList& Palabras)
{
    QString texto = SepararPorLineas(Palabras.join(CRLF), QStringLiteral("."), QStringLiteral("Inverso"));
    texto.replace(CRLF, QStringLiteral(" "));
    if (texto.endsWith(u' '))
        texto.chop(1);
    return texto;
}

} // namespace

QString SepararPorLineas(const QString& Texto, const QString& Separador, const QString& Modo)
{
    QString texto = Texto;
    if (Separador.isEmpty())
        return texto;
    if (Modo == QLatin1String("Directo"))
        texto.replace(Separador, CRLF + Separador + CRLF);
    else if (Modo == QLatin1String("Inverso"))
        texto.replace(CRLF + Separador + CRLF, Separador);
    return texto;
}

QString BuscarTraduccion(const QString& Texto, const QString& Idioma, const QString& Opciones)
{
    if (Texto.isEmpty())
        return QString();
    const int linea = CacheTraducciones.IndexOfName(Texto);
    if (linea < 0 && EsTraduccionEnCache(Texto))
        return Texto;
    if (linea >= 0 && !Opciones.contains(QLatin1String("BuscarEnBD")))
        return CacheTraducciones.ValueFromIndex(linea);
    const QString traduccion = ConsultarTXIDIOMA(
        QStringLiteral("SELECT TOP 1 Texto FROM TXIDIOMA   WHERE Idioma = ") + EntrecomillarSQL(Idioma) +
        QStringLiteral("    AND ClaveTexto = ") + EntrecomillarSQL(Texto) + ClausulaCollate());
    if (!traduccion.isEmpty()) {
        CacheTraducciones.Add(Texto + u'=' + traduccion);
        RecortarCache();
    }
    return traduccion;
}

QString TraducirPlantillaConMarcadores(const QString& Texto, const QString& Idioma)
{
    const QString collate = ClausulaCollate();
    const QString inicio =
        QStringLiteral("SELECT TOP 1 ClaveTexto FROM TXIDIOMA   WHERE Idioma = ") + EntrecomillarSQL(Idioma);
    const QStringList palabras = Palabras(Texto);

    // Each word narrows the search while some key still holds all the words kept.
    QString condiciones, plantilla;
    for (qsizetype i = 0; i < palabras.size(); ++i) {
        const QString& palabra = palabras[i];
        if (palabra.isEmpty())
            continue;
        const QString patron = i == 0 ? palabra + u'%'
            : i == palabras.size() - 1 ? u'%' + palabra
                                       : u'%' + palabra + u'%';
        const QString condicion =
            QStringLiteral(" AND ClaveTexto LIKE ") + EntrecomillarSQL(patron) + u' ' + collate;
        const QString clave = ConsultarTXIDIOMA(inicio + condiciones + condicion);
        if (clave.isEmpty())
            continue;
        condiciones += condicion;
        plantilla = clave;
    }
    if (!plantilla.contains(QLatin1String("\\X")))
        return QString();

    // The text's words that the template does not hold are the values.
    const QStringList palabrasPlantilla = Palabras(plantilla);
    QList<bool> emparejada(palabrasPlantilla.size(), false);
    QStringList valores;
    QStringList tramo;
    const auto cerrarTramo = [&valores, &tramo] {
        const QString valor = tramo.join(u' ').trimmed();
        if (!valor.isEmpty())
            valores << valor;
        tramo.clear();
    };
    for (const QString& palabra : palabras) {
        qsizetype j = 0;
        while (j < palabrasPlantilla.size() && (emparejada[j] || palabrasPlantilla[j] != palabra))
            ++j;
        if (j < palabrasPlantilla.size()) {
            emparejada[j] = true;
            cerrarTramo();
        } else {
            tramo << palabra;
        }
    }
    cerrarTramo();
    for (QString& valor : valores) {
        if (ValidarEntero(valor, QString()) || ValidarFecha(valor, QString()) || valor == Texto)
            continue;
        valor = TModuloDatos::GetMsgIdiomaRecursivo(valor, QString(), IdiomaAplicacion, QString());
    }

    QString traduccion = ConsultarTXIDIOMA(
        QStringLiteral("SELECT TOP 1 Texto FROM TXIDIOMA   WHERE Idioma = ") + EntrecomillarSQL(Idioma) + condiciones);
    if (traduccion.isEmpty())
        return QString();
    traduccion.replace(QLatin1String("\\ X"), QLatin1String("\\X"));
    QStringList resultado = Palabras(traduccion);
    for (qsizetype n = 0; n < valores.size(); ++n) {
        const QString marca = QStringLiteral("\\X") + QString::number(n + 1);
        for (QString& palabra : resultado)
            if (palabra.contains(marca)) {
                palabra = valores[n];
                break;
            }
    }
    return UnirPalabras(resultado);
}

QString TModuloDatos::GetMsgIdiomaRecursivo(const QString& ClaveTexto, const QString& Valores, const QString& Idioma,
                                            const QString& Opciones)
{
    QString resultado = ClaveTexto;
    // Component names of reports and labels are never translated.
    if (ClaveTexto.isEmpty() || ClaveTexto.startsWith(QLatin1String("QR")) || ClaveTexto.startsWith(QLatin1String("LB")))
        return resultado;
    // Without the general database nothing is translated, but the values
    // still go in: a message must not show its "$" markers.
    const QString idioma = !BaseGeneralConectada() ? QString() : Idioma.isEmpty() ? IdiomaAplicacion : Idioma;
    if (!idioma.isEmpty()) {
        const QString clave = QString(ClaveTexto).remove(u'&').trimmed();
        if (clave.size() < 2)
            return resultado;
        QString traduccion = BuscarTraduccion(clave, idioma, Opciones);
        if (traduccion.isEmpty())
            traduccion = TraducirPlantillaConMarcadores(clave, idioma);
        if (traduccion.isEmpty()) {
            QStringList palabras = clave.split(u' ');
            bool alguna = false;
            for (QString& palabra : palabras) {
                if (palabra.isEmpty())
                    continue;
                const QString traducida = BuscarTraduccion(palabra, idioma, Opciones);
                // A word never grows: the designed control must still hold it.
                if (!traducida.isEmpty()) {
                    palabra = traducida.left(palabra.size());
                    alguna = true;
                }
            }
            palabras.removeAll(QString());
            if (alguna)
                traduccion = palabras.join(u' ');
        }
        // Without a translation the text stays as designed, hot key included.
        if (!traduccion.isEmpty())
            resultado = ConTeclaRapida(traduccion, ClaveTexto);
    }
    if (Valores.isEmpty())
        return resultado;
    TStringList valores;
    valores.SetText(Valores);
    for (int i = 0; i < valores.Count(); ++i) {
        const QString nombre = valores.Names(i);
        if (nombre.isEmpty())
            continue;
        QString valor = valores.ValueFromIndex(i);
        if (!idioma.isEmpty()) {
            const QString traducido = BuscarTraduccion(valor, idioma, Opciones);
            if (!traducido.isEmpty())
                valor = traducido;
        }
        resultado.replace(u'$' + nombre, valor);
    }
    return resultado;
}

QString TModuloDatos::GetMsgIdioma(const QString& ClaveTexto, const QString& Valores, const QString& Idioma)
{
    // Whether the table was asked, known before the lookup (its own failure
    // messages may run meanwhile).
    const bool traducible = BaseGeneralConectada() && !(Idioma.isEmpty() && IdiomaAplicacion.isEmpty());
    const QString resultado = GetMsgIdiomaRecursivo(ClaveTexto, Valores, Idioma, QString());
    // A text without translation is cached as itself, so the next request
    // needs no query; only when the table was asked, or a text shown before
    // the connection would never be translated.
    if (traducible && !resultado.isEmpty() && resultado == ClaveTexto &&
        CacheTraducciones.IndexOfName(ClaveTexto) < 0) {
        CacheTraducciones.Add(ClaveTexto + u'=' + ClaveTexto);
        RecortarCache();
    }
    return resultado;
}

QString TModuloDatos::GetCamposIdioma(const QString& Campos, const QString& Idioma)
{
    QStringList campos = Campos.split(u';');
    for (QString& campo : campos)
        campo = GetMsgIdioma(campo, QString(), Idioma);
    const QString resultado = campos.join(u';');
    return resultado.isEmpty() ? Campos : resultado;
}
