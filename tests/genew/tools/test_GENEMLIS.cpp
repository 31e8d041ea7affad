// The list form's calculator: expressions with variables, groups, the
// decimal marks, division by zero and rounding to a multiple.
#include "genew/tools/GENEMLIS.h"

#include <gtest/gtest.h>

namespace {

TEST(CalculadoraLista, EvaluarExpresion)
{
    struct Caso {
        const char* expresion;
        const char* variables;
        double esperado;
    };
    const Caso casos[] = {
        {"2x3+1", "", 7},
        {"10:4", "", 2.5},
        {"12,3#0,5", "", 12.5},
        {"12.2#0.5", "", 12.0},
        {"12.25#0.5", "", 12.5},   // halves away from zero
        {"-12.25#0.5", "", -12.5},
        {"7#0", "", 7},            // a step of 0 leaves the value
        {"(1+2)*3", "", 9},
        {"((1+2)*(3+1))/2", "", 6},
        {"5/0", "", 0},
        {"4/0*3+1", "", 1},        // the term is 0 from the division on
        {"(1+2", "", 0},           // unmatched
        {"1+2)", "", 0},
        {"10-(2-5)", "", 13},      // "--" becomes "+"
        {"10+(2-5)", "", 7},
        {"2*-3", "", -6},          // the sign belongs to the number
        {" 1 , 5 + 1", "", 2.5},
        {"-4+10", "", 6},
        {"2*abc", "", 2},          // not a number: 1
        {"Cantidad*Precio", "Cantidad=3\r\nPrecio=2,5", 7.5},
        {"PrecioTotal-Precio", "Precio=1\r\nPrecioTotal=10", 9}, // one name inside another
        {"", "", 0},
        {"5+", "", 5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.expresion);
        EXPECT_NEAR(EvaluarExpresion(QString::fromUtf8(c.expresion), QString::fromUtf8(c.variables)), c.esperado, 1e-9);
    }
}

} // namespace
