/*
 * Checks the conversions between colours or font styles and their names, in both directions. The
 * table kTabla serves the reading of names and the round trip through NombreColor; the other tests
 * carry their own rows, chosen for limits and spellings. The function that resolves system colours
 * is shared state, so the test that replaces it also removes it.
 */
#include "genew/common/RutinasColores.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Two names for one value. Values may repeat between rows, as 0x808080 and 0xC0C0C0 do, so a value
// does not always lead back to the same name, and the round trip compares colours instead of
// names.
struct Nombrado {
    const char* espanol;
    const char* constante;
    TColor valor;
};

// Colours in the platform's BGR order (0x00BBGGRR).
const Nombrado kTabla[] = {
    {"Negro", "clBlack", 0x000000},          {"Rojo Oscuro", "clMaroon", 0x000080},
    {"Rojo", "clRed", 0x0000FF},             {"Verde", "clGreen", 0x008000},
    {"Oliva", "clOlive", 0x008080},          {"Verde Claro", "clLime", 0x00FF00},
    {"Amarillo", "clYellow", 0x00FFFF},      {"Azul Marino", "clNavy", 0x800000},
    {"Purpura", "clPurple", 0x800080},       {"Esmeralda", "clTeal", 0x808000},
    {"Gris Oscuro", "clDkGray", 0x808080},   {"Gris", "clGray", 0x808080},
    {"Gris Claro", "clLtGray", 0xC0C0C0},    {"Plateado", "clSilver", 0xC0C0C0},
    {"Azul", "clBlue", 0xFF0000},            {"Fucsia", "clFuchsia", 0xFF00FF},
    {"Aguamarina", "clAqua", 0xFFFF00},      {"Blanco", "clWhite", 0xFFFFFF},
    {"Gris Medio", "clMedGray", 0xA4A0A0},   {"Verde Claro 2", "clMoneyGreen", 0xC0DCC0},
    {"Azul Celeste", "clSkyBlue", 0xF0CAA6}, {"Crema", "clCream", 0xF0FBFF},
};

} // namespace

TEST(RutinasColores, ColorDeNombre)
{
    for (const Nombrado& c : kTabla) {
        EXPECT_EQ(ColorDeNombre(c.espanol), c.valor) << c.espanol;
        EXPECT_EQ(ColorDeNombre(c.constante), c.valor) << c.constante;
    }
    // Whole text, case-sensitive; anything else is black.
    for (const char* otro : {"rojo", "ROJO", "clred", "Rojo ", " Rojo", "Gris claro", "", "xyz"})
        EXPECT_EQ(ColorDeNombre(otro), 0) << otro;
}

// Text that is neither a known name nor a whole number gives 0, as "12,5" does. System colours are
// negative when written in decimal: -16777201 is 0xFF00000F in 32 bits, which is clBtnFace.
TEST(RutinasColores, ColorDeNombreONumero)
{
    struct Case {
        const char* texto;
        TColor esperado;
    } cases[] = {
        {"255", 255},  {"Azul", 0xFF0000}, {"clMedGray", 0xA4A0A0}, {"Negro", 0},
        {"xyz", 0},    {"", 0},           {"12,5", 0},             {"-16777201", clBtnFace},
        {"16777215", clWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorDeNombreONumero(c.texto), c.esperado) << c.texto;
}

// A colour without a name is written as a signed decimal number, so 0x0000FE gives "254".
// ColorDeNombreONumero reads both forms.
TEST(RutinasColores, NombreColor)
{
    struct Case {
        TColor color;
        const char* esperado;
    } cases[] = {
        {0x808080, "Gris Oscuro"}, {0xC0C0C0, "Gris Claro"}, // the first of two Spanish names
        {clRed, "Rojo"},           {0, "Negro"},             {clCream, "Crema"},
        {12345, "12345"},          {clBtnFace, "-16777201"}, {0x0000FE, "254"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NombreColor(c.color), c.esperado) << c.color;
    // Every colour of the table reads back from its written name.
    for (const Nombrado& c : kTabla)
        EXPECT_EQ(ColorDeNombre(NombreColor(c.valor)), c.valor) << c.espanol;
}

// The six digits keep the stored order, blue first: clRed is 0x0000FF and gives "0000FF", not the
// "FF0000" used on the web. System colours are first turned into a real colour.
TEST(RutinasColores, ColorAHexadecimal)
{
    struct Case {
        TColor color;
        const char* esperado;
    } cases[] = {
        {clRed, "0000FF"},    {clBlue, "FF0000"},     {clLime, "00FF00"},
        {0x123456, "123456"}, {0xABCDEF, "ABCDEF"},   {0, "000000"},
        {clBtnFace, "F0F0F0"}, {clInfoBk, "E1FFFF"}, {clWindowText, "000000"},
        {TColor(0xFF0000FF), "000000"}, // no system colour of that index
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorAHexadecimal(c.color), c.esperado) << c.color;
}

TEST(RutinasColores, ColorAHexadecimalConResolverDeLaInterfaz)
{
    // The resolver receives the index without the high byte that marks a system colour: clBtnFace,
    // 0xFF00000F, arrives as 15.
    AsignarResolverColorSistema([](int indice) { return indice == 15 ? TColor(0x332211) : clBlack; });
    EXPECT_EQ(ColorAHexadecimal(clBtnFace), "332211");
    EXPECT_EQ(ColorAHexadecimal(clRed), "0000FF"); // plain colours are not asked
    // Passing nullptr brings back the built-in colours, as the next check confirms. Left in place,
    // the resolver would change the results of later tests.
    AsignarResolverColorSistema(nullptr);
    EXPECT_EQ(ColorAHexadecimal(clBtnFace), "F0F0F0");
}

// 255 means that the name is unknown. Case and accents count, so "fsStrikeOut" and "Itálica" are
// rejected while "fsStrikeout" and "Italica" are accepted.
TEST(RutinasColores, EstiloFuenteDeNombre)
{
    struct Case {
        const char* nombre;
        int esperado;
    } cases[] = {
        {"fsBold", 0},      {"Negrita", 0},   {"fsItalic", 1},    {"Italica", 1},
        {"fsUnderline", 2}, {"Subrayado", 2}, {"fsStrikeout", 3}, {"Tachado", 3},
        {"bold", 255},      {"negrita", 255}, {"fsStrikeOut", 255}, {"", 255}, {"Itálica", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EstiloFuenteDeNombre(c.nombre), c.esperado) << c.nombre;
}

// Only a set with exactly one style has a name; an empty or combined set gives an empty text. The
// byte 0x11 has bits 0 and 4 set, and bit 4 is ignored, which leaves fsBold.
TEST(RutinasColores, NombreEstiloFuente)
{
    struct Case {
        TFontStyles estilos;
        const char* esperado;
    } cases[] = {
        {{fsBold}, "fsBold"},
        {{fsItalic}, "fsItalic"},
        {{fsUnderline}, "fsUnderline"},
        {{fsStrikeOut}, "fsStrikeout"},
        {{}, ""},
        {{fsBold, fsItalic}, ""},
        {{fsUnderline, fsStrikeOut, fsBold}, ""},
        {TFontStyles::FromByte(0x11), "fsBold"}, // only the four style bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(NombreEstiloFuente(c.estilos), c.esperado) << int(c.estilos.Byte());
    // The ordinal of a name is the bit of its style in a set.
    const char* pares[][2] = {
        {"Negrita", "fsBold"}, {"Italica", "fsItalic"}, {"Subrayado", "fsUnderline"}, {"Tachado", "fsStrikeout"}};
    // For example, "Subrayado" gives 2, Include sets bit 2, and the set is named "fsUnderline". A
    // change in either numbering breaks this agreement.
    for (const auto& p : pares) {
        TFontStyles s;
        s.Include(TFontStyle(EstiloFuenteDeNombre(p[0])));
        EXPECT_EQ(NombreEstiloFuente(s), p[1]) << p[0];
    }
}
