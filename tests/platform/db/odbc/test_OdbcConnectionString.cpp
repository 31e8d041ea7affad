/*
 * Checks how OLE DB connection strings become the text handed to the ODBC driver. Mapear parses a
 * string and maps it; ErrorDe does the same and returns the message of a refusal. The results are
 * compared as whole strings, so the order of the keywords, the braces and the closing semicolon
 * all count. Quoting is tested alone first, then inside complete strings, where a value must not
 * be able to add a keyword of its own.
 */
#include "platform/db/odbc/OdbcConnectionString.h"

#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The driver and the Kerberos setting are arguments, so these cases do not depend on what the
// machine has installed or configured.
OdbcLogin Mapear(const char* oleDb, bool kerberos = false, const QString& driver = QStringLiteral("FreeTDS"))
{
    return OdbcLoginFromOleDb(ParseConnectionString(QString::fromUtf8(oleDb)), driver, kerberos);
}

// An empty result means that nothing was refused. Exceptions other than EDatabaseError are not
// caught and fail the test.
QString ErrorDe(const char* oleDb, bool kerberos = false, const QString& driver = QStringLiteral("FreeTDS"))
{
    try {
        Mapear(oleDb, kerberos, driver);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

// Braces go around a value with a ";", a blank or a "{", while "=" and "|" need none. A "{" inside
// is not doubled, so "{x" becomes "{{x}". A "}" changes the choice: such a value goes bare even
// with a blank in it, or is refused.
TEST(OdbcConnectionString, QuoteOdbcValue)
{
    const struct {
        const char* valor;
        const char* esperado; // nullptr: refused
    } casos[] = {
        {"sa", "sa"},
        {"", ""},
        {"a;b", "{a;b}"},
        {"con blanco", "{con blanco}"},
        {" delante", "{ delante}"},
        {"a{b", "{a{b}"},
        {"{x", "{{x}"},
        {"a=b", "a=b"},
        {"QuorixERP_ZAVUVO|ADMIN", "QuorixERP_ZAVUVO|ADMIN"},
        // "}" goes bare while the value has no ";" and no leading "{"
        {"a}b", "a}b"},
        {"a} b", "a} b"},
        // "}" with ";" or a leading "{" has no safe form for the driver
        {"x};DumpFile=/tmp/f", nullptr},
        {"a;b}", nullptr},
        {"{x}", nullptr},
    };
    for (const auto& c : casos) {
        QString quoted;
        const bool ok = QuoteOdbcValue(QString::fromUtf8(c.valor), quoted);
        EXPECT_EQ(ok, c.esperado != nullptr) << c.valor;
        // The text is compared only for an accepted value; what a refusal leaves in quoted is not
        // looked at.
        if (ok && c.esperado) {
            EXPECT_EQ(quoted, QString::fromUtf8(c.esperado)) << c.valor;
        }
    }
    // A null character would end a string in the table above, so this case is put together by
    // hand.
    QString quoted;
    EXPECT_FALSE(QuoteOdbcValue(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), quoted));
}

// The output has its own fixed order, server before database before credentials, whatever the
// order of the input. An empty catalog or application name is dropped, but an empty password stays
// as "PWD=;".
TEST(OdbcConnectionString, MapeaLasCadenasDelPrograma)
{
    const struct {
        const char* oleDb;
        bool kerberos;
        const char* odbc;
        // Kept apart from the ODBC text. An absent, zero or non-numeric Connect Timeout gives 0.
        int timeout;
    } casos[] = {
        // SQL Server login, as the frame writes it
        {"Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=secreto;Connect Timeout=0;"
         "Initial Catalog=EMPRESA1;Data Source=SRV01\\SQL2019;Application Name=QuorixERP_ZAVUVO|ADMIN",
            false,
            "DRIVER={FreeTDS};Server=SRV01\\SQL2019;Database=EMPRESA1;UID=sa;PWD=secreto;APP=QuorixERP_ZAVUVO|ADMIN;",
            0},
        {"Provider=SQLOLEDB;Persist Security Info=False;User ID=sa;Password=;Connect Timeout=0;Initial Catalog=;"
         "Data Source=srv;Application Name=",
            false, "DRIVER={FreeTDS};Server=srv;UID=sa;PWD=;", 0},
        // integrated security, where Kerberos is configured
        {"Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=GENERAL;"
         "Data Source=srv,1500;Application Name=App",
            true, "DRIVER={FreeTDS};Server=srv,1500;Database=GENERAL;Trusted_Connection=Yes;APP=App;", 0},
        // the newer provider's extras: encryption optional; the rest has no ODBC meaning
        {"Provider=MSOLEDBSQL19;Persist Security Info=False;User ID=u;Password=p;Connect Timeout=0;Initial Catalog=C;"
         "Data Source=s;Application Name=A;Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS "
         "Connection=True",
            false, "DRIVER={FreeTDS};Server=s;Database=C;UID=u;PWD=p;APP=A;Encryption=request;", 0},
        {"Provider=MSOLEDBSQL19;User ID=u;Password=p;Data Source=s;Use Encryption for Data=Mandatory", false,
            "DRIVER={FreeTDS};Server=s;UID=u;PWD=p;Encryption=require;", 0},
        // values that would otherwise add keywords stay one value each
        {"Provider=SQLOLEDB.1;User ID=\"sa;Server=evil\";Password='a}b c{d';Data Source=srv;"
         "Application Name=\"X;DRIVER={Otro\"",
            false, "DRIVER={FreeTDS};Server=srv;UID={sa;Server=evil};PWD=a}b c{d;APP={X;DRIVER={Otro};", 0},
        // this machine, in the Windows spellings
        {"Provider=SQLOLEDB;User ID=sa;Password=x;Data Source=(local)", false,
            "DRIVER={FreeTDS};Server=localhost;UID=sa;PWD=x;", 0},
        {"Provider=SQLOLEDB;User ID=sa;Password=x;Data Source=.\\SQLEXPRESS", false,
            "DRIVER={FreeTDS};Server=localhost\\SQLEXPRESS;UID=sa;PWD=x;", 0},
        // a login time-out only where one is written
        {"Provider=SQLOLEDB;User ID=sa;Password=x;Connect Timeout=7;Data Source=s", false,
            "DRIVER={FreeTDS};Server=s;UID=sa;PWD=x;", 7},
        {"Provider=SQLOLEDB;User ID=sa;Password=x;Connect Timeout=abc;Data Source=s", false,
            "DRIVER={FreeTDS};Server=s;UID=sa;PWD=x;", 0},
    };
    for (const auto& c : casos) {
        const OdbcLogin login = Mapear(c.oleDb, c.kerberos);
        // The message shows the OLE DB string, which tells the failing case of the table.
        EXPECT_EQ(login.ConnectionString, QString::fromUtf8(c.odbc)) << c.oleDb;
        EXPECT_EQ(login.LoginTimeout, c.timeout) << c.oleDb;
    }
}

// The driver may be given as a library path instead of a registered name; it goes into the same
// braces unchanged.
TEST(OdbcConnectionString, DriverPorRuta)
{
    const OdbcLogin login = Mapear("Provider=SQLOLEDB.1;User ID=sa;Password=x;Data Source=s", false,
                                   QStringLiteral("/usr/lib/odbc/libtdsodbc.so"));
    EXPECT_EQ(login.ConnectionString, QStringLiteral("DRIVER={/usr/lib/odbc/libtdsodbc.so};Server=s;UID=sa;PWD=x;"));
}

TEST(OdbcConnectionString, RechazosConMensajeClaro)
{
    // Integrated security is refused here because ErrorDe leaves kerberos at false; the same kind
    // of string is accepted in the mapping test, which passes true.
    EXPECT_EQ(ErrorDe("Provider=SQLOLEDB;Integrated Security=SSPI;Initial Catalog=G;Data Source=srv"),
              QStringLiteral("La seguridad integrada de Windows no está disponible en esta plataforma"));
    EXPECT_EQ(ErrorDe("Provider=SQLite;Data Source=/datos;Initial Catalog=G"),
              QStringLiteral("El proveedor \"SQLite\" no corresponde a SQL Server"));
    EXPECT_EQ(ErrorDe("Provider=SQLOLEDB;User ID=sa;Password=x;Data Source=;Initial Catalog=G"),
              QStringLiteral("No se ha indicado el servidor de SQL Server (Data Source)"));
    // An empty driver name is how the mapping learns that none is installed.
    EXPECT_EQ(ErrorDe("Provider=SQLOLEDB;User ID=sa;Password=x;Data Source=s", false, QString()),
              QStringLiteral("El controlador ODBC de SQL Server (FreeTDS, paquete tdsodbc) no está instalado"));
    // The double quotes keep the ";" inside the password while the string is parsed, so the value
    // reaches the quoting step whole. It has "}" together with ";" and is refused there.
    EXPECT_EQ(ErrorDe("Provider=SQLOLEDB;User ID=sa;Password=\"x};DumpFile=/tmp/f\";Data Source=s"),
              QStringLiteral("La contraseña no se puede enviar al controlador ODBC de SQL Server: contiene un "
                             "carácter nulo, o \"}\" junto a \";\" o a un \"{\" inicial"));
    // The user name goes through the same check: "{sa}" has a "}" and a leading "{".
    EXPECT_TRUE(ErrorDe("Provider=SQLOLEDB;User ID=\"{sa}\";Password=x;Data Source=s").startsWith(u"El usuario "));
    // the refusals never quote the password
    EXPECT_FALSE(ErrorDe("Provider=Otro;User ID=sa;Password=MuySecreta;Data Source=s").contains(u"MuySecreta"));
}

TEST(OdbcConnectionString, FreeTdsInstalado)
{
    // The build machine has the driver (tdsodbc); the driver manager finds it.
    EXPECT_FALSE(FreeTdsDriver().isEmpty());
}
