/*
 * Drives the message and progress wrappers with fakes in place of the global hooks ServicioMensaje
 * and ServicioProgreso, and checks what reaches the fakes. A message takes one of three routes:
 * into MensajeProceso while the process is silent, to the hook otherwise, or to a plain dialog if
 * the hook is null. Progress has its own hook and ignores silence. Hooks, silence grade, log and
 * recordings are all globals, so the fixture resets them before each test.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/os/Dialogos.h"

#include "support/MensajesSimples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Llamada {
    QString tipo, texto, defecto, respuestaEntrada;
};
QList<Llamada> g_llamadas;
QString g_respuestaMarco;

// Respuesta carries the proposal in and the answer out, so the incoming value has to be recorded
// before it is overwritten.
void MarcoFalso(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    g_llamadas.append({Tipo, Texto, ValorDefecto, Respuesta});
    Respuesta = g_respuestaMarco;
}

QStringList g_progreso;

void ProgresoFalso(const QString& Funcion, const QString& Titulo, const QString& Mensaje, const QString& Valor)
{
    g_progreso << Funcion + "|" + Titulo + "|" + Mensaje + "|" + Valor;
}

class Wrappers : public ::testing::Test {
protected:
    void SetUp() override
    {
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
        g_llamadas.clear();
        g_progreso.clear();
        // No test passes this text in, so finding it in a caller's variable proves that the
        // frame's answer came back.
        g_respuestaMarco = "RESPUESTA";
        ServicioMensaje = &MarcoFalso;
        ServicioProgreso = &ProgresoFalso;
    }
    void TearDown() override
    {
        // The hooks outlive the fixture, so they are unset here to keep later tests from reaching
        // these fakes.
        ServicioMensaje = nullptr;
        ServicioProgreso = nullptr;
        GradoSilencioProceso.clear();
        MensajeProceso.clear();
    }
};

} // namespace

TEST_F(Wrappers, SilentProcessLogsInformationWarningsAndErrorsAfterCrLf)
{
    GradoSilencioProceso = "Silenciosa";
    MensajeAviso("A");
    MensajeInformacion("B");
    MensajeError("C");
    // The break goes before each text, the first included, so the log begins with CRLF and has
    // none at its end.
    EXPECT_EQ(MensajeProceso, CRLF + "A" + CRLF + "B" + CRLF + "C");
    EXPECT_TRUE(g_llamadas.isEmpty()); // nothing shown, so an error ends nothing
}

TEST_F(Wrappers, SilentConfirmationTakesItsDefaultAndQuestionKeepsItsAnswer)
{
    GradoSilencioProceso = "Silenciosa";
    for (const QString& defecto : {QString("SI"), QString("NO"), QString()}) {
        // A non-empty start shows that the variable is overwritten even when the default is empty.
        QString respuesta = "previa";
        MensajeConfirmacion("¿Seguro?", defecto, respuesta);
        EXPECT_EQ(respuesta, defecto);
    }
    QString respuesta = "propuesta";
    MensajePregunta("¿Nombre?", respuesta);
    EXPECT_EQ(respuesta, "propuesta");
    // Confirmations and questions leave no trace in the log, unlike the three message kinds.
    EXPECT_EQ(MensajeProceso, "");
    EXPECT_TRUE(g_llamadas.isEmpty());
}

TEST_F(Wrappers, OnlyTheExactGradeSilenciosaSilences)
{
    for (const QString& grado : {QString(), QString("silenciosa"), QString("Silencioso"), QString("Silenciosa ")}) {
        SCOPED_TRACE(grado.toStdString());
        // SetUp runs once per test, not per grade, so the list is emptied here for the count of 1
        // to hold.
        g_llamadas.clear();
        GradoSilencioProceso = grado;
        MensajeAviso("visible");
        ASSERT_EQ(g_llamadas.size(), 1);
        EXPECT_EQ(MensajeProceso, "");
    }
}

TEST_F(Wrappers, NotSilentEachWrapperCallsTheFrameWithItsLevelAndDefault)
{
    MensajeInformacion("i");
    MensajeAviso("a");
    MensajeError("e");
    QString confirmacion = "x";
    MensajeConfirmacion("c", "SI", confirmacion);
    QString pregunta = "propuesta";
    MensajePregunta("p", pregunta);

    // The question passes "NO" as its default although its caller gives none; the caller's
    // proposal travels as the incoming answer.
    const QList<Llamada> esperadas = {
        {"I", "i", "NO", ""}, {"A", "a", "NO", ""},          {"E", "e", "NO", ""},
        {"C", "c", "SI", "x"}, {"P", "p", "NO", "propuesta"},
    };
    // Stops the test on a mismatch, as the loop below would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(g_llamadas.size(), esperadas.size());
    for (int i = 0; i < esperadas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_llamadas[i].tipo, esperadas[i].tipo);
        EXPECT_EQ(g_llamadas[i].texto, esperadas[i].texto);
        EXPECT_EQ(g_llamadas[i].defecto, esperadas[i].defecto);
        EXPECT_EQ(g_llamadas[i].respuestaEntrada, esperadas[i].respuestaEntrada);
    }
    EXPECT_EQ(confirmacion, "RESPUESTA");
    EXPECT_EQ(pregunta, "RESPUESTA");
}

TEST_F(Wrappers, WithoutAFrameTextsArePlainMessagesAndNobodyIsAsked)
{
    ServicioMensaje = nullptr;
    MensajesSimples dialogos;
    MensajeInformacion("uno");
    MensajeAviso("dos");
    MensajeError("tres");
    // "SI" is both the default and the starting value, so the "NO" expected below can come from
    // neither.
    QString confirmacion = "SI";
    MensajeConfirmacion("¿Seguro?", "SI", confirmacion);
    QString pregunta = "propuesta";
    MensajePregunta("¿Nombre?", pregunta);
    EXPECT_EQ(dialogos.mensajes, QStringList({"uno", "dos", "tres"}));
    EXPECT_EQ(confirmacion, "NO");
    EXPECT_EQ(pregunta, "");
}

TEST_F(Wrappers, ProgressPassesItsArgumentsInOrderAlsoWhenSilent)
{
    GradoSilencioProceso = "Silenciosa";
    MostrarProgreso("ON", "Copia", "Copiando...", "x");
    MostrarProgreso("", "", "Tabla 2", "");
    MostrarProgreso("OFF", "", "", "");
    EXPECT_EQ(g_progreso, QStringList({"ON|Copia|Copiando...|x", "||Tabla 2|", "OFF|||"}));
    ServicioProgreso = nullptr;
    MostrarProgreso("ON", "Sin marco", "", ""); // nothing to drive, nothing happens
}
