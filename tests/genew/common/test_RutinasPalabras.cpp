#include "genew/common/RutinasPalabras.h"

#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

TEST(RutinasPalabras, SepararPalabras)
{
    struct Case {
        const char16_t* texto;
        const char16_t* esperado;
    } cases[] = {
        {u"CodigoCliente", u"Codigo Cliente"},
        {u"Total2024", u"Total 2024"},
        {u"Codigo Cliente", u"Codigo Cliente"},
        {u"x", u"x"},
        {u"", u""},
        {u"nombreCliente", u"Cliente"},     // text before the first capital is dropped
        {u"IVAFactura", u"IVAFactura"},     // runs of capitals stay together
        {u"FacturaA", u"FacturaA"},         // a final capital after a word stays attached
        {u"Linea1", u"Linea 1"},            // a final digit is separated
        {u"Linea12", u"Linea 12"},
        {u"Serie2Numero", u"Serie 2 Numero"},
        {u"IVA21", u"IVA 21"},
        {u"A", u"A"},
        {u"AB", u"AB"},
        {u"Ab", u"Ab"},
        {u"abcD", u"abcD"},                 // no capital before the last character
        {u"abc", u"abc"},
        {u"ÁreaÚtil", u"Área Útil"},       // accented capitals start words too
        {u"CodigoCliente_", u"Codigo Cliente _"},
        {u"Codigo   Cliente", u"Codigo  Cliente"}, // double blanks collapse once
    };
    for (const Case& c : cases)
        EXPECT_EQ(SepararPalabras(QString::fromUtf16(c.texto)), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.texto).toStdString();
}

TEST(RutinasPalabras, AbreviarTexto)
{
    struct Case {
        const char16_t* texto;
        int letras;
        const char16_t* esperado;
    } cases[] = {
        {u"CodigoClienteFactura", 3, u"Cod.Cli.Factura"},
        {u"FechaDeEntrega", 1, u"F.D.Entrega"},
        {u"FechaDeEntrega", 0, u"F.D.Entrega"},   // fewer than one letter counts as one
        {u"FechaDeEntrega", -5, u"F.D.Entrega"},
        {u"Importe", 3, u"Importe"},              // one word
        {u"2Columnas", 3, u"2Columnas"},          // starts with a digit
        {u"ZonaCliente", 3, u"Cliente"},          // «Zon» sorts after "Z": left out
        {u"ZonaCliente", 1, u"Z.Cliente"},
        {u"ÁreaCliente", 3, u"Cliente"},          // an accented capital with more letters fails
        {u"ÁreaCliente", 1, u"Á.Cliente"},
        {u"TotalLinea1", 2, u"To.Li.1"},
        {u"CodigoCliente", 20, u"Codigo.Cliente"},
        {u"", 3, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AbreviarTexto(QString::fromUtf16(c.texto), c.letras), QString::fromUtf16(c.esperado))
            << QString::fromUtf16(c.texto).toStdString() << " " << c.letras;
}

TEST(RutinasPalabras, NormalizarIdentificador)
{
    struct Case {
        QString texto;
        QString identificador;
        bool valido;
    } cases[] = {
        {QString::fromUtf16(u"1ª Línea"), "___L_nea", false},
        {"Cliente_2", "Cliente_2", true},
        {"_x9", "_x9", true},
        {"", "", false},
        {"9", "_", false},
        {"a b", "a_b", false},
        {"tabla;DROP", "tabla_DROP", false},
        {QString(25, u'a'), QString(25, u'a'), true},
        {QString(30, u'a'), QString(25, u'a'), false},
        {"1" + QString(30, u'b'), "_" + QString(24, u'b'), false},
        {QString::fromUtf16(u"Año"), "A_o", false},
    };
    for (const Case& c : cases) {
        QString id = "previo";
        EXPECT_EQ(NormalizarIdentificador(c.texto, id), c.valido) << c.texto.toStdString();
        EXPECT_EQ(id, c.identificador) << c.texto.toStdString();
    }
}

namespace {

// The array's elements, or {"<Null>"}.
QStringList Elementos(const Variant& v)
{
    if (v.IsNull())
        return {"<Null>"};
    QStringList r;
    for (const Variant& e : v.Items())
        r << (e.IsEmpty() ? QStringLiteral("<Empty>") : e.AsString());
    return r;
}

} // namespace

TEST(RutinasPalabras, MemoAVariantArray)
{
    struct Case {
        QString texto;
        QStringList esperado;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},         // a final line break adds nothing
        {"(Memo)x", {"x"}},
        {"", {"<Null>"}},
        {"(Memo)", {"<Null>"}},
        {"\r\n", {""}},
        {"a\r\n\r\nb", {"a", "", "b"}},     // empty lines are kept
        {"a|b\r\nc", {"a", "b", "c"}},      // "|" splits a line
        {"a\nb", {"a", "b"}},
        {"a\rb", {"ab"}},                   // a lone CR is dropped
        {"a\r\nfinmemo\r\nb", {"a"}},        // a line "finmemo" ends the array
        {"finmemo", {"<Empty>"}},
        {"Nota (Memo) adjunta", {"Nota (Memo) adjunta"}}, // only a leading marker is dropped
    };
    for (const Case& c : cases) {
        Variant lineas = "previo";
        MemoAVariantArray(c.texto, lineas);
        EXPECT_EQ(Elementos(lineas), c.esperado) << c.texto.toStdString();
        EXPECT_TRUE(lineas.IsNull() || lineas.IsArray());
    }
}
