/*
 * Checks the reading and writing of Name=Value lines, held in a text or a string list, plus
 * sections under bracketed headers and the SI/NO form of a boolean. Writers change the text or
 * list in place, so each step in their test starts from the result of the one before.
 */
#include "genew/common/RutinasOpciones.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(RutinasOpciones, LeerValor)
{
    const QString texto = "Codigo=7\r\nNombre=A=B";
    // Names match in any case, and the first "=" ends the name, so "Nombre=A=B" yields "A=B".
    // Blanks count: "Clave " is not "Clave". CR, LF or both end a line, and the first of two equal
    // names wins.
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"codigo", "Codigo=7\r\nNombre=A=B", "7"},
        {"Nombre", "Codigo=7\r\nNombre=A=B", "A=B"},
        {"Falta", "Codigo=7\r\nNombre=A=B", ""},
        {"Clave", "Clave =1", ""},
        {"b", "a=1\rb=2\nc=3", "2"},
        {"x", "x=1\r\nx=2", "1"},
        {"Opciones", "Sin igual\r\nOpciones=Silenciosa,XML\r\n", "Silenciosa,XML"},
    };
    for (const Case& c : cases) {
        // Shows that a missing name empties the variable instead of leaving it.
        QString valor = "basura";
        LeerValorTexto(c.name, c.text, valor);
        EXPECT_EQ(valor, c.expected) << c.name << " in " << c.text;
    }
    EXPECT_EQ(LeerValorTexto("Codigo", texto), "7");

    QString valor;
    LeerValorTextoDefecto("Modo", "Modo=", "Normal", valor);
    // A name that is present with an empty value still gets the default.
    EXPECT_EQ(valor, "Normal");
    LeerValorTextoDefecto("Modo", "Modo=Rapido", "Normal", valor);
    EXPECT_EQ(valor, "Rapido");

    TStringList lista(QStringList{"Titulo=Hola", "titulo=Adios"});
    LeerValorLista("TITULO", lista, valor);
    EXPECT_EQ(valor, "Hola");
}

TEST(RutinasOpciones, GrabarValor)
{
    QString texto = "A=1";
    GrabarValorTexto("B", "2", texto);
    EXPECT_EQ(texto, "A=1\r\nB=2\r\n");
    GrabarValorTexto("A", "", texto);
    // Writing an empty value deletes the line.
    EXPECT_EQ(texto, "B=2\r\n");
    GrabarValorTexto("b", "3=4", texto);
    // The whole line is replaced, so the name takes its new spelling too.
    EXPECT_EQ(texto, "b=3=4\r\n");
    GrabarValorTexto("B", "", texto);
    EXPECT_EQ(texto, "");
    GrabarValorTexto("Falta", "", texto);
    EXPECT_EQ(texto, "");

    TStringList lista;
    GrabarValorLista("X", "1", lista);
    GrabarValorLista("Y", "2", lista);
    GrabarValorLista("x", "9", lista);
    // An overwritten entry keeps its place: "x=9" stays ahead of "Y=2".
    EXPECT_EQ(lista.Text(), "x=9\r\nY=2\r\n");
}

TEST(RutinasOpciones, SeccionTexto)
{
    const QString texto = "[A]\r\nx=1\r\n[B]\r\ny=2\r\n";
    // The name may come with or without brackets, but its case must match.
    EXPECT_EQ(SeccionTexto("B", texto), "y=2\r\n");
    EXPECT_EQ(SeccionTexto("[A]", texto), "x=1\r\n");
    EXPECT_EQ(SeccionTexto("b", texto), "");
    EXPECT_EQ(SeccionTexto("", texto), texto);
    EXPECT_EQ(SeccionTexto("C", texto), "");
    EXPECT_EQ(SeccionTexto("B", "[A]\r\nx=1\r\n[B]"), ""); // header without CR LF
    EXPECT_EQ(SeccionTexto("A", "[A]\r\nv=a[b\r\n"), "v=a"); // a "[" in a value ends it
}

TEST(RutinasOpciones, SiNo)
{
    EXPECT_EQ(SiNo(true), "SI");
    EXPECT_EQ(SiNo(false), "NO");
}
