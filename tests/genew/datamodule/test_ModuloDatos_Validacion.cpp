// Tax identifiers and bank accounts: forms of Spanish identity numbers, EU
// VAT numbers, MOD 97-10 check digits against published IBANs and creditor
// identifiers, the BIC file and the ISO code of a country.
#include "MensajesPrueba.h"
#include "genew/frame/test_GENEINIC_Estructura.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/rtl/Exceptions.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

// While alive, the messages go to avisos, none silenced.
class AvisosAnotados {
public:
    AvisosAnotados()
    {
        ServicioMensaje = &AnotarMensaje;
        GradoSilencioProceso.clear();
        avisos.clear();
    }
    ~AvisosAnotados()
    {
        ServicioMensaje = anterior;
        avisos.clear();
    }

private:
    TServicioMensaje anterior = ServicioMensaje;
};

struct CasoTexto {
    const char* Entrada;
    bool Esperado;
};

TEST(ModuloDatosValidacion, DocumentoNacionalChecksOnlyTheForm)
{
    const CasoTexto casos[] = {
        {"12345678Z", true},   // DNI
        {"12345678z", true},   // case is ignored
        {"12345678A", true},   // the control letter is not checked
        {"x1234567l", true},   // NIE
        {"B12345678", true},   // CIF led by a letter
        {"A1234567B", true},   // letter, seven digits, letter
        {"123456789", false},  // nine digits without a letter
        {"1234567Z", false},   // seven digits and a letter
        {"12345678ZZ", false}, // one character too many
        {"AB1234567", false},
        {"12345678Z\n", false}, // the whole text must match
        {" 12345678Z", false},
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TModuloDatos::EsDocumentoNacionalValido(QString::fromUtf8(caso.Entrada)), caso.Esperado)
            << caso.Entrada;
}

TEST(ModuloDatosValidacion, CifCorrectoAndNormalisedDni)
{
    EXPECT_TRUE(TModuloDatos::EsCIFCorrecto("B12345678"));
    EXPECT_FALSE(TModuloDatos::EsCIFCorrecto("B-12345678"));
    EXPECT_FALSE(TModuloDatos::EsCIFCorrecto(""));
    EXPECT_EQ(TModuloDatos::NormalizarDNI("12.345.678 Z"), "12345678Z");
    EXPECT_EQ(TModuloDatos::NormalizarDNI(" 1 2 "), "12");
}

TEST(ModuloDatosValidacion, LetraNifIsTheNumberModulo23)
{
    EXPECT_EQ(TModuloDatos::CalcularLetraNIF(12345678), QChar(u'Z'));
    EXPECT_EQ(TModuloDatos::CalcularLetraNIF(0), QChar(u'T'));
    EXPECT_EQ(TModuloDatos::CalcularLetraNIF(22), QChar(u'E'));
    EXPECT_EQ(TModuloDatos::CalcularLetraNIF(23), QChar(u'T'));
    EXPECT_EQ(TModuloDatos::CalcularLetraNIF(54362315), QChar(u'K'));
    EXPECT_EQ(TModuloDatos::CalcularLetraNIF(99999999), QChar(u'R'));
    // the whole published table, remainder by remainder
    const QString tabla = "TRWAGMYFPDXBNJZSQVHLCKE";
    for (int resto = 0; resto < 23; ++resto)
        EXPECT_EQ(TModuloDatos::CalcularLetraNIF(23 * 1000 + resto), tabla.at(resto)) << resto;
    try {
        TModuloDatos::CalcularLetraNIF(-5);
        FAIL() << "a negative number has no letter";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "El número de DNI -5 no es válido: no puede ser negativo.");
    }
}

TEST(ModuloDatosValidacion, VatNumbersByCountryLength)
{
    const CasoTexto casos[] = {
        {"FR 12-345.678.901", true}, // normalised: FR and 11 characters
        {"fr12345678901", true},
        {"FRXX345678901", true},     // FR admits capitals
        {"FR1234567890", false},     // 10 characters
        {"ESB12345678", false},      // Spain is not in the table
        {"ES12345678Z", false},
        {"ATU12345678", true},
        {"BE0123456789", true},
        {"BE123456789", true},
        {"BE12345678A", false},      // BE admits digits only
        {"CZ12345678", true},
        {"CZ1234567890", true},
        {"CZ12345678901", false},
        {"DE123456789", true},
        {"DE12345678", false},
        {"EL123456789", true},
        {"GR123456789", false},      // Greece is EL
        {"GBGD123", true},
        {"GB123456789012", true},
        {"GB1234567890", false},
        {"XI123456789", true},
        {"IE1234567WA", true},
        {"IE1234567X", true},
        {"NL123456789B01", true},
        {"NL123456789B0", false},
        {"LT123456789012", true},
        {"LT1234567890", false},
        {"PL1234567890", true},
        {"SE123456789012", true},
        {"FR1234567890É", false},    // no accented letters
        {"US123456789", false},
        {"FR", false},
        {"F", false},
        {"", false},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TModuloDatos::ValidaNIFComunitarioPorLongitud(QString::fromUtf8(caso.Entrada)), caso.Esperado)
            << caso.Entrada;

    // Romania: any body of 2 to 10 digits
    for (int longitud = 1; longitud <= 11; ++longitud)
        EXPECT_EQ(TModuloDatos::ValidaNIFComunitarioPorLongitud("RO" + QString(longitud, u'7')),
                  longitud >= 2 && longitud <= 10)
            << longitud;
}

TEST(ModuloDatosValidacion, VatHelpers)
{
    EXPECT_EQ(TModuloDatos::NormalizarNIFComunitario("  fr 12-345.678\t901 "), "FR12345678901");
    EXPECT_TRUE(TModuloDatos::SoloDigitos("0123456789"));
    EXPECT_TRUE(TModuloDatos::SoloDigitos(""));
    EXPECT_FALSE(TModuloDatos::SoloDigitos("12A"));
    EXPECT_FALSE(TModuloDatos::SoloDigitos(QString::fromUtf16(u"12\u0663"))); // an Arabic-Indic three
    EXPECT_TRUE(TModuloDatos::SoloDigitosYMayusculas("AZ09"));
    EXPECT_FALSE(TModuloDatos::SoloDigitosYMayusculas("Az09"));
    EXPECT_FALSE(TModuloDatos::SoloDigitosYMayusculas(QString::fromUtf16(u"\u00C91")));
    EXPECT_TRUE(TModuloDatos::EnteroEnLista(9, {8, 9, 10}));
    EXPECT_FALSE(TModuloDatos::EnteroEnLista(11, {8, 9, 10}));
    EXPECT_EQ(TModuloDatos::ValorCaracterMod97(u'A'), "10");
    EXPECT_EQ(TModuloDatos::ValorCaracterMod97(u'Z'), "35");
    EXPECT_EQ(TModuloDatos::ValorCaracterMod97(u'7'), "7");
    EXPECT_EQ(TModuloDatos::ValorCaracterMod97(u'a'), "a");
}

// Published IBANs, taken apart into country, check digits and account.
struct CasoDigitos {
    const char* Dato;
    const char* Pais;
    const char* Digitos;
};

TEST(ModuloDatosValidacion, CheckDigitsOfPublishedIbans)
{
    const CasoDigitos casos[] = {
        {"21000418450200051332", "ES", "91"},
        {"20770024003102575766", "ES", "76"},
        {"370400440532013000", "DE", "89"},
        {"WEST12345698765432", "GB", "82"}, // letters in the account
        {"09999999999", "DE", "98"},         // EPC's example creditor DE98ZZZ09999999999
        {"B85626240", "ES", "77"},
        {"12345678J", "ES", "05"},           // a leading zero below 10
    };
    for (const auto& caso : casos)
        EXPECT_EQ(TModuloDatos::DigitosControlSEPA(caso.Dato, caso.Pais), caso.Digitos) << caso.Dato;
}

TEST(ModuloDatosValidacion, CheckDigitsRefuseOtherCharacters)
{
    for (const char* dato : {"b85626240", "B-85626240", "2100 0418"}) {
        try {
            TModuloDatos::DigitosControlSEPA(dato, "ES");
            ADD_FAILURE() << dato;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("No es posible calcular los dígitos de control de «%1ES»: solo se "
                                                  "admiten dígitos y letras mayúsculas de la A a la Z.")
                                       .arg(dato));
        }
    }
}

TEST(ModuloDatosValidacion, IbanOfASpanishAccount)
{
    EXPECT_EQ(TModuloDatos::CalculaIBAN("21000418450200051332", "ES"), "ES9121000418450200051332");
    EXPECT_EQ(TModuloDatos::CalculaIBAN("20770024003102575766", "ES"), "ES7620770024003102575766");
    // a near miss: one account digit changed moves the check digits
    EXPECT_NE(TModuloDatos::CalculaIBAN("21000418450200051333", "ES"), "ES9121000418450200051333");
    for (const char* cuenta : {"2100041845020005133", "210004184502000513322", "2100041845020005133A",
                               "2100 0418 4502 0005 13", ""})
        EXPECT_EQ(TModuloDatos::CalculaIBAN(cuenta, "ES"), "") << cuenta;
}

TEST(ModuloDatosValidacion, CreditorIdentifierLeavesTheSuffixOutOfTheCheck)
{
    EXPECT_EQ(TModuloDatos::CalculaIdentificadorAcreedorSEPA("ES", "000", "B85626240"), "ES77000B85626240");
    EXPECT_EQ(TModuloDatos::CalculaIdentificadorAcreedorSEPA("ES", "001", "B85626240"), "ES77001B85626240");
    EXPECT_EQ(TModuloDatos::CalculaIdentificadorAcreedorSEPA("ES", "000", "12345678J"), "ES0500012345678J");
    EXPECT_EQ(TModuloDatos::CalculaIdentificadorAcreedorSEPA("DE", "ZZZ", "09999999999"), "DE98ZZZ09999999999");
}

// CodigosBIC.TXT beside the executable, and the warnings shown.
class BancoBIC : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    QString directorioAnterior;
    std::optional<AvisosAnotados> anotados;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        directorioAnterior = DirectorioEjecutable;
        DirectorioEjecutable = carpeta.path() + u'/';
        anotados.emplace();
    }
    void TearDown() override
    {
        DirectorioEjecutable = directorioAnterior;
        anotados.reset();
    }
    void Codigos(const QByteArray& contenido)
    {
        QFile f(carpeta.filePath("CodigosBIC.TXT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
};

TEST_F(BancoBIC, TheBankCodeGivesItsBic)
{
    Codigos("0049;Banco Santander;BSCHESMMXXX\r\n2100;CaixaBank;CAIXESBBXXX\r\n2100;Repetido;OTROESXXXXX\r\n"
            "0182 ; BBVA ; BBVAESMMXXX \r\n9999;Sin BIC\r\n");
    EXPECT_EQ(TModuloDatos::GetInternationalBankId("2100", "0418", "45", "0200051332"),
              "ES9121000418450200051332|CAIXESBBXXX");
    EXPECT_EQ(TModuloDatos::GetInternationalBankId("0182", "0000", "00", "0000000000").section(u'|', 1),
              "BBVAESMMXXX");
    // no line for the bank, or no BIC on it: the IBAN alone
    EXPECT_EQ(TModuloDatos::GetInternationalBankId("2077", "0024", "00", "3102575766"), "ES7620770024003102575766");
    EXPECT_EQ(TModuloDatos::GetInternationalBankId("9999", "0000", "00", "0000000000"),
              TModuloDatos::CalculaIBAN("99990000000000000000", "ES"));
    // an account of the wrong length has no IBAN; the BIC is still given
    EXPECT_EQ(TModuloDatos::GetInternationalBankId("2100", "0418", "45", "020005133"), "|CAIXESBBXXX");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
}

TEST_F(BancoBIC, WithoutTheFileItWarnsOnceAndGivesTheIban)
{
    EXPECT_EQ(TModuloDatos::GetInternationalBankId("2100", "0418", "45", "0200051332"), "ES9121000418450200051332");
    EXPECT_EQ(avisos, QStringList({QStringLiteral("A|¡No se puede abrir el fichero de Códigos BIC!")}));
}

// PAIS of the company database.
class PaisISO : public EntornoEstructura {
protected:
    std::optional<AvisosAnotados> anotados;

    void SetUp() override
    {
        EntornoEstructura::SetUp();
        anotados.emplace();
    }
    void TearDown() override
    {
        anotados.reset();
        EntornoEstructura::TearDown();
    }
};

TEST_F(PaisISO, TheCountryCodeGivesItsIsoCode)
{
    Ejecutar("EMPRESA1", "CREATE TABLE PAIS (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, CodigoPaisISO VARCHAR(3))");
    Ejecutar("EMPRESA1", "INSERT INTO PAIS VALUES ('34', 'ES')");
    Ejecutar("EMPRESA1", "INSERT INTO PAIS VALUES ('D''A', 'DE')");
    Ejecutar("EMPRESA1", "INSERT INTO PAIS VALUES ('99', '')");
    EXPECT_EQ(TModuloDatos::GetCodigoPaisISO("34"), "ES");
    EXPECT_EQ(TModuloDatos::GetCodigoPaisISO("D'A"), "DE"); // the quote is part of the literal
    EXPECT_EQ(TModuloDatos::GetCodigoPaisISO("99"), "99");
    EXPECT_EQ(TModuloDatos::GetCodigoPaisISO("1' OR '1'='1"), "1' OR '1'='1");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join('\n').toStdString();
}

TEST_F(PaisISO, AFailedQueryGivesTheCodeBack)
{
    // no PAIS table and no structure file to create it from
    EXPECT_EQ(TModuloDatos::GetCodigoPaisISO("34"), "34");
    ASSERT_FALSE(avisos.isEmpty());
    // the engine's refusal is shown; its text is not taken for a code
    EXPECT_EQ(avisos.last(), "A|Error. No es posible ejecutar la sentencia SQL. Motivo: El nombre de objeto 'PAIS' no "
                             "es válido.");
}

} // namespace
