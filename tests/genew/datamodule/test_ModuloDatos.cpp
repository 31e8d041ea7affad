/*
 * Runs a table of keys, value lists and expected texts through GetMsgIdioma with an empty
 * language, checking that $ names are filled in from the name=value lines.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(GetMsgIdioma, WithoutALanguageTheTextComesBackWithItsValues)
{
    struct Caso {
        QString clave, valores, esperado;
    };
    // "N=3" and "Total=10" turn "Registro $N de $Total" into "Registro 3 de 10"; a name without a
    // value keeps its $ form.
    const QList<Caso> casos = {
        {"", "N=3", ""},
        {"Información", "", "Información"},
        {"Registro $N de $Total", "N=3\r\nTotal=10", "Registro 3 de 10"},
        {"Sin valor $X", "Y=1", "Sin valor $X"},
        {"Línea sin nombre $", "sin igual", "Línea sin nombre $"},
        {"QRTitulo $N", "N=3", "QRTitulo $N"}, // report and label component names stay as they are
        {"LBTotal $N", "N=3", "LBTotal $N"},
    };
    IdiomaAplicacion.clear();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave.toStdString());
        EXPECT_EQ(TModuloDatos::GetMsgIdioma(c.clave, c.valores, ""), c.esperado);
    }
}
