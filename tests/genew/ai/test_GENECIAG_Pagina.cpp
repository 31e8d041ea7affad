// The conversation page: Markdown to HTML with the form's own HTML kept and
// everything else typed or answered shown as text, and the page template.
#include "genew/ai/GENECIAG_Pagina.h"

#include "genew/frame/GENEINIC.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A case is judged by fragments that must or must not appear, so the rest of the output is free to
// change. An empty list checks nothing.
struct CasoMarkdown {
    const char* Nombre;
    QString Markdown;
    QStringList Contiene;
    QStringList NoContiene;
};

TEST(PaginaConversacion, MarkdownAHtml)
{
    // The opening tag exactly as the converter has to recognise it. It survives as HTML only
    // inside a heading and with its closing tag; anywhere else it is shown as text.
    const QString pregunta = "<div class=\"ai-question\" data-question-id=\"question-3\">";
    // Inside a recognised question Markdown still works, so *enero* turns into emphasis, but HTML
    // typed there is escaped. A bold tag is kept only when it has no attributes and is closed. A
    // javascript: link keeps its text and loses its address. In the last row the private-use
    // characters U+E000 and U+E001 are removed from the input and the 0 between them stays as
    // ordinary text.
    const CasoMarkdown casos[] = {
        {"pregunta del formulario en un encabezado de nivel 3",
         "---\r\n### " + pregunta + "¿Ventas de *enero*?</div>\r\n\r\nRespuesta",
         {"<h3>" + pregunta + "¿Ventas de <em>enero</em>?</div></h3>", "<hr />", "<p>Respuesta</p>"},
         {}},
        {"HTML escrito en la pregunta se ve como texto",
         "### " + pregunta + "<script>alert(1)</script> <img src=x onerror=y></div>",
         {pregunta, "&lt;script&gt;alert(1)&lt;/script&gt;", "&lt;img src=x onerror=y&gt;</div></h3>"},
         {"<script>", "<img"}},
        {"la apertura de la pregunta fuera de un encabezado es texto",
         "Texto " + pregunta + "x</div>",
         {"&lt;div class=&quot;ai-question&quot;", "&lt;/div&gt;"},
         {"<div"}},
        {"apertura sin cierre es texto",
         "### " + pregunta + "sin cierre",
         {"&lt;div class="},
         {"<div"}},
        {"etiqueta en negrita del conjunto de datos",
         "Respuesta\r\n\r\n<b>@1 Ventas</b> [[SQLTOGGLE|ai-sql-1|SELECT%201]]",
         {"<p><b>@1 Ventas</b> [[SQLTOGGLE|ai-sql-1|SELECT%201]]</p>"},
         {}},
        {"negrita con atributos o sin cierre es texto",
         "<b onclick=\"x\">a</b> y <b>sin cierre",
         {"&lt;b onclick=&quot;x&quot;&gt;a&lt;/b&gt;", "&lt;b&gt;sin cierre"},
         {"<b"}},
        {"bloque HTML de la respuesta es texto",
         "<iframe src=\"https://x\"></iframe>\r\n\r\nfin",
         {"<p>&lt;iframe src=&quot;https://x&quot;&gt;&lt;/iframe&gt;</p>", "<p>fin</p>"},
         {"<iframe"}},
        {"direcciones peligrosas no se enlazan",
         "[pulsa](javascript:alert(1)) [bien](https://example.org/a)",
         {"<a href=\"\">pulsa</a>", "<a href=\"https://example.org/a\">bien</a>"},
         {"javascript:"}},
        {"tablas",
         "| Mes | Total |\r\n|---|--:|\r\n| Enero | 10 |\r\n",
         {"<table>", "<th>Mes</th>", "<td>Enero</td>", "<td align=\"right\">10</td>"},
         {}},
        {"las marcas internas no se falsifican",
         QString("### ") + QChar(0xE000) + "0" + QChar(0xE001) + "a",
         {"<h3>0a</h3>"},
         {}},
    };
    for (const auto& caso : casos) {
        // Only the Markdown step runs here, which is why the SQL marker in one row is expected to
        // come through untouched; replacing it is a later step of MarkdownToHtml.
        const QString html = MarkdownToHtmlBody(caso.Markdown);
        for (const auto& esperado : caso.Contiene)
            EXPECT_TRUE(html.contains(esperado)) << caso.Nombre << "\n" << html.toStdString();
        for (const auto& prohibido : caso.NoContiene)
            EXPECT_FALSE(html.contains(prohibido)) << caso.Nombre << "\n" << html.toStdString();
    }
}

TEST(PaginaConversacion, PlantillaConSusTresHuecos)
{
    // The warning has two places and there is an h2 outside the body, to check that every
    // occurrence is filled and that headings of the template are lowered too.
    const QString plantilla = "<style>body{font-family:\"{{MAIN_FONT}}\"}</style>{{WARNING_HTML}}<main>"
                              "{{BODY_HTML}}</main><h2>pie</h2>{{WARNING_HTML}}";
    const QString conAviso = ApplyHtmlTemplate(plantilla, "<h2>T</h2><p>{{MAIN_FONT}}</p>", true, "DejaVu Sans");
    EXPECT_EQ(conAviso.count("class=\"ai-warning\""), 2);
    EXPECT_TRUE(conAviso.contains("pueden contener errores, omisiones o información inexacta."));
    // The body is set before the font, so a placeholder in it is filled too.
    EXPECT_TRUE(conAviso.contains("<main><h3>T</h3><p>DejaVu Sans</p></main><h3>pie</h3>"));
    EXPECT_TRUE(conAviso.contains("font-family:\"DejaVu Sans\""));
    EXPECT_FALSE(conAviso.contains("<h2>"));

    // Without the warning its placeholders vanish and leave nothing, so the whole page can be
    // compared.
    const QString sinAviso = ApplyHtmlTemplate(plantilla, "x", false, "F");
    EXPECT_EQ(sinAviso, "<style>body{font-family:\"F\"}</style><main>x</main><h3>pie</h3>");

    // With no font argument the family comes from this global. It is emptied again at the end
    // because other tests share it.
    FuenteAplicacion = QFont("Liberation Serif");
    EXPECT_TRUE(ApplyHtmlTemplate("{{MAIN_FONT}}", "", false).startsWith("Liberation Serif"));
    FuenteAplicacion.reset();
}

TEST(PaginaConversacion, PlantillaLeidaDeArchivo)
{
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());
    const QString ruta = carpeta.filePath("IAHTMLTemplate.html");
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte order mark, which must not reach the page. The last
    // escape ends only because < is not a hexadecimal digit; a letter from a to f in its place
    // would be read as part of it.
    archivo.write("\xEF\xBB\xBF<p>Conversación {{BODY_HTML}}</p>");
    // Closing flushes the text to disk; without it the load below could find an empty file.
    archivo.close();
    EXPECT_EQ(LoadHtmlTemplate(ruta), "<p>Conversación {{BODY_HTML}}</p>");
    // A missing template is an exception, not an empty page, so callers have to be ready for it.
    EXPECT_THROW(LoadHtmlTemplate(carpeta.filePath("no-existe.html")), EFOpenError);

    // The page the conversation shows, from the installed template.
    const QString instalada = LoadHtmlTemplate(QStringLiteral(QUORIX_FIXTURES "/../../installation/IAHTMLTemplate.html"));
    // These three names are the contract between the installed file and ApplyHtmlTemplate;
    // renaming one in the file alone would leave that part of the page unfilled.
    for (const char* hueco : {"{{WARNING_HTML}}", "{{BODY_HTML}}", "{{MAIN_FONT}}"})
        EXPECT_TRUE(instalada.contains(hueco)) << hueco;
    TGeocodedLocations encontrados;
    // The full path from Markdown to page: the ## heading is an h2 after conversion and an h3 once
    // the template is applied. The call says nothing about the warning, and the page carries it
    // all the same.
    const QString pagina = MarkdownToHtml("## Resumen\r\n\r\nHola", instalada, encontrados);
    EXPECT_TRUE(pagina.contains("<h3>Resumen</h3>"));
    EXPECT_TRUE(pagina.contains("class=\"ai-warning\""));
    // Any double brace left counts as an unfilled placeholder, so the installed template cannot
    // use {{ for anything else, styles included.
    EXPECT_FALSE(pagina.contains("{{"));
}

} // namespace
