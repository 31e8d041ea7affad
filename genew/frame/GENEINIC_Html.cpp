// HTML turned into plain text, for viewers that cannot show a page.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasTexto.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Reemplazar(const QString& Texto, const char* Patron, const QString& Por)
{
    const QRegularExpression expresion(QString::fromUtf8(Patron));
    return QString(Texto).replace(expresion, Por);
}

// One character reference: numeric ones here, named ones through Qt's own
// table (an unknown name stays as written).
QString DecodificarEntidad(const QString& Entidad)
{
    const QString cuerpo = Entidad.mid(1, Entidad.size() - 2);
    if (cuerpo.startsWith(u'#')) {
        bool ok = false;
        const bool hexadecimal = cuerpo.size() > 1 && (cuerpo[1] == u'x' || cuerpo[1] == u'X');
        const uint codigo = hexadecimal ? cuerpo.mid(2).toUInt(&ok, 16) : cuerpo.mid(1).toUInt(&ok, 10);
        // Zero, surrogate halves, values above 0x10FFFF and numbers too large to convert give
        // U+FFFD. "&#x41;" passes as hexadecimal 41, that is 65, and gives A.
        if (!ok || codigo == 0 || codigo > 0x10FFFF || (codigo >= 0xD800 && codigo <= 0xDFFF))
            return QString(QChar(QChar::ReplacementCharacter));
        const char32_t punto = codigo;
        return QString::fromUcs4(&punto, 1);
    }
    // Named references are converted once and then taken from this table, which is shared without
    // a lock and so expects calls from a single thread.
    static QHash<QString, QString> conocidas;
    const auto it = conocidas.constFind(cuerpo);
    if (it != conocidas.constEnd())
        return *it;
    QString texto = QTextDocumentFragment::fromHtml(Entidad).toPlainText();
    if (texto.isEmpty())
        texto = Entidad;
    conocidas.insert(cuerpo, texto);
    return texto;
}

QString DecodificarEntidades(const QString& Texto)
{
    static const QRegularExpression entidad(QStringLiteral("&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    QString resultado;
    qsizetype desde = 0;
    // A single pass: decoded text is not examined again, so "&amp;lt;" ends as "&lt;" and not as
    // "<".
    for (auto it = entidad.globalMatch(Texto); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        resultado += QStringView(Texto).mid(desde, m.capturedStart() - desde);
        resultado += DecodificarEntidad(m.captured(0));
        desde = m.capturedEnd();
    }
    resultado += QStringView(Texto).mid(desde);
    return resultado;
}

} // namespace

// The order of the steps matters. Tags go before references are decoded, so that "&lt;b&gt;"
// survives as the visible text "<b>" and is not removed as a tag.
QString TfGENEINIC::HtmlToText(const QString& Html)
{
    QString texto = Html;
    texto = Reemplazar(texto, "(?i)<\\s*br\\s*/?\\s*>", CRLF);
    texto = Reemplazar(texto, "(?i)<\\s*hr\\s*?\\s*>", CRLF);
    texto = Reemplazar(texto, "(?i)<\\s*/\\s*(p|div|h[1-6]|tr)\\s*>", QString());
    texto = Reemplazar(texto, "(?i)<\\s*/\\s*(li)\\s*>", QString());
    texto = Reemplazar(texto, "(?i)<\\s*(p|div|ul|ol|table|tr|li|h[1-6])(\\s[^>]*)?>", QString());
    // Scripts and styles go with their content, and before the general rule, which would remove
    // just their tags and leave the code as text.
    texto = Reemplazar(texto, "(?is)<\\s*script\\b.*?</\\s*script\\s*>", QString());
    texto = Reemplazar(texto, "(?is)<\\s*style\\b.*?</\\s*style\\s*>", QString());
    texto = Reemplazar(texto, "(?s)<[^>]*>", QString());
    texto = DecodificarEntidades(texto);
    // "&#160;" decodes to U+00A0, and "&amp;nbsp;" decodes to a literal "&nbsp;"; both end as
    // plain blanks.
    texto.replace(QChar(0x00A0), u' ').replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    texto = Reemplazar(texto, "[ \\t]+", QStringLiteral(" "));
    // Blanks between two line breaks are dropped, so lines that only look empty count as empty for
    // the next step, which allows two breaks in a row at most.
    texto = Reemplazar(texto, "(\\r\\n)\\s+(\\r\\n)", QStringLiteral("\\1\\2"));
    texto = Reemplazar(texto, "(\\r\\n){3,}", CRLF + CRLF);
    return RecortarControl(texto);
}
