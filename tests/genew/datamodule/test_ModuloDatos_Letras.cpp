// Amounts in Spanish words: numbers (masculine and feminine), cents, signs,
// the euro wording and the limit of nine whole digits.
#include "genew/datamodule/ModuloDatos.h"
#include "platform/rtl/Exceptions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// One row of the tables below. The loops read Esperado as UTF-8 and compare the whole text, so
// blanks count: NumeroEnLetras ends its words with one, ImporteEnLetrasConMoneda does not.
struct Caso {
    // A double, so an amount such as 1.005 arrives slightly off its decimal value and the rounding
    // to cents has to allow for it.
    double Valor;
    const char* Esperado;
};

// An empty first argument gives masculine words in lower case. "Cien" stands alone or before "mil"
// and "millones", and turns into "ciento" when tens or units follow: 100000 is "cien mil", 101000
// "ciento uno mil".
TEST(NumeroEnLetras, WholeNumbersMasculine)
{
    // A group of three digits that is zero leaves no word, so 1001000 is "un millon mil". One
    // thousand is plain "mil", and "uno" shortens to "un" before millions but not before "mil":
    // 21000000 gives "veintiun millones", 21000 "veintiuno mil".
    const Caso casos[] = {
        {0, "cer0 "},
        {1, "uno "},
        {5, "cinco "},
        {10, "diez "},
        {16, "dieciseis "},
        {20, "veinte "},
        {21, "veintiuno "},
        {22, "veintidos "},
        {30, "treinta "},
        {31, "treinta y uno "},
        {99, "noventa y nueve "},
        {100, "cien "},
        {101, "ciento uno "},
        {110, "ciento diez "},
        {121, "ciento veintiuno "},
        {200, "doscientos "},
        {555, "quinientos cincuenta y cinco "},
        {1000, "mil "},
        {1001, "mil uno "},
        {1100, "mil cien "},
        {2000, "dos mil "},
        {21000, "veintiuno mil "},
        {31000, "treinta y uno mil "},
        {100000, "cien mil "},
        {101000, "ciento uno mil "},
        {200000, "doscientos mil "},
        {1000000, "un millon "},
        {1000001, "un millon uno "},
        {1001000, "un millon mil "},
        {2000000, "dos millones "},
        {21000000, "veintiun millones "},
        {31000000, "treinta y un millones "},
        {100000000, "cien millones "},
        {200000000, "doscientos millones "},
        {500500500, "quinientos millones quinientos mil quinientos "},
        {1234567, "un millon doscientos treinta y cuatro mil quinientos sesenta y siete "},
        {999999999, "novecientos noventa y nueve millones novecientos noventa y nueve mil novecientos noventa y "
                    "nueve "},
    };
    // The value is added to the failure text to tell which row failed; EXPECT_EQ lets the
    // remaining rows run.
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroEnLetras("", caso.Valor), QString::fromUtf8(caso.Esperado)) << caso.Valor;
}

// Cents are read as a number of hundredths, so 0.5 is "cincuenta" and 2.01 ends in "uno". The sign
// depends on the rounded amount: -0.001 becomes zero and loses its "menos".
TEST(NumeroEnLetras, CentsAndSigns)
{
    const Caso casos[] = {
        {35.50, "treinta y cinco con cincuenta "},
        {0.5, "cer0 con cincuenta "},
        {2.01, "dos con uno "},
        {1.21, "uno con veintiuno "},
        {100.99, "cien con noventa y nueve "},
        {1.005, "uno con uno "},  // halves go up despite the binary error
        {1.004, "uno "},          // rounded to no cents: no "con"
        {1.999, "dos "},          // rounded up into the next whole number
        {999999999.99, "novecientos noventa y nueve millones novecientos noventa y nueve mil novecientos noventa y "
                       "nueve con noventa y nueve "},
        {-5, "menos cinco "},
        {-1000000, "menos un millon "},
        {-35.5, "menos treinta y cinco con cincuenta "},
        {-0.5, "menos cer0 con cincuenta "}, // the sign is not lost below one
        {-0.001, "cer0 "},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroEnLetras("", caso.Valor), QString::fromUtf8(caso.Esperado)) << caso.Valor;
}

// The feminine option also switches to capitals. It reaches thousands, units and cents.
TEST(NumeroEnLetras, FeminineInCapitals)
{
    const Caso casos[] = {
        {1, "UNA "},
        {21, "VEINTIUNA "},
        {200, "DOSCIENTAS "},
        {555, "QUINIENTAS CINCUENTA Y CINCO "},
        {500000000, "QUINIENTOS MILLONES "},
        {21000, "VEINTIUNA MIL "},
        {201000000, "DOSCIENTOS UN MILLONES "}, // the millions keep their masculine forms
        {1.21, "UNA CON VEINTIUNA "},
        {0, "CER0 "},
        {-31, "MENOS TREINTA Y UNA "},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(NumeroEnLetras("FEMENINO", caso.Valor), QString::fromUtf8(caso.Esperado)) << caso.Valor;
    // The option is found inside a longer text and in lower case too.
    EXPECT_EQ(NumeroEnLetras("Decimales=2,femenino", 300), "TRESCIENTAS ");
}

TEST(ImporteEnLetrasConMoneda, EuroWording)
{
    const Caso casos[] = {
        {0, "CER0 EUROS"},
        {1, "UNO EURO"},
        {2, "DOS EUROS"},
        {21, "VEINTIUNO EUROS"},
        {100, "CIEN EUROS"},
        {200, "DOSCIENTOS EUROS"},
        {500, "QUINIENTOS EUROS"},
        {0.55, "CER0 EUROS CON CINCUENTA Y CINCO CENTS"},
        {1000, "MIL EUROS"},
        {1000000, "UN MILLON EUROS"},
        {2000000, "DOS MILLONES EUROS"},
        {35.50, "TREINTA Y CINCO EUROS CON CINCUENTA CENTS"},
        {2.01, "DOS EUROS CON UNO CENT"},
        {1.01, "UNO EURO CON UNO CENT"},
        {1.21, "UNO EURO CON VEINTIUNO CENTS"},
        {0.5, "CER0 EUROS CON CINCUENTA CENTS"},
        {0.999, "UNO EURO"},
        {-5, "MENOS CINCO EUROS"},
        {-1, "MENOS UNO EURO"},
        {-200.25, "MENOS DOSCIENTOS EUROS CON VEINTICINCO CENTS"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TModuloDatos::ImporteEnLetrasConMoneda(caso.Valor, 1), QString::fromUtf8(caso.Esperado))
            << caso.Valor;
    // the currency code takes no part
    EXPECT_EQ(TModuloDatos::ImporteEnLetrasConMoneda(35.5, 7), "TREINTA Y CINCO EUROS CON CINCUENTA CENTS");
}

TEST(NumeroEnLetras, AmountsThatCannotBeWritten)
{
    const struct {
        double Valor;
        const char* Mensaje;
    } casos[] = {
        {1000000000.0, "El importe 1.000.000.000,00 es demasiado grande para escribirlo en letras: el máximo es "
                       "999.999.999,99."},
        {-2500000000.0, "El importe -2.500.000.000,00 es demasiado grande para escribirlo en letras: el máximo es "
                        "999.999.999,99."},
        {999999999.996, "El importe 1.000.000.000,00 es demasiado grande para escribirlo en letras: el máximo es "
                        "999.999.999,99."},
        {std::numeric_limits<double>::quiet_NaN(), "El valor no es un número: no se puede escribir en letras."},
        {std::numeric_limits<double>::infinity(), "El valor no es un número: no se puede escribir en letras."},
    };
    for (const auto& caso : casos) {
        // Caught by hand because the message is compared as well as the type.
        try {
            NumeroEnLetras("", caso.Valor);
            // Reached only when nothing was thrown; without it, a normal return would pass
            // unnoticed.
            ADD_FAILURE() << caso.Valor;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(caso.Mensaje)) << caso.Valor;
        }
        // The euro wording must refuse the same values; here only the exception type is checked.
        EXPECT_THROW(TModuloDatos::ImporteEnLetrasConMoneda(caso.Valor, 1), EConvertError) << caso.Valor;
    }
}

} // namespace
