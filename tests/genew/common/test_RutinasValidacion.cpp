/*
 * Checks the validators of integers, reals, dates and times, both the result they return and the
 * warning they cause. The fixture installs MarcoFalso as the message service, so a warning ends up
 * in g_avisos instead of on screen. Format settings, the silence grade and the process log are
 * global and steer the outcome, so the fixture sets them before each test and resets them
 * afterwards.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasValidacion.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/rtl/FormatSettings.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

QStringList g_avisos;

// Stands in for the frame's message service; it records "tipo:texto" and leaves the answer
// argument untouched.
void MarcoFalso(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    g_avisos << Tipo + ":" + Texto;
}

class Validacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Day-month order and the decimal comma of the cases depend on these settings.
        FormatSettings() = TFormatSettings::Spanish();
        g_avisos.clear();
        // With a silence grade set, warnings would go to MensajeProceso and g_avisos would stay
        // empty.
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
        ServicioMensaje = &MarcoFalso;
    }
    void TearDown() override
    {
        // The service is cleared, not put back to an earlier value.
        ServicioMensaje = nullptr;
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
        FormatSettings() = TFormatSettings::Spanish();
    }
};

} // namespace

TEST_F(Validacion, ValidAndInvalidInputsWithTheirWarnings)
{
    using Rutina = bool (*)(const QString&, const QString&);
    // The validators share one signature, so a single table drives them; rutina only labels the
    // failure trace.
    struct Caso {
        const char* rutina;
        Rutina validar;
        QString texto, nombre;
        bool valido;
        QString aviso;
    };
    // 2147483647 is the largest 32-bit integer, and one more is rejected. Reals take a decimal
    // comma but no thousands separator. The first valid date is 02/01/1890, and seconds are
    // optional in a time. An empty name keeps the result but silences the warning.
    const QList<Caso> casos = {
        {"Entero", ValidarEntero, "-5", "", true, ""},
        {"Entero", ValidarEntero, "2147483647", "cantidad", true, ""},
        {"Entero", ValidarEntero, "2147483648", "cantidad", false, "¡El valor de cantidad es incorrecto! Repita por favor."},
        {"Entero", ValidarEntero, "12a", "cantidad", false, "¡El valor de cantidad es incorrecto! Repita por favor."},
        {"Entero", ValidarEntero, "", "cantidad", false, "¡El valor de cantidad es incorrecto! Repita por favor."},
        {"Entero", ValidarEntero, "x", "", false, ""},
        {"Real", ValidarReal, "1,5", "precio", true, ""},
        {"Real", ValidarReal, "-1,5E3", "precio", true, ""},
        {"Real", ValidarReal, "1.5.3", "precio", false, "¡El valor de precio es incorrecto! Repita por favor."},
        {"Real", ValidarReal, "1.000,5", "precio", false, "¡El valor de precio es incorrecto! Repita por favor."},
        {"Fecha", ValidarFecha, "01/01/1890", "alta", false, "¡La fecha de alta es incorrecta! Repita por favor."},
        {"Fecha", ValidarFecha, "31/12/1889", "alta", false, "¡La fecha de alta es incorrecta! Repita por favor."},
        {"Fecha", ValidarFecha, "02/01/1890", "alta", true, ""},
        {"Fecha", ValidarFecha, "29/02/2024", "alta", true, ""},
        {"Fecha", ValidarFecha, "30/02/2024", "alta", false, "¡La fecha de alta es incorrecta! Repita por favor."},
        {"Fecha", ValidarFecha, "", "alta", false, "¡La fecha de alta es incorrecta! Repita por favor."},
        {"Hora", ValidarHora, "23:59", "", true, ""},
        {"Hora", ValidarHora, "08:30:15", "entrada", true, ""},
        {"Hora", ValidarHora, "25:00", "entrada", false, "¡La hora de entrada es incorrecta! Repita por favor."},
        {"Hora", ValidarHora, "10:61", "entrada", false, "¡La hora de entrada es incorrecta! Repita por favor."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1(%2, %3)").arg(c.rutina, c.texto, c.nombre).toStdString());
        // Without this, warnings from earlier rows would be compared with this row's.
        g_avisos.clear();
        EXPECT_EQ(c.validar(c.texto, c.nombre), c.valido);
        // Comparing the whole list also catches a repeated or unexpected warning.
        EXPECT_EQ(g_avisos, c.aviso.isEmpty() ? QStringList() : QStringList{"A:" + c.aviso});
    }
}

TEST_F(Validacion, DatesFollowTheDayMonthOrderOfTheSettings)
{
    FormatSettings().ShortDateFormat = "mm/dd/yyyy";
    EXPECT_TRUE(ValidarFecha("01/02/1890", "alta")); // 2 January 1890
    // This is the check that tells the orders apart: 13 cannot be a month, while 01/02/1890 is
    // valid either way.
    EXPECT_FALSE(ValidarFecha("13/02/2020", ""));
    EXPECT_TRUE(g_avisos.isEmpty());
}

TEST_F(Validacion, SilentProcessLogsTheWarningInsteadOfShowingIt)
{
    GradoSilencioProceso = "Silenciosa";
    // Silence changes only where the warning goes; the result is still false.
    EXPECT_FALSE(ValidarHora("25:00", "entrada"));
    EXPECT_TRUE(g_avisos.isEmpty());
    // The line break comes before the text, even when the log was empty.
    EXPECT_EQ(MensajeProceso, CRLF + "¡La hora de entrada es incorrecta! Repita por favor.");
}
