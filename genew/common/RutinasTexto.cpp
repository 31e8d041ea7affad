/*
 * Cuts, replaces, counts, classifies and sorts text, and turns a typed web address into a complete
 * one. The functions keep no state between calls. ExtraerElemento is the base for reading
 * delimited text, and ReplaceAll is the single-pass replacement on which the repeated one is
 * built. Bad positions and absent separators give an empty text, not an error.
 */
#include "genew/common/RutinasTexto.h"

#include "platform/rtl/AnsiStrings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <algorithm>

namespace {

const QString kCRLF = QStringLiteral("\r\n");

QString ReplaceAll(const QString& text, const QString& searched, const QString& replacement)
{
    // An empty searched text would match without advancing and the loop would not end.
    if (searched.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (qsizetype p = text.indexOf(searched); p >= 0; p = text.indexOf(searched, from)) {
        out += QStringView(text).mid(from, p - from);
        out += replacement;
        // The search resumes after the match, so replaced text is not looked at again: "aa" to "a"
        // turns "aaa" into "aa".
        from = p + searched.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

bool InRangeOrListed(const QString& c, QStringView low, QStringView high, QStringView listed)
{
    if (c.isEmpty())
        return false;
    // Whole texts are compared by character code. Accented letters lie outside the plain range,
    // which is why they come in a separate list.
    if (QStringView(c).compare(low) >= 0 && QStringView(c).compare(high) <= 0)
        return true;
    return c.size() == 1 && listed.contains(c[0]);
}

} // namespace

// Indices start at 0. In "a|b|c", index 1 moves start to 2, finds the next bar at 3 and returns
// "b". An index past the last element gives the same empty text as an empty element.
QString ExtraerElemento(int Indice, const QString& Texto, const QString& Separador)
{
    if (Indice < 0 || Texto.isEmpty())
        return QString();
    const QString sep = Separador.isEmpty() ? QStringLiteral("|") : Separador;
    qsizetype start = 0;
    for (int i = 0; i < Indice; ++i) {
        const qsizetype p = Texto.indexOf(sep, start);
        if (p < 0)
            return QString();
        start = p + sep.size();
    }
    const qsizetype end = Texto.indexOf(sep, start);
    return Texto.mid(start, end < 0 ? -1 : end - start);
}

QString ExtraerValorEntre(const QString& Texto, const QString& Inicio, const QString& Fin)
{
    // Without Fin the rest is returned, up to a second Inicio if there is one. "[a][b]" with "["
    // and "]" gives "a".
    return ExtraerElemento(0, ExtraerElemento(1, Texto, Inicio), Fin);
}

void SustituirTexto(const QString& Buscado, const QString& Nuevo, QString& Texto, QString& Resultado)
{
    Texto = ReplaceAll(Texto, Buscado, Nuevo);
    Resultado = Texto;
}

// Repeats the single pass until nothing changes: four spaces, with two replaced by one, go to two,
// then to one.
QString SustituirHastaEstable(const QString& Buscado, const QString& Nuevo, const QString& Texto)
{
    if (Buscado.isEmpty())
        return Texto;
    QString text = Texto;
    QString searched = Buscado;
    // With "a" to "aa", each "a" first becomes a free character, and that one then becomes "aa".
    // The second stage settles because Nuevo does not hold the free character.
    if (Nuevo.contains(Buscado)) {
        // Replacing would never end: go through a character the texts lack.
        searched = CaracterLibre(Buscado + Nuevo + Texto);
        text = SustituirHastaEstable(Buscado, searched, text);
        if (searched.isEmpty())
            return text;
    }
    for (;;) {
        QString next = ReplaceAll(text, searched, Nuevo);
        if (next == text)
            return text;
        text = std::move(next);
    }
}

// Only codes 0 to 255 are candidates, tried from the highest down. Empty when the text uses all of
// them.
QString CaracterLibre(const QString& Texto)
{
    bool present[256] = {};
    for (QChar c : Texto)
        if (c.unicode() < 256)
            present[c.unicode()] = true;
    for (int code = 255; code >= 0; --code)
        if (!present[code])
            return QString(QChar(static_cast<char16_t>(code)));
    return QString();
}

// Counts by removing, so matches formed by a removal count too: in "aabb", taking out "ab" leaves
// another "ab" and the result is 2.
int NumeroApariciones(const QString& Buscado, const QString& Texto)
{
    if (Buscado.isEmpty())
        return 0;
    QString t = Texto;
    int count = 0;
    qsizetype from = 0;
    for (qsizetype p = t.indexOf(Buscado); p >= 0; p = t.indexOf(Buscado, from)) {
        t.remove(p, Buscado.size());
        ++count;
        // A new occurrence can only form across the removal point.
        from = std::max<qsizetype>(0, p - Buscado.size() + 1);
    }
    return count;
}

int NumeroCaracteres(QChar Caracter, const QString& Texto)
{
    return static_cast<int>(Texto.count(Caracter));
}

bool EsLetraMinuscula(const QString& Caracter)
{
    return InRangeOrListed(Caracter, u"a", u"z", u"áéíóúàèìòùâêîôûñçäëïöü");
}

bool EsLetraMayuscula(const QString& Caracter)
{
    return InRangeOrListed(Caracter, u"A", u"Z", u"ÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÑÇÄËÏÖÜ");
}

bool EsDigito(const QString& Caracter)
{
    return InRangeOrListed(Caracter, u"0", u"9", u"");
}

QString Espacios(int N)
{
    return N > 0 ? QString(N, u' ') : QString();
}

QString QuitarCRLFFinal(const QString& Texto)
{
    return Texto.endsWith(kCRLF) ? Texto.left(Texto.size() - 2) : Texto;
}

QString SustituirSaltosLinea(QString Texto, const QString& Por)
{
    // CR LF must go first; otherwise its two characters would each be replaced and one break would
    // give Por twice.
    return Texto.replace(kCRLF, Por).replace(u'\n', Por).replace(u'\r', Por);
}

QString QuitarTerminacion(const QString& Texto, const QString& Terminacion)
{
    // An empty Terminacion means dropping the last character, whatever it is.
    if (Terminacion.isEmpty())
        return Texto.left(std::max<qsizetype>(0, Texto.size() - 1));
    if (Texto.endsWith(Terminacion))
        return Texto.left(Texto.size() - Terminacion.size());
    return Texto;
}

bool EsTextoVacio(const QString& Texto)
{
    // Only CR LF pairs are ignored; a lone CR or LF counts as content. An empty text is blank.
    const QString t = ReplaceAll(Texto, kCRLF, QString());
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'\t' || c == u' '; });
}

QString OrdenarLineas(const QString& Texto)
{
    if (Texto.isEmpty())
        return QString();
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = Texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (Texto[i] == u'\r' || Texto[i] == u'\n') {
            lines.append(Texto.mid(start, i - start));
            // CR LF counts as one break; without this skip it would add an empty line.
            if (Texto[i] == u'\r' && i + 1 < n && Texto[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(Texto.mid(start));
    // Lines that compare equal keep their original order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return AnsiCompareText(a, b) < 0; });
    QString out;
    for (const QString& line : lines)
        out += line + kCRLF;
    return out;
}

QString NombreUnico()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString TextosEntreParentesis(const QString& Texto)
{
    QString result;
    QString t = Texto;
    for (;;) {
        const qsizetype open = t.indexOf(u'(');
        if (open < 0)
            break;
        // Each round removes one opening parenthesis, which guarantees the end. "f(a)(b)" gives
        // "a" and "b" on separate lines.
        t.remove(open, 1);
        const qsizetype close = t.indexOf(u')');
        if (close < 0)
            continue;
        if (close > open)
            result += QStringView(t).mid(open, close - open);
        if (t.contains(u'('))
            result += kCRLF;
        t.remove(close, 1);
    }
    return result;
}

QString RecortarControl(const QString& Texto)
{
    qsizetype a = 0;
    qsizetype b = Texto.size();
    // Trims by code, up to and including the space, so a no-break space stays, unlike with
    // trimmed().
    while (a < b && Texto[a].unicode() <= u' ')
        ++a;
    while (b > a && Texto[b - 1].unicode() <= u' ')
        --b;
    return Texto.mid(a, b - a);
}

QString DireccionPaginaWeb(const QString& Direccion)
{
    QString texto = Direccion.trimmed();
    if (texto.isEmpty())
        return QString();
    if (!texto.contains(QLatin1String("://"))) {
        // "name:" not followed by a port number is another scheme
        // (javascript:, mailto:, data:...), never a bare host.
        static const QRegularExpression otroEsquema(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
        if (otroEsquema.match(texto).hasMatch())
            return QString();
        texto.prepend(QStringLiteral("http://"));
    }
    const QUrl url(texto, QUrl::TolerantMode);
    const QString esquema = url.scheme().toLower();
    // This check also covers texts that brought their own "://": a scheme other than http or
    // https, or a missing host, gives an empty result.
    if (!url.isValid() || url.host().isEmpty() ||
        (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
        return QString();
    return url.toString(QUrl::FullyEncoded);
}
