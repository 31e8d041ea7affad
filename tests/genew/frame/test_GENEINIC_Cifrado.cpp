/*
 * Checks the text cipher of the frame and the command-line parameters that carry the enciphered
 * password to other programs. Each character is xored with a letter of a six-letter key and
 * written as a decimal group padded to three digits, or in hexadecimal; deciphering cuts the
 * digits back into threes. The key and the parameter values are globals, so the fixture puts the
 * default key back and empties the values around the tests.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Procesos.h"

#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Encriptar(const QString& texto, const QString& opciones = QString())
{
    return TfGENEINIC::EncriptarTextoKVO(texto, opciones);
}

class Cifrado : public ::testing::Test {
protected:
    void SetUp() override { ClaveCifradoTextos = ClaveCifradoTextosDefecto; }
    void TearDown() override
    {
        ClaveCifradoTextos = ClaveCifradoTextosDefecto;
        CodigoUsuarioActual.clear();
        ArchivoINIParametro.clear();
        IdiomaParametro.clear();
        ClaveUsuarioParametro.clear();
    }
};

} // namespace

TEST_F(Cifrado, FormasDecimalYHexadecimal)
{
    // The key's second letter scrambles the first character: every program of
    // the suite must give these same texts.
    EXPECT_EQ(Encriptar("ABC"), "036058040");
    // 'A' is 65 and the key letter 'e' is 101: 65 xor 101 = 36, written "036" in decimal and "24"
    // in hexadecimal.
    EXPECT_EQ(Encriptar("ABC", "HEX"), "243A28");
    EXPECT_EQ(DesencriptarTextoKVO("036058040"), "ABC");
    EXPECT_EQ(Encriptar(""), "");
    EXPECT_EQ(Encriptar("", "HEX"), "");
    EXPECT_EQ(DesencriptarTextoKVO(""), "");
}

TEST_F(Cifrado, IdaYVueltaPorDebajoDe896)
{
    // Every code below 896 at every position of the key.
    QString texto;
    // Six copies of each code line up with the six key letters. A lower-case letter is below 128,
    // so xor changes only the low seven bits and a code under 896 stays under 896, within three
    // digits.
    for (int codigo = 0; codigo < 896; ++codigo)
        texto += QString(6, QChar(char16_t(codigo)));
    const QString cifrado = Encriptar(texto);
    ASSERT_EQ(cifrado.size(), 3 * texto.size());
    EXPECT_TRUE(QRegularExpression("^[0-9]*$").match(cifrado).hasMatch());
    EXPECT_EQ(DesencriptarTextoKVO(cifrado), texto);
}

TEST_F(Cifrado, CodigosDesde896)
{
    // From 896 on the scrambled code may reach 1000: then the group has four
    // or five digits and the text does not come back.
    EXPECT_EQ(Encriptar(QString(QChar(char16_t(909)))), "1000"); // 909 xor 'e'
    EXPECT_EQ(Encriptar(QString(QChar(char16_t(900)))), "993");
    EXPECT_EQ(DesencriptarTextoKVO(Encriptar(QString(QChar(char16_t(900))))), QString(QChar(char16_t(900))));
    EXPECT_EQ(Encriptar(QStringLiteral("€")), "8393");
    EXPECT_EQ(Encriptar(QStringLiteral("中")), "20040");
    EXPECT_NE(DesencriptarTextoKVO(Encriptar(QStringLiteral("€"))), QStringLiteral("€"));
    for (int codigo = 896; codigo < 1024; ++codigo)
        for (int posicion = 1; posicion <= 6; ++posicion) {
            // The leading 'a' characters give three digits each, so only the last group can make
            // the text longer than 3 * posicion.
            const QString texto = QString(posicion - 1, u'a') + QChar(char16_t(codigo));
            const QString cifrado = Encriptar(texto);
            const bool tresDigitos = cifrado.size() == 3 * posicion;
            EXPECT_EQ(DesencriptarTextoKVO(cifrado) == texto, tresDigitos) << codigo << " en " << posicion;
        }
}

TEST_F(Cifrado, RestauracionDeTextosIrregulares)
{
    EXPECT_EQ(DesencriptarTextoKVO("03605804012"), "ABC") << "a remainder of two is ignored";
    EXPECT_EQ(DesencriptarTextoKVO("0360580401"), "ABC") << "a remainder of one is ignored";
    EXPECT_EQ(DesencriptarTextoKVO("03"), "");
    EXPECT_EQ(DesencriptarTextoKVO("abc"), QString(QChar(u'e'))) << "not a number: 0, xor the key letter";
}

TEST_F(Cifrado, LaClaveEsUnAjusteDeLaInstalacion)
{
    const QString conDefecto = Encriptar("clave secreta");
    ClaveCifradoTextos = "abcdef";
    const QString conOtra = Encriptar("clave secreta");
    EXPECT_NE(conOtra, conDefecto);
    EXPECT_EQ(DesencriptarTextoKVO(conOtra), "clave secreta");
    // Anything but six lower-case letters leaves the default key in use.
    for (const char* invalida : {"", "abc", "ABCDEF", "abcdefg", "abcdé1"}) {
        // "abcdé1" has six characters once decoded, so its length alone would not rule it out.
        ClaveCifradoTextos = QString::fromUtf8(invalida);
        EXPECT_EQ(Encriptar("clave secreta"), conDefecto) << invalida;
    }
}

TEST_F(Cifrado, ParametrosDeEntradaDeLosProgramas)
{
    TfGENEINIC marco;
    EXPECT_EQ(marco.GetParametrosEntrada(), " U= I= T= P=");

    CodigoUsuarioActual = "ANA";
    ArchivoINIParametro = "OTRO.INI";
    IdiomaParametro = "EN";
    ClaveUsuarioParametro = "ABC";
    EXPECT_EQ(marco.GetParametrosEntrada(), " U=ANA I=OTRO.INI T=EN P=036058040");

    // A value with blanks or quotes reaches the program as one argument.
    ArchivoINIParametro = "/srv/mi instalación/OTRO.INI";
    CodigoUsuarioActual = "ana \"la\" \\jefa\\";
    const QString linea = marco.GetParametrosEntrada();
    // A quote inside the value gets a backslash, and the final backslash is doubled because a
    // closing quote follows it. The one before "jefa" stays single.
    EXPECT_EQ(linea, " U=\"ana \\\"la\\\" \\jefa\\\\\" I=\"/srv/mi instalación/OTRO.INI\" T=EN P=036058040");
    EXPECT_EQ(DividirLineaComandos("MODULO" + linea),
              QStringList({"MODULO", "U=ana \"la\" \\jefa\\", "I=/srv/mi instalación/OTRO.INI", "T=EN", "P=036058040"}));
}
