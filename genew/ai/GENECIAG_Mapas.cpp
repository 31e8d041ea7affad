#include "genew/ai/GENECIAG_Mapas.h"

#include "genew/ai/GENECIAG_Textos.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/net/ClienteHTTP.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Back to plain text what the Markdown converter escaped, so that a field is
// escaped once when written into the page and sent as typed.
QString DesescaparHtml(QString texto)
{
    texto.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    texto.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    texto.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    texto.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    texto.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return texto;
}

QString Grados(double valor)
{
    QString texto = QString::number(valor, 'f', 6);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    if (texto.endsWith(QLatin1Char('.')))
        texto.chop(1);
    return texto == QLatin1String("-0") ? QStringLiteral("0") : texto;
}

QString CodificarURL(const QString& texto) { return QString::fromLatin1(QUrl::toPercentEncoding(texto)); }

// Each match replaced in one pass over the text; a marker repeated in the
// page is worked out once.
template <class Reemplazo>
QString ReemplazarMarcas(const QString& html, const QRegularExpression& patron, Reemplazo&& reemplazo)
{
    QString salida;
    QHash<QString, QString> hechos;
    qsizetype desde = 0;
    for (auto it = patron.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        salida += QStringView(html).mid(desde, m.capturedStart() - desde);
        const QString marca = m.captured(0);
        auto hecho = hechos.constFind(marca);
        if (hecho == hechos.cend())
            hecho = hechos.insert(marca, reemplazo(m));
        salida += *hecho;
        desde = m.capturedEnd();
    }
    salida += QStringView(html).mid(desde);
    return salida;
}

QString TextoJSON(const nlohmann::json& objeto, const char* clave)
{
    const auto it = objeto.find(clave);
    if (it == objeto.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number())
        return QString::fromStdString(it->dump());
    return {};
}

} // namespace

QString EscapeHtml(const QString& Text)
{
    QString texto = Text;
    texto.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    texto.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    texto.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    texto.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    texto.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return texto;
}

bool ParseCoordinate(const QString& Text, QString& Out, double Maximum, double Minimum)
{
    Out.clear();
    QString texto = Text.trimmed();
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool leido = false;
    const double valor = QLocale::c().toDouble(texto, &leido);
    if (!leido || !std::isfinite(valor) || valor < Minimum || valor > Maximum)
        return false;
    Out = Grados(valor);
    return true;
}

QString RenderSqlToggles(const QString& Html)
{
    static const QRegularExpression patron(
        QStringLiteral(R"((?:<p>)?\[\[(SQLTOGGLE|SQLTOGGLEBLOCK)\|([^|\]]+)\|([^\]]*)\]\](?:</p>)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return ReemplazarMarcas(Html, patron, [](const QRegularExpressionMatch& m) {
        const QString id = m.captured(2);
        const QString sql = EscapeHtml(
            FormatSqlText(QUrl::fromPercentEncoding(DesescaparHtml(m.captured(3)).toUtf8())));
        return QStringLiteral("<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"") + id
               + QStringLiteral("\" style=\"display:inline-block; margin-left:8px; vertical-align:middle;\" "
                                "onclick=\"window.QuorixERPGeneciagScripts.toggleSql(this);\">Mostrar SQL</button>"
                                "<div style=\"display:none; width:100%; box-sizing:border-box; clear:both; "
                                "padding-top:1em;\"><pre id=\"")
               + id
               + QStringLiteral("\" style=\"display:none; width:100%; box-sizing:border-box; margin:0; "
                                "white-space:pre-wrap; font-family:Consolas, monospace; background:#f7f7f7; "
                                "border:1px solid #ddd; padding:10px; border-radius:6px;\">")
               + sql + QStringLiteral("</pre></div>");
    });
}

bool GeocodeAddress(const QString& Place, QString& Latitude, QString& Longitude, TGeocodedLocations& Found)
{
    Latitude.clear();
    Longitude.clear();
    const QString lugar = Place.trimmed();
    if (lugar.isEmpty())
        return false;
    if (const auto guardado = Found.constFind(lugar); guardado != Found.cend()) {
        const qsizetype barra = guardado->indexOf(QLatin1Char('|'));
        if (barra < 0)
            return false;
        Latitude = guardado->left(barra);
        Longitude = guardado->mid(barra + 1);
        return true;
    }

    // The places come from the company's data: never sent in the clear off this machine.
    const QString base = DireccionGeocodificacion;
    if (!base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) && !EsDireccionLocal(base))
        return false;
    TPeticionHTTP peticion;
    peticion.url = base + QStringLiteral("/search?format=jsonv2&limit=1&q=") + CodificarURL(lugar);
    peticion.esperaConexionMs = 5000;
    peticion.esperaRespuestaMs = 10000;
    peticion.cabeceras.append(QPair<QByteArray, QByteArray>("User-Agent", "QuorixERP/27"));
    peticion.cabeceras.append(QPair<QByteArray, QByteArray>("Accept-Language", "es"));
    TRespuestaHTTP respuesta;
    QString error;
    if (!ClienteHTTP().Ejecutar(peticion, respuesta, error) || respuesta.estado != 200)
        return false;

    const nlohmann::json lista = nlohmann::json::parse(respuesta.cuerpo.constData(),
                                                       respuesta.cuerpo.constData() + respuesta.cuerpo.size(),
                                                       nullptr, false);
    if (lista.is_discarded() || !lista.is_array() || lista.empty() || !lista.front().is_object())
        return false;
    QString latitud;
    QString longitud;
    if (!ParseCoordinate(TextoJSON(lista.front(), "lat"), latitud, 90, -90)
        || !ParseCoordinate(TextoJSON(lista.front(), "lon"), longitud, 180, -180))
        return false;
    Found.insert(lugar, latitud + u'|' + longitud);
    Latitude = latitud;
    Longitude = longitud;
    return true;
}

QString RenderMapAddresses(const QString& Html, TGeocodedLocations& Found)
{
    static const QRegularExpression patron(QStringLiteral(R"((?:<p>)?\[\[MAPADDRESS\|([^\]]+)\]\](?:</p>)?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    return ReemplazarMarcas(Html, patron, [&Found](const QRegularExpressionMatch& m) {
        const QString lugar = DesescaparHtml(m.captured(1)).trimmed();
        QString latitud;
        QString longitud;
        if (!GeocodeAddress(lugar, latitud, longitud, Found))
            return QString();
        return QStringLiteral("[[MAP|") + latitud + u'|' + longitud + u'|' + EscapeHtml(lugar)
               + QStringLiteral("]]");
    });
}

QString RenderMaps(const QString& Html)
{
    static const QRegularExpression patron(
        QStringLiteral(R"((?:<p>)?\[\[MAP\|([^|\]]+)\|([^|\]]+)\|([^\]]*)\]\](?:</p>)?)"),
        QRegularExpression::CaseInsensitiveOption);
    return ReemplazarMarcas(Html, patron, [](const QRegularExpressionMatch& m) {
        QString lat;
        QString lon;
        if (!ParseCoordinate(m.captured(1), lat, 90, -90) || !ParseCoordinate(m.captured(2), lon, 180, -180))
            return QString();
        QString etiqueta = DesescaparHtml(m.captured(3)).trimmed();
        if (etiqueta.isEmpty())
            etiqueta = QStringLiteral("Ubicación");
        const QString marca = lat + u',' + lon;
        const double la = QLocale::c().toDouble(lat);
        const double lo = QLocale::c().toDouble(lon);
        const QString caja = Grados(lo - 0.015) + u',' + Grados(la - 0.01) + u',' + Grados(lo + 0.015) + u','
                             + Grados(la + 0.01);
        const QString base = DireccionSitioMapas;
        const QString enlace = base + QStringLiteral("/?mlat=") + lat + QStringLiteral("&mlon=") + lon
                               + QStringLiteral("#map=16/") + lat + u'/' + lon;
        return QStringLiteral("<div class=\"ai-map\"><iframe title=\"") + EscapeHtml(etiqueta)
               + QStringLiteral("\" loading=\"lazy\" src=\"") + EscapeHtml(base)
               + QStringLiteral("/export/embed.html?bbox=") + CodificarURL(caja)
               + QStringLiteral("&amp;layer=mapnik&amp;marker=") + CodificarURL(marca)
               + QStringLiteral("\"></iframe><a href=\"") + EscapeHtml(enlace)
               + QStringLiteral("\" target=\"_blank\" rel=\"noopener\">Abrir en OpenStreetMap</a></div>");
    });
}
