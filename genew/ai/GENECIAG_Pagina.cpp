#include "genew/ai/GENECIAG_Pagina.h"

#include "genew/frame/GENEINIC.h"
#include "platform/rtl/Exceptions.h"

#include <QFile>
#include <QFont>
#include <QRegularExpression>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

const QString kAviso = QStringLiteral(
    "<div class=\"ai-warning\">Las respuestas generadas por la inteligencia artificial generativa pueden "
    "contener errores, omisiones o información inexacta. Se recomienda revisar y verificar la información "
    "antes de utilizarla para la toma de decisiones.</div>");

// Placeholders for the HTML the form writes: private-use characters that no
// renderer escapes or touches, stripped from the Markdown beforehand.
constexpr QChar kInicioMarca(0xE000);
constexpr QChar kFinMarca(0xE001);

bool EsAperturaPregunta(const QString& html)
{
    static const QRegularExpression patron(
        QStringLiteral("^<div class=\"ai-question\" data-question-id=\"question-[0-9]+\">$"));
    return patron.match(html).hasMatch();
}

struct DocumentoMarkdown {
    cmark_parser* Parser = nullptr;
    ~DocumentoMarkdown()
    {
        if (Parser)
            cmark_parser_free(Parser);
    }
};

QString Literal(cmark_node* nodo)
{
    const char* texto = cmark_node_get_literal(nodo);
    return texto ? QString::fromUtf8(texto) : QString();
}

// Raw HTML, except the form's own pairs, becomes text; the kept pairs become
// placeholders, restored after rendering in safe mode.
void NeutralizarHtml(cmark_node* documento, QStringList& conservados)
{
    std::vector<cmark_node*> nodosHtml;
    cmark_iter* iter = cmark_iter_new(documento);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* nodo = cmark_iter_get_node(iter);
        const cmark_node_type tipo = cmark_node_get_type(nodo);
        if (ev == CMARK_EVENT_ENTER && (tipo == CMARK_NODE_HTML_INLINE || tipo == CMARK_NODE_HTML_BLOCK))
            nodosHtml.push_back(nodo);
    }
    cmark_iter_free(iter);

    std::vector<cmark_node*> aConservar;
    for (cmark_node* nodo : nodosHtml) {
        if (cmark_node_get_type(nodo) != CMARK_NODE_HTML_INLINE)
            continue;
        const QString html = Literal(nodo);
        const bool pregunta = EsAperturaPregunta(html);
        if (!pregunta && html != QLatin1String("<b>"))
            continue;
        if (pregunta && cmark_node_get_type(cmark_node_parent(nodo)) != CMARK_NODE_HEADING)
            continue;
        const QString cierre = pregunta ? QStringLiteral("</div>") : QStringLiteral("</b>");
        for (cmark_node* sig = cmark_node_next(nodo); sig; sig = cmark_node_next(sig)) {
            if (cmark_node_get_type(sig) != CMARK_NODE_HTML_INLINE)
                continue;
            const QString otro = Literal(sig);
            if (otro == cierre) {
                aConservar.push_back(nodo);
                aConservar.push_back(sig);
                break;
            }
            // A pair never spans another opening of the form's own HTML.
            if (EsAperturaPregunta(otro) || otro == QLatin1String("<b>"))
                break;
        }
    }

    for (cmark_node* nodo : nodosHtml) {
        const bool conservar = std::find(aConservar.begin(), aConservar.end(), nodo) != aConservar.end();
        QString texto = Literal(nodo);
        if (conservar) {
            texto = kInicioMarca + QString::number(conservados.size()) + kFinMarca;
            conservados.append(Literal(nodo));
        }
        cmark_node* textoNodo = cmark_node_new(CMARK_NODE_TEXT);
        if (cmark_node_get_type(nodo) == CMARK_NODE_HTML_BLOCK) {
            while (texto.endsWith(QLatin1Char('\n')) || texto.endsWith(QLatin1Char('\r')))
                texto.chop(1);
            cmark_node_set_literal(textoNodo, texto.toUtf8().constData());
            cmark_node* parrafo = cmark_node_new(CMARK_NODE_PARAGRAPH);
            cmark_node_append_child(parrafo, textoNodo);
            cmark_node_replace(nodo, parrafo);
        } else {
            cmark_node_set_literal(textoNodo, texto.toUtf8().constData());
            cmark_node_replace(nodo, textoNodo);
        }
        cmark_node_free(nodo);
    }
}

} // namespace

QString LoadHtmlTemplate(const QString& FileName)
{
    QFile archivo(FileName);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede abrir el archivo %1: %2").arg(FileName, archivo.errorString()));
    QByteArray datos = archivo.readAll();
    if (datos.startsWith("\xEF\xBB\xBF"))
        datos.remove(0, 3);
    return QString::fromUtf8(datos);
}

QString ApplyHtmlTemplate(const QString& Template, const QString& Body, bool WithWarning, const QString& FontName)
{
    QString pagina = Template;
    pagina.replace(QStringLiteral("{{WARNING_HTML}}"), WithWarning ? kAviso : QString());
    pagina.replace(QStringLiteral("{{BODY_HTML}}"), Body);
    pagina.replace(QStringLiteral("{{MAIN_FONT}}"), FontName);
    pagina.replace(QStringLiteral("<h2>"), QStringLiteral("<h3>"));
    pagina.replace(QStringLiteral("</h2>"), QStringLiteral("</h3>"));
    return pagina;
}

QString ApplyHtmlTemplate(const QString& Template, const QString& Body, bool WithWarning)
{
    const QString fuente = FuenteAplicacion ? FuenteAplicacion->family() : QFont().family();
    return ApplyHtmlTemplate(Template, Body, WithWarning, fuente);
}

QString MarkdownToHtmlBody(const QString& Markdown)
{
    static std::once_flag registro;
    std::call_once(registro, [] { cmark_gfm_core_extensions_ensure_registered(); });

    QString fuente = Markdown;
    fuente.remove(kInicioMarca);
    fuente.remove(kFinMarca);
    const QByteArray utf8 = fuente.toUtf8();

    DocumentoMarkdown doc;
    doc.Parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (cmark_syntax_extension* tablas = cmark_find_syntax_extension("table"))
        cmark_parser_attach_syntax_extension(doc.Parser, tablas);
    cmark_parser_feed(doc.Parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    std::unique_ptr<cmark_node, decltype(&cmark_node_free)> raiz(cmark_parser_finish(doc.Parser), &cmark_node_free);

    QStringList conservados;
    NeutralizarHtml(raiz.get(), conservados);

    char* html = cmark_render_html(raiz.get(), CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(doc.Parser));
    QString cuerpo = QString::fromUtf8(html);
    cmark_get_default_mem_allocator()->free(html);

    for (qsizetype i = 0; i < conservados.size(); ++i)
        cuerpo.replace(kInicioMarca + QString::number(i) + kFinMarca, conservados.at(i));
    return cuerpo;
}

QString MarkdownToHtml(const QString& Markdown, const QString& Template, TGeocodedLocations& Found)
{
    const QString cuerpo = RenderMaps(RenderMapAddresses(RenderSqlToggles(MarkdownToHtmlBody(Markdown)), Found));
    return ApplyHtmlTemplate(Template, cuerpo, true);
}
