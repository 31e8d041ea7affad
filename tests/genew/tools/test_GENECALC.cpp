// The calculator and the frame's Calculadora over it.
#include "genew/common/RutinasMensajes.h"
#include "genew/frame/GENEINIC.h"
#include "genew/tools/GENECALC.h"
#include "platform/component/ClassRegistry.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"

#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Filled by AnotarMensaje and shared by the tests of the frame; CalculadoraMarco::SetUp empties
// it, so a test sees only its own messages.
QStringList mensajesCalculadora;

// Takes the place of ServicioMensaje while a CalculadoraMarco test runs. It keeps "type|text",
// ignores the third argument and empties the reply, so a question would come back unanswered.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    mensajesCalculadora << Tipo + "|" + Texto;
    Respuesta.clear();
}

// Clicks the keys of a text such as "12,5+3=" ("C" and "O" for Off).
void Teclear(TfGENECALC& c, const QString& Teclas)
{
    for (QChar t : Teclas) {
        QString tecla = t == u'O' ? QStringLiteral("Off") : QString(t);
        TButton* boton = nullptr;
        for (TButton* b : c.findChildren<TButton*>())
            if (b->Caption() == tecla)
                boton = b;
        ASSERT_NE(boton, nullptr) << tecla.toStdString();
        boton->click();
    }
}

QString Display(TfGENECALC& c) { return c.Display->Caption(); }

TEST(Calculadora, ArithmeticThroughItsKeys)
{
    struct Caso {
        double inicial;
        const char* teclas;
        const char* display;
        double valor;
    } casos[] = {
        {0, "", "0", 0},
        {12.5, "", "12,5", 12.5},
        {0, "12+3=", "15", 15},
        {0, "2+3x4=", "20", 20},          // a chain: each operator ends the previous one
        {0, "7-10=", "-3", -3},
        {0, "1/4=", "0,25", 0.25},
        {0, "1,5x2=", "3", 3},
        {0, "0,,5+1=", "1,5", 1.5},       // a second comma is ignored
        {0, "5+x3=", "15", 15},           // a second operator replaces the first
        {0, "5+=", "10", 10},             // "=" without an operand takes the display
        {0, "9+1", "1", 1},               // the display is what it holds
        {0, "9+1=C", "0", 0},
        {2, "+3=", "5", 5},               // the value given is the first operand
        {2, "7=", "7", 7},                // typing replaces it
        {0, "007", "7", 7},
    };
    // A new calculator per case keeps a pending operator or an error from reaching the next one.
    // "2+3x4=" gives 20 and not 14: the x first closes 2+3 as 5, then 5x4 is worked out.
    for (const Caso& caso : casos) {
        TfGENECALC c;
        c.SetValor(caso.inicial);
        Teclear(c, QString::fromLatin1(caso.teclas));
        EXPECT_EQ(Display(c), QString::fromLatin1(caso.display)) << caso.teclas;
        EXPECT_DOUBLE_EQ(c.Valor(), caso.valor) << caso.teclas;
        EXPECT_FALSE(c.Error()) << caso.teclas;
    }
}

TEST(Calculadora, DivisionByZeroShowsAnErrorUntilCleared)
{
    TfGENECALC c;
    c.SetValor(0);
    Teclear(c, "8/0=");
    EXPECT_TRUE(c.Error());
    EXPECT_EQ(Display(c), "Error");
    // While the error stands, digits and operators are ignored. C lifts it, and the 4 that follows
    // starts a new number instead of joining the 5 typed before.
    Teclear(c, "5+");
    EXPECT_EQ(Display(c), "Error");
    Teclear(c, "C4");
    EXPECT_FALSE(c.Error());
    EXPECT_EQ(Display(c), "4");
}

TEST(Calculadora, KeyboardKeys)
{
    TfGENECALC c;
    c.SetValor(0);
    c.show();
    // The keyboard takes "." for the comma key and "*" for x: 1.5*4 is 6 on Return. The "/3=" then
    // goes on from that result and gives 2, and Delete clears to 0 as C does.
    QTest::keyClicks(&c, "1.5*4");
    QTest::keyClick(&c, Qt::Key_Return);
    EXPECT_EQ(Display(c), "6");
    QTest::keyClicks(&c, "/3=");
    EXPECT_EQ(Display(c), "2");
    QTest::keyClick(&c, Qt::Key_Delete);
    EXPECT_EQ(Display(c), "0");
    c.hide();
}

class CalculadoraMarco : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TScriptedModalDialogs dialogos;
    TServicioMensaje anterior = nullptr;
    void SetUp() override
    {
        RegisterClass<TfGENECALC>();
        // The service is a global pointer, so the previous one is kept here and put back in
        // TearDown for the tests that follow.
        anterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajesCalculadora.clear();
    }
    void TearDown() override
    {
        ServicioMensaje = anterior;
        UnRegisterClass("TfGENECALC");
    }
};

TEST_F(CalculadoraMarco, ReturnsWhatTheCalculatorHoldsWhenItCloses)
{
    QString mostrado, caption;
    // The script runs while Calculadora has the form open. The display is read before any key is
    // pressed, so it shows how the given value arrives.
    dialogos.Add([&](TForm& f) {
        auto& c = dynamic_cast<TfGENECALC&>(f);
        mostrado = Display(c);
        caption = f.Caption();
        Teclear(c, "+2,5=O");
    });
    // The display rounds to 1234,57 but the sum uses the full value: 1234.567 + 2.5 = 1237.067.
    // Adding to the rounded text would give 1237.07.
    EXPECT_DOUBLE_EQ(marco.Calculadora(1234.567), 1237.067);
    EXPECT_EQ(mostrado, "1234,57");
    EXPECT_EQ(caption, "Calculadora");
    // closed at once: the value given, not its two-decimal display
    dialogos.Add([](TForm& f) { f.close(); });
    EXPECT_DOUBLE_EQ(marco.Calculadora(1234.567), 1234.567);
    EXPECT_TRUE(mensajesCalculadora.isEmpty());
}

TEST_F(CalculadoraMarco, AnErrorOnCloseReturnsTheValueGiven)
{
    dialogos.Add([](TForm& f) { Teclear(dynamic_cast<TfGENECALC&>(f), "1/0=O"); });
    EXPECT_DOUBLE_EQ(marco.Calculadora(42), 42);
}

TEST_F(CalculadoraMarco, MissingCalculatorReturnsTheValueGivenAndSaysSo)
{
    // Undoes the registration made in SetUp, so the frame finds no class of that name. It must
    // then show no dialog, send one "A" message and hand back its argument.
    UnRegisterClass("TfGENECALC");
    EXPECT_DOUBLE_EQ(marco.Calculadora(3.25), 3.25);
    EXPECT_EQ(dialogos.Shown(), 0);
    ASSERT_EQ(mensajesCalculadora.size(), 1);
    EXPECT_EQ(mensajesCalculadora[0], "A|¡La calculadora no está disponible en este programa!");
}

} // namespace
