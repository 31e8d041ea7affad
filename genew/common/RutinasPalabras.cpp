/*
 * Splits run-together names into words, shortens them, and turns free texts into identifiers and
 * memos into arrays. AbreviarTexto builds on SepararPalabras and relies on its single blanks to
 * split the words. The letter and digit tests come from RutinasTexto and take strings, hence the
 * one-character wrappers.
 */
#include "genew/common/RutinasPalabras.h"

#include "genew/common/RutinasTexto.h"

#include <QStringList>
#include <vector>

namespace {

bool Mayuscula(QChar c) { return EsLetraMayuscula(QString(c)); }
bool Minuscula(QChar c) { return EsLetraMinuscula(QString(c)); }
bool Digito(QChar c) { return EsDigito(QString(c)); }

} // namespace

QString SepararPalabras(const QString& Texto)
{
    const qsizetype n = Texto.size();
    QString resultado;
    qsizetype inicio = -1; // no word started yet
    bool cambiado = false;
    // The last character is left out here because the code after the loop decides whether it joins
    // the final word.
    for (qsizetype i = 0; i + 1 < n; ++i) {
        const QChar c = Texto[i];
        bool (*clase)(QChar) = nullptr;
        if (Mayuscula(c))
            clase = Mayuscula;
        else if (Digito(c))
            clase = Digito;
        if (!clase)
            continue;
        if (inicio < 0) {
            inicio = i;
        } else {
            resultado += QStringView(Texto).mid(inicio, i - inicio);
            // A blank goes in only where the character class changes. "PrecioIVA" gets one before
            // the I, none before the V, and ends as "Precio IVA".
            if (!clase(Texto[i - 1]))
                resultado += u' ';
            inicio = i;
        }
        cambiado = true;
    }
    // Empty and one-character texts also come this way, so the indexing below never meets an empty
    // text.
    if (!cambiado) {
        resultado = Texto;
    } else {
        const QChar ultimo = Texto[n - 1];
        const QChar primero = Texto[inicio];
        if (Minuscula(ultimo) || (Mayuscula(primero) && Mayuscula(ultimo))
            || (Digito(primero) && Digito(ultimo))) {
            resultado += QStringView(Texto).mid(inicio);
        } else {
            // A last character of another kind becomes its own word: "Linea1" gives "Linea 1".
            resultado += QStringView(Texto).mid(inicio, n - 1 - inicio);
            resultado += u' ';
            resultado += ultimo;
        }
    }
    // A text that already had blanks, such as "Codigo Cliente", gets a second one at the capital;
    // this reduces the pair to one.
    return resultado.replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString AbreviarTexto(const QString& Texto, int Letras)
{
    if (Letras < 1)
        Letras = 1;
    const QStringList palabras = SepararPalabras(Texto).split(u' ');
    if (palabras.size() < 2 || EsDigito(Texto.left(1)))
        return Texto;
    QString resultado;
    // The last word is left out of the loop and added whole; with one letter "CodigoCliente" gives
    // "C.Cliente".
    for (qsizetype i = 0; i + 1 < palabras.size(); ++i) {
        const QString trozo = palabras[i].left(Letras);
        if (EsLetraMayuscula(trozo))
            resultado += trozo + u'.';
    }
    return resultado + palabras.last();
}

bool NormalizarIdentificador(const QString& Texto, QString& Identificador)
{
    Identificador = Texto;
    if (Texto.isEmpty())
        return false;
    bool valido = true;
    if (EsDigito(Texto.left(1))) {
        // The digit is replaced, not prefixed: "1Linea" gives "_Linea".
        Identificador[0] = u'_';
        valido = false;
    }
    if (Identificador.size() > 25) {
        Identificador.truncate(25);
        valido = false;
    }
    for (QChar& c : Identificador) {
        const char16_t u = c.unicode();
        const bool permitido = u == u'_' || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
                               || (u >= u'0' && u <= u'9');
        // Accented letters fall outside the ranges: "Año" gives "A_o".
        if (!permitido) {
            c = u'_';
            valido = false;
        }
    }
    return valido;
}

void MemoAVariantArray(const QString& Texto, Variant& Lineas)
{
    Lineas = Variant::Null();
    QString texto = Texto;
    // Only a marker at the start is the grid's "(Memo)"; elsewhere it is text.
    if (texto.startsWith(u"(Memo)"))
        texto.remove(0, 6);
    if (texto.isEmpty())
        return;
    static const QString kFin = QStringLiteral("finmemo");
    // A closing CR LF already ends its line, so no separator is added before the mark: "a" plus CR
    // LF gives one element, not two.
    texto += texto.endsWith(u"\r\n") ? kFin + u'|' : u'|' + kFin + u'|';
    texto.remove(u'\r');
    texto.replace(u'\n', u'|');
    // The appended end mark is always found, so the loop ends.
    std::vector<Variant> elementos;
    for (const QStringView linea : QStringView(texto).split(u'|')) {
        // Stopping here also leaves out the empty piece after the final separator.
        if (linea == kFin)
            break;
        elementos.emplace_back(linea.toString());
    }
    if (elementos.empty())
        elementos.emplace_back(); // the array has bounds 0 to 0 from the start
    Lineas = Variant(std::move(elementos));
}
