// The inactivity exit on a moved clock, the activity of the configured
// forms, and the start of the internal-messaging program.
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/component/TApplication.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ApplicationTerminate.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TForm.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Every moment in these tests is counted from this fixed one, so no result depends on the real
// clock.
const TDateTime Inicio = EncodeDate(2026, 3, 2) + EncodeTime(9, 0, 0, 0);

// A TDateTime counts in days, so minutes are divided by MinsPerDay before they are added:
// Minutos(12) is 9:12 of the start day.
TDateTime Minutos(double m) { return Inicio + m / MinsPerDay; }

// The clock reads the member ahora and the terminate hook counts in finales, so a test moves time
// by assigning a value and sees a request to end as a number, while the test program itself goes
// on.
class Inactividad : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TDateTime ahora = Inicio;
    int finales = 0;
    TTerminateHook anterior;
    QString tiempoAnterior;

    void SetUp() override
    {
        tiempoAnterior = TiempoForzarTerminacionAplicacion;
        SetClock([this] { return ahora; });
        anterior = SetTerminateHook([this] { ++finales; });
    }
    // Both hooks capture this fixture, so they must be gone before it is destroyed; otherwise a
    // later clock reading or end request would use a dead object.
    void TearDown() override
    {
        SetTerminateHook(anterior);
        SetClock(nullptr);
        TiempoForzarTerminacionAplicacion = tiempoAnterior;
    }
    // One tick of the timer at that minute; true when the program was asked to end.
    bool Tick(double minuto)
    {
        ahora = Minutos(minuto);
        // finales keeps growing through all the cases of a test, so only the difference across
        // this call tells whether this tick asked for the end.
        const int antes = finales;
        // The handler is called directly, which spares the test the real 15 seconds and an event
        // loop.
        marco.TimerAplicacionTimer(&marco);
        return finales > antes;
    }
};

} // namespace

TEST_F(Inactividad, TheProgramEndsAfterTheMinutesWithoutActivity)
{
    struct Caso {
        const char* minutos;
        double tick;
        bool termina;
    };
    // The first two rows lie one second before and one second after the tenth minute. The blanks
    // around 10 show that the text is trimmed. The last three rows tick at 0.25 minutes, which is
    // 15 seconds, the first interval of the timer.
    const Caso casos[] = {
        {"10", 9 + 59.0 / 60, false},
        {"10", 10 + 1.0 / 60, true},
        {" 10 ", 10 + 1.0 / 60, true},
        {"abc", 0.25, true}, // not a number: 0 minutes
        {"0", 0.25, true},
        {"-3", 0.25, true},
    };
    for (const Caso& c : casos) {
        TiempoForzarTerminacionAplicacion = QString::fromLatin1(c.minutos);
        // The previous case left the clock at its tick, so it goes back to the start before the
        // control begins to count from it.
        ahora = Inicio;
        marco.IniciarControlInactividad();
        ASSERT_TRUE(marco.TimerAplicacion->isActive());
        EXPECT_EQ(marco.TimerAplicacion->interval(), 15000);
        EXPECT_EQ(Tick(c.tick), c.termina) << c.minutos << " at " << c.tick;
        // Asked once: the timer stops with the request.
        EXPECT_EQ(marco.TimerAplicacion->isActive(), !c.termina) << c.minutos;
    }

    // Without the setting the timer never runs.
    marco.TimerAplicacion->stop();
    TiempoForzarTerminacionAplicacion.clear();
    ahora = Inicio;
    marco.IniciarControlInactividad();
    EXPECT_FALSE(marco.TimerAplicacion->isActive());
    // The moment of the last activity holds the start even though no limit is set.
    EXPECT_EQ(UltimaActividad, Inicio);
}

TEST_F(Inactividad, MouseMovesAndKeyReleasesOnAConfiguredFormCountAsActivity)
{
    TForm form(Application());
    auto* capa = new QVBoxLayout(&form);
    auto* edit = new TEdit(&form, &form);
    capa->addWidget(edit);
    // ConfigurarForm is what ties the form's events to UltimaActividad, so it has to run before
    // the first event is sent.
    marco.ConfigurarForm(&form);
    form.show();
    edit->setFocus();

    TiempoForzarTerminacionAplicacion = QStringLiteral("10");
    marco.IniciarControlInactividad();

    // A move over a control at minute 8 puts the exit at minute 18.
    ahora = Minutos(8);
    QMouseEvent movimiento(QEvent::MouseMove, QPointF(5, 5), edit->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
    // The event goes to the edit and not to the form, so this covers movement over a child
    // control. sendEvent delivers before it returns, so the result can be checked at once.
    QApplication::sendEvent(edit, &movimiento);
    EXPECT_EQ(UltimaActividad, Minutos(8));
    // Twelve minutes have passed since the start but only four since the move. Without the move
    // this tick would have ended the program.
    EXPECT_FALSE(Tick(12));

    // A key released at minute 15 puts it at minute 25.
    ahora = Minutos(15);
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(UltimaActividad, Minutos(15));
    // 24.9 is 9.9 minutes after the key and 25.1 is 10.1 minutes after it, one on each side of the
    // limit of 10.
    EXPECT_FALSE(Tick(24.9));
    EXPECT_TRUE(Tick(25.1));
}

TEST_F(Inactividad, AFormsOwnHandlersStay)
{
    TForm form(Application());
    int movimientos = 0, teclas = 0;
    // Both handlers are in place before ConfigurarForm runs, which then leaves them alone. The
    // price is that such a form doesn't report its activity.
    form.OnMouseMove = [&](TComponent*, TShiftState, int, int) { ++movimientos; };
    form.OnKeyUp = [&](TComponent*, int&, TShiftState) { ++teclas; };
    marco.ConfigurarForm(&form);
    form.show();
    // Zero is a mark no recorded activity could leave, since the test clock stands at Inicio;
    // finding it again at the end proves nothing was noted.
    UltimaActividad = 0;
    QMouseEvent movimiento(QEvent::MouseMove, QPointF(3, 4), form.mapToGlobal(QPointF(3, 4)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &movimiento);
    QTest::keyClick(&form, Qt::Key_B);
    EXPECT_EQ(movimientos, 1);
    EXPECT_EQ(teclas, 1);
    EXPECT_EQ(UltimaActividad, 0);
}

namespace {

// Records each request and starts no process. The waiting variant goes through Iniciar, so
// Llamadas holds both kinds in the order they came.
class LanzadorFalso : public TLanzadorProcesos {
public:
    int Iniciar(const QString& programa, const QStringList& argumentos) override
    {
        // The program goes first and its arguments after it in one list, so a test compares the
        // whole call, including where one argument ends and the next begins.
        Llamadas << (QStringList{programa} + argumentos);
        return 2; // not found: nobody is told
    }
    int IniciarYEsperar(const QString& programa, const QStringList& argumentos) override
    {
        return Iniciar(programa, argumentos);
    }
    QList<QStringList> Llamadas;
};

class Mensajeria : public ::testing::Test {
protected:
    TfGENEINIC marco;
    LanzadorFalso lanzador;
    TLanzadorProcesos* lanzadorAnterior = nullptr;
    QTemporaryDir carpeta;
    QString ini, ejecutable, usuario, clave;
    bool activada = false;

    void SetUp() override
    {
        ini = ArchivoINI;
        ejecutable = DirectorioEjecutable;
        usuario = CodigoUsuarioActual;
        clave = ClaveAccesoUsuarioActual;
        activada = MensajeriaInternaActivada;
        // Only the path is set here. The file doesn't exist until EscribirINI runs, so a call made
        // before that works without settings.
        ArchivoINI = carpeta.filePath("ZAVUVO.INI");
        DirectorioEjecutable = carpeta.path() + u'/';
        CodigoUsuarioActual = QStringLiteral("ANA");
        ClaveAccesoUsuarioActual = QStringLiteral("s3creta");
        MensajeriaInternaActivada = true;
        // The launcher is a member of the fixture, so TearDown must put the former one back before
        // this one is destroyed.
        lanzadorAnterior = SetLanzadorProcesos(&lanzador);
    }
    void TearDown() override
    {
        SetLanzadorProcesos(lanzadorAnterior);
        ArchivoINI = ini;
        DirectorioEjecutable = ejecutable;
        CodigoUsuarioActual = usuario;
        ClaveAccesoUsuarioActual = clave;
        MensajeriaInternaActivada = activada;
    }
    // The bytes are written as given, with no line-end conversion, and the file is closed when f
    // goes out of scope, so the settings can be read as soon as this returns.
    void EscribirINI(const QByteArray& texto)
    {
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
};

} // namespace

TEST_F(Mensajeria, TheProgramGetsTheUserThePasswordScrambledAndTheParameters)
{
    // The default program, no parameters.
    marco.AccesoMensajeriaInterna(QString());
    // The setting's program (only its file name: it lives beside ours), a
    // parameter with blanks stays one argument; no password typed.
    EscribirINI("[Configuración]\r\nEjecutableMensajeriaInterna=../otra/Mensajero\r\n");
    ClaveAccesoUsuarioActual.clear();
    marco.AccesoMensajeriaInterna(QStringLiteral("Nuevo Mensaje"));

    ASSERT_EQ(lanzador.Llamadas.size(), 2);
    // Scrambling again here and comparing works only while the same text gives the same result
    // each time. The seven characters become 21.
    const QString cifrada = TfGENEINIC::EncriptarTextoKVO(QStringLiteral("s3creta"));
    EXPECT_EQ(cifrada.size(), 21);
    // Three elements: an empty parameter text adds no argument.
    EXPECT_EQ(lanzador.Llamadas[0], QStringList({carpeta.filePath("MensajeriaInterna"), "ANA", cifrada}));
    // The folder part ../otra/ is dropped, and the missing password is passed as the word
    // Indefinida, so the parameter keeps its place as the third argument.
    EXPECT_EQ(lanzador.Llamadas[1],
              QStringList({carpeta.filePath("Mensajero"), "ANA", "Indefinida", "Nuevo Mensaje"}));
}

TEST_F(Mensajeria, NothingStartsWhenSwitchedOff)
{
    // User, password and folder stay as SetUp left them, so the switch alone accounts for the
    // empty list.
    MensajeriaInternaActivada = false;
    marco.AccesoMensajeriaInterna(QStringLiteral("x"));
    EXPECT_TRUE(lanzador.Llamadas.isEmpty());
}
