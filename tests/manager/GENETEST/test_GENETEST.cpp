// The performance test on the embedded engine with a fake clock: the
// references, times and ratios shown, and what the tests leave behind.
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/kvo/KVOTable.h"
#include "manager/GENETEST.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TStatusBar.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace {

// Screenshots of the forms go beside the test programs, for review.
QString Captura(const QString& Nombre)
{
    // Creates the folder as well, because saving a picture into a missing one fails. A folder that
    // already exists is no problem.
    const QString carpeta = QCoreApplication::applicationDirPath() + QStringLiteral("/../test-artifacts/manager");
    QDir().mkpath(carpeta);
    return QDir(carpeta).absoluteFilePath(Nombre);
}

QStringList respuestas; // answers to the confirmations, in turn
// Each confirmation asked, as its kind, a colon and the text.
QStringList preguntas;

// Takes the place of the message service, so no dialog waits for a person. It notes the question
// and hands out the next answer, or the default one when none is left.
void Responder(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    preguntas << Tipo + ": " + Texto;
    Respuesta = respuestas.isEmpty() ? ValorDefecto : respuestas.takeFirst();
}

// Works on the databases that the base fixture sets up, and replaces the clock, the message
// service and two global settings while a test runs.
class Rendimiento : public EntornoEstructura {
protected:
    void SetUp() override
    {
        // The base goes first: the databases and the installation folder used below come from it.
        EntornoEstructura::SetUp();
        temporalesAnterior = AliasBaseDatosTemporales;
        nivelAnterior = NivelCapturaIncidencias;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        // Sends the working tables to the general database, which is where TablasTrabajo looks for
        // them.
        AliasBaseDatosTemporales = QStringLiteral("GENERAL");
        PathBaseDatosGeneral = CarpetaInstalacion(); // TEST and NOMBTTEM come from there
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY "
                            "(NombreTabla, OrdenCampo))");
        // The clock stands at 10:00:00 for the start and 40 seconds later after it.
        llamadas = 0;
        // Times are fractions of a day, so 10.0 / 24 is ten o'clock and 40.0 / 86400 is 40
        // seconds. Only the first call gives the base, so the first test measured takes 40 seconds
        // and any later one takes 0 until llamadas is set to 0 again.
        SetClock([this] {
            const TDateTime base = EncodeDate(2025, 6, 16) + 10.0 / 24;
            return llamadas++ == 0 ? base : base + 40.0 / 86400;
        });
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &Responder;
        respuestas.clear();
        preguntas.clear();
        // Built last, with everything it may use in place. Its constructor must not read the
        // clock: that would use up the first call, and the 40 seconds expected later would become
        // 0.
        form = new TfGENETEST(Application());
    }
    void TearDown() override
    {
        // The form goes first, while its databases are still there. The clock is reset before the
        // fixture disappears because its lambda holds this.
        delete form;
        ServicioMensaje = servicioAnterior;
        SetClock(nullptr);
        AliasBaseDatosTemporales = temporalesAnterior;
        NivelCapturaIncidencias = nivelAnterior;
        EntornoEstructura::TearDown();
    }
    // Lists the working tables that still exist, by the start of their names. An empty list means
    // that the tests have dropped all of theirs.
    QStringList TablasTrabajo() const
    {
        return Filas("GENERAL", "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME LIKE 'TEMP0%'");
    }

    TfGENETEST* form = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
    int llamadas = 0;
    QString temporalesAnterior, nivelAnterior;
};

TEST(RendimientoTextos, TimesAndRatiosAsShown)
{
    // The ratio is the reference over the elapsed time: 77 / 50 gives 154 %, and 1249 / 600 gives
    // 208,17 %. Times drop the fraction, so 38.5 shows as 38 seconds, and hours go past 24, so
    // 90061 seconds show as 25:01:01. A zero reference leaves the figure out of the ratio.
    const struct {
        double referencia, transcurrido;
        const char* tiempo;
        const char* ratio;
    } casos[] = {
        {77, 50, "00:01:17 ", "154 % "},       {150, 40, "00:02:30 ", "375 % "},
        {1249, 600, "00:20:49 ", "208,17 % "}, {38.5, 40, "00:00:38 ", "96,25 % "},
        {0, 12, "00:00:00 ", " % "},           {77, 0, "00:01:17 ", "7700 % "}, // zero elapsed counts as a second
        {3600 * 25 + 61, 1, "25:01:01 ", "9006100 % "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tiempo);
        EXPECT_EQ(TfGENETEST::TextoTiempo(c.referencia), QString::fromUtf8(c.tiempo));
        EXPECT_EQ(TfGENETEST::TextoRatio(c.referencia, c.transcurrido), QString::fromUtf8(c.ratio));
    }
}

// Runs the first test alone through its button's handler, which asks for no confirmation.
TEST_F(Rendimiento, WorkingTablesAreCreatedAndDroppedWithTheirReference)
{
    EXPECT_EQ(form->EditNumeroTablasTMP->Text(), "50");
    form->EditNumeroTablasTMP->SetText("25");
    form->pbEjecutar_Test1Click(form);
    EXPECT_EQ(form->EditReferenciaTest1->Caption(), "00:00:38 "); // half of 00:01:17
    EXPECT_EQ(form->EditTiempoTest1->Caption(), "00:00:40 ");
    // The ratio uses the exact reference, 38.5 / 40 = 96,25 %, and not the 38 seconds shown, which
    // would give 95 %.
    EXPECT_EQ(form->EditRatioTest1->Caption(), "96,25 % ");
    EXPECT_TRUE(form->StatusBar1->SimpleText().isEmpty());
    EXPECT_TRUE(form->Memo1->toPlainText().startsWith("     Los datos de Referencia"));
    EXPECT_TRUE(TablasTrabajo().isEmpty());
    EXPECT_TRUE(preguntas.isEmpty()) << preguntas.join("\n").toStdString();
}

// Text that is no number counts as zero, so the scaled reference is zero too and no working table
// is left.
TEST_F(Rendimiento, ABoxThatIsNoNumberRunsNothingAndShowsAZeroReference)
{
    // Member pointers let one loop go through the three tests, each with its own box and reference
    // label.
    const struct {
        int test;
        TEdit* TfGENETEST::*numero;
        TLabel* TfGENETEST::*referencia;
    } casos[] = {
        {1, &TfGENETEST::EditNumeroTablasTMP, &TfGENETEST::EditReferenciaTest1},
        {2, &TfGENETEST::EditNumeroRegistrosTMP, &TfGENETEST::EditReferenciaTest2},
        {3, &TfGENETEST::EditNumeroRegistrosBD, &TfGENETEST::EditReferenciaTest3},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.test);
        (form->*c.numero)->SetText("abc");
        llamadas = 0;
        form->EjecutarTest(c.test);
        EXPECT_EQ((form->*c.referencia)->Caption(), "00:00:00 ");
    }
    EXPECT_TRUE(TablasTrabajo().isEmpty());
}

// The three tests as "Realizar todos los test" runs them.
TEST_F(Rendimiento, AllTestsLeaveNeitherWorkingTablesNorRecords)
{
    // A record that was there before the run, to show below what the third test does to the table.
    Ejecutar("EMPRESA1", "INSERT INTO TEST (Codigo, Descripcion) VALUES (5, 'antes')");
    form->EditNumeroTablasTMP->SetText("20");
    form->EditNumeroRegistrosTMP->SetText("150");
    form->EditNumeroRegistrosBD->SetText("120");
    respuestas = {"SI"};
    // Makes the next clock reading the 10:00:00 one again, so the first of the three tests gets
    // the 40 seconds.
    llamadas = 0;
    form->pbEjecutar2_TodosClick(form);
    EXPECT_EQ(preguntas, QStringList({"C: ¿Está seguro de querer iniciar el proceso con todos los tests?"}));
    // 20 tables of the default 50 give 77 * 20 / 50 = 30.8 seconds, shown without the fraction.
    EXPECT_EQ(form->EditReferenciaTest1->Caption(), "00:00:30 ");
    EXPECT_EQ(form->EditReferenciaTest2->Caption(), "00:00:02 ");
    EXPECT_EQ(form->EditReferenciaTest3->Caption(), "00:00:14 ");
    // The clock moves 40 seconds in the first test only.
    EXPECT_EQ(form->EditTiempoTest1->Caption(), "00:00:40 ");
    // 30.8 / 40 is 0.77.
    EXPECT_EQ(form->EditRatioTest1->Caption(), "77 % ");
    EXPECT_EQ(form->EditTiempoTest3->Caption(), "00:00:00 ");
    // The exact reference is 14.988 seconds, shown above as 14. Divided by one second it gives
    // 1498,8 %.
    EXPECT_EQ(form->EditRatioTest3->Caption(), "1498,8 % "); // no time counts as a second
    EXPECT_TRUE(form->StatusBar1->SimpleText().isEmpty());
    EXPECT_TRUE(TablasTrabajo().isEmpty());
    // The third test leaves the table empty, so the record inserted at the start has gone too.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM TEST"), QStringList({"0"}));
    form->show();
    EXPECT_TRUE(form->grab().save(Captura("TestRendimiento.png")));

    // "NO" runs nothing.
    preguntas.clear();
    respuestas = {"NO"};
    // Had the test run, this text would have turned the reference into 00:00:00. The old 00:00:30
    // still showing proves that nothing was started.
    form->EditNumeroTablasTMP->SetText("abc");
    form->pbEjecutar2_TodosClick(form);
    EXPECT_EQ(preguntas.size(), 1);
    EXPECT_EQ(form->EditReferenciaTest1->Caption(), "00:00:30 ");
}

// The default numbers, and test 2 past the small integer's range (its
// records beyond 32767 are cancelled and the loop goes on): minutes of
// work, so only on demand (QUORIX_PRUEBAS_LENTAS=1).
TEST_F(Rendimiento, DefaultNumbersAndRecordsPastTheSmallInteger_Lenta)
{
    // Any other value, or none, skips the test. The fixture has been set up by then, and TearDown
    // still cleans it.
    if (qEnvironmentVariable("QUORIX_PRUEBAS_LENTAS") != "1")
        GTEST_SKIP() << "lenta: QUORIX_PRUEBAS_LENTAS=1 la ejecuta";
    respuestas = {"SI"};
    form->pbEjecutar2_TodosClick(form);
    EXPECT_EQ(form->EditReferenciaTest1->Caption(), "00:01:17 ");
    EXPECT_EQ(form->EditReferenciaTest2->Caption(), "00:02:30 ");
    EXPECT_EQ(form->EditReferenciaTest3->Caption(), "00:20:49 ");
    // Three more than 32767, the largest SMALLINT, so the loop has to get past records that cannot
    // be stored.
    form->EditNumeroRegistrosTMP->SetText("32770");
    // The full run above has used the first clock reading, so without this test 2 would show 0
    // seconds.
    llamadas = 0;
    form->EjecutarTest(2);
    EXPECT_EQ(form->EditTiempoTest2->Caption(), "00:00:40 ");
    EXPECT_TRUE(TablasTrabajo().isEmpty());
    // The one question is the confirmation of the full run. Neither running test 2 directly nor
    // its cancelled records ask anything.
    EXPECT_EQ(preguntas.size(), 1) << preguntas.join("\n").toStdString();
}

} // namespace
