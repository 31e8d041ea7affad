/*
 * Pins down the text routines: splitting, replacing, counting, classifying characters, trimming
 * endings, sorting lines and extracting bracketed text. The tests share no state; each passes
 * literal inputs and compares exact results, mostly edge cases such as empty arguments, missing
 * markers and mixed line breaks. Many expectations fix conventions a caller could not guess, so
 * changing one changes the routine's contract.
 */
#include "genew/common/RutinasTexto.h"

#include "support/TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(RutinasTexto, ExtraerElemento)
{
    // Indexes start at 0, and an index out of range gives an empty text. An empty separator means
    // "|". A longer separator is matched whole, so "A:B::C" split by "::" has "A:B" as its first
    // element.
    struct Case {
        int index;
        const char* text;
        const char* sep;
        const char* expected;
    } cases[] = {
        {1, "A|B|C", "", "B"},   {5, "A|B|C", "|", ""},  {-1, "A|B", "|", ""},
        {1, "A::B", "::", "B"},  {1, "A||C", "|", ""},   {2, "A||C", "|", "C"},
        {0, "", "|", ""},        {0, "A", "|", "A"},     {1, "A:B::C", "::", "C"},
        {2, "A|B|", "|", ""},    {0, "|x", "|", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtraerElemento(c.index, c.text, c.sep), c.expected) << c.index << " " << c.text;
}

TEST(RutinasTexto, ExtraerValorEntre)
{
    EXPECT_EQ(ExtraerValorEntre("x[a]y", "[", "]"), "a");
    // A missing start marker gives nothing, unlike a missing end marker.
    EXPECT_EQ(ExtraerValorEntre("xa]y", "[", "]"), "");
    EXPECT_EQ(ExtraerValorEntre("x[abc", "[", "]"), "abc");      // no end marker: to the end
    EXPECT_EQ(ExtraerValorEntre("x[ab[c]", "[", "]"), "ab");     // a second start marker cuts too
    EXPECT_EQ(ExtraerValorEntre("a|b|c", "", ""), "b");          // empty markers mean "|"
}

TEST(RutinasTexto, Sustituir)
{
    QString texto = "a-b-c";
    QString resultado;
    // The text is changed in place and also handed back in resultado. Replacement is a single
    // pass, so the new "--" is not searched again; an empty search text changes nothing.
    SustituirTexto("-", "--", texto, resultado);
    EXPECT_EQ(texto, "a--b--c");
    EXPECT_EQ(resultado, texto);
    SustituirTexto("", "x", texto, resultado);
    EXPECT_EQ(resultado, "a--b--c");

    // Passes repeat until nothing is left to replace: five spaces become three, then two, then
    // one.
    EXPECT_EQ(SustituirHastaEstable("  ", " ", "a     b"), "a b");
    EXPECT_EQ(SustituirHastaEstable("a", "aa", "a"), "aa"); // detour through a free character
    EXPECT_EQ(SustituirHastaEstable("", "x", "abc"), "abc");
    // Each pass creates a new match: "aaab", "aab", "ab", "b".
    EXPECT_EQ(SustituirHastaEstable("ab", "b", "aaab"), "b");

    // Holds every code from 0 to 255, so CaracterLibre has none left to offer for the detour.
    QString full;
    for (int c = 0; c < 256; ++c)
        full += QChar(static_cast<char16_t>(c));
    // No free character: the occurrences are deleted instead of replaced.
    EXPECT_EQ(SustituirHastaEstable("a", "xa", full + "a"), QString(full).remove('a'));
}

TEST(RutinasTexto, CaracterLibreYConteos)
{
    // The search runs down from 255 and gives the first code the text lacks.
    EXPECT_EQ(CaracterLibre("abc"), QString(QChar(255)));
    EXPECT_EQ(CaracterLibre(QString(QChar(255))), QString(QChar(254)));
    EXPECT_EQ(CaracterLibre(QString(QChar(0x4E00))), QString(QChar(255))); // codes above 255 don't count

    // Removing the inner "ab" from "aabb" leaves another "ab", hence 2.
    EXPECT_EQ(NumeroApariciones("ab", "aabb"), 2); // occurrences formed by a removal count
    // Matches do not overlap: "aaaa" holds two "aa", not three.
    EXPECT_EQ(NumeroApariciones("aa", "aaaa"), 2);
    EXPECT_EQ(NumeroApariciones("", "abc"), 0);
    EXPECT_EQ(NumeroApariciones("x", "abc"), 0);
    EXPECT_EQ(NumeroCaracteres('|', "a|b||c"), 3);
}

TEST(RutinasTexto, ClasesDeCaracter)
{
    // Longer texts are not judged by their first letter alone: "Z" is upper case but "Zona" is
    // not, while "Cod" is.
    struct Case {
        const char* text;
        bool lower, upper, digit;
    } cases[] = {
        {"a", true, false, false},  {"ñ", true, false, false},  {"Ñ", false, true, false},
        {"Z", false, true, false},  {"Cod", false, true, false}, {"Zona", false, false, false},
        {"Ábaco", false, false, false}, {"", false, false, false}, {"5", false, false, true},
        {"ü", true, false, false},  {"-", false, false, false},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(EsLetraMinuscula(t), c.lower) << c.text;
        EXPECT_EQ(EsLetraMayuscula(t), c.upper) << c.text;
        EXPECT_EQ(EsDigito(t), c.digit) << c.text;
    }
}

TEST(RutinasTexto, TerminacionesYVacios)
{
    EXPECT_EQ(Espacios(3), "   ");
    EXPECT_EQ(Espacios(-2), "");
    // Only one CR LF is removed per call, and a lone LF is not touched.
    EXPECT_EQ(QuitarCRLFFinal("a\r\n\r\n"), "a\r\n");
    EXPECT_EQ(QuitarCRLFFinal("a\n"), "a\n");
    // A CR LF is one break, a lone CR or LF another; the replacement may itself be a break.
    EXPECT_EQ(SustituirSaltosLinea("a\r\nb\nc\rd\n\re", "·"), "a·b·c·d··e");
    EXPECT_EQ(SustituirSaltosLinea("a\r\nb\rc", "\n"), "a\nb\nc");
    // An empty ending means the last character, whatever it is.
    EXPECT_EQ(QuitarTerminacion("ABC", ""), "AB");
    EXPECT_EQ(QuitarTerminacion("", ""), "");
    EXPECT_EQ(QuitarTerminacion("ABC", "BC"), "A");
    EXPECT_EQ(QuitarTerminacion("ABC", "X"), "ABC");
    EXPECT_EQ(QuitarTerminacion("BC", "ABC"), "BC");
    EXPECT_TRUE(EsTextoVacio(" \t\r\n  \r\n"));
    EXPECT_TRUE(EsTextoVacio(""));
    // A lone LF counts as content, whereas CR LF pairs, spaces and tabs do not.
    EXPECT_FALSE(EsTextoVacio("\n"));
    EXPECT_FALSE(EsTextoVacio(" x "));
}

TEST(RutinasTexto, OrdenarLineas)
{
    EXPECT_EQ(OrdenarLineas(""), "");
    // LF, CR and CR LF each split lines, but the result ends every line with CR LF, the last
    // included. Ñ sorts between n and p, not after z as its code would.
    EXPECT_EQ(OrdenarLineas("pera\nÑu\r\nmanzana\rnaranja\r\nPera"),
              QString::fromUtf8("manzana\r\nnaranja\r\nÑu\r\npera\r\nPera\r\n"));
}

TEST(RutinasTexto, NombreUnico)
{
    const QString a = NombreUnico();
    // Upper-case hexadecimal groups without braces; the anchors reject extra text around them.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(a)
                    .hasMatch())
        << a.toStdString();
    EXPECT_NE(a, NombreUnico());
}

TEST(RutinasTexto, TextosEntreParentesis)
{
    EXPECT_EQ(TextosEntreParentesis("f(x) + g(y)"), "x\r\ny");
    // Nested brackets are not paired: the first text runs from the outer opening to the first
    // closing, "a(b", and the second is "bc", without the bracket between. An opening that is
    // never closed gives nothing.
    EXPECT_EQ(TextosEntreParentesis("(a(b)c)"), "a(b\r\nbc");
    EXPECT_EQ(TextosEntreParentesis("sin nada"), "");
    EXPECT_EQ(TextosEntreParentesis("abierto (x"), "");
    EXPECT_EQ(TextosEntreParentesis("SUM(Importe)"), "Importe");
}
