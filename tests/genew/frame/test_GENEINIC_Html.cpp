// HTML as plain text: the chain of replacements, entities and blank lines.
#include "genew/frame/GENEINIC.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(HtmlToText, TagsLineBreaksEntitiesAndBlanks)
{
    struct Caso {
        QString html, texto;
    };
    // Entities are decoded after tags are removed: "&lt;b&gt;" stays as "<b>" instead of vanishing
    // as a tag. Only br and hr break the line; p and li leave nothing. In "<<>>" the tag runs to
    // the first ">", so one ">" remains. Five breaks in a row shrink to two.
    const QList<Caso> casos = {
        {"<p>Uno</p><p>Dos&nbsp;y&amp;tres</p>", "UnoDos y&tres"},
        {"a<br>b", "a\r\nb"},
        {"a<BR />b< br/>c<hr>d", "a\r\nb\r\nc\r\nd"},
        {"<ul><li class=\"x\">Uno</li><li>Dos</li></ul>", "UnoDos"},
        {"<head><style>p { color: red; }\n</style><script type=\"x\">if (a<b) x();\n</script></head>Texto",
         "Texto"},
        {"&lt;b&gt; &quot;cita&quot; &#241;and&#xFA; &euro; &noexiste;", "<b> \"cita\" ñandú € &noexiste;"},
        {"a \t  b", "a b"},
        {"a<br> \t<br>b", "a\r\n\r\nb"},
        {"a<br><br><br><br><br>b", "a\r\n\r\nb"},
        {"  <div>\r\n Hola \r\n</div>\t", "Hola"},
        {"", ""},
        {"<<>>", ">"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.html.toStdString());
        EXPECT_EQ(TfGENEINIC::HtmlToText(c.html), c.texto);
    }
}
