/*
 * Tests an ODBC session where no server answers: a refused connection, connection strings turned
 * away with the session's own message, and calls on a session that was never opened. PuertoCerrado
 * supplies a loopback port with nobody behind it, and Cadena builds a connection string around
 * that port and a password, so a test decides what the session is given. The last test needs no
 * session: it feeds statements and parameters to OdbcBindParameters and compares the rewritten
 * text and the ordered values.
 */
#include "platform/db/odbc/OdbcSession.h"

#include "platform/db/odbc/OdbcConnectionString.h"
#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A local port bound but never listening: connections to it are refused,
// and nothing else can take it while the test runs.
class PuertoCerrado {
public:
    PuertoCerrado()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, and getsockname then reads back which one it
        // was. If socket or bind fails, m_port stays 0, which the caller has to check.
        addr.sin_port = 0;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            socklen_t len = sizeof addr;
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
            m_port = ntohs(addr.sin_port);
        }
    }
    ~PuertoCerrado()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Port() const { return m_port; }

private:
    // -1 means no socket was obtained, and the destructor then closes nothing.
    int m_fd = -1;
    int m_port = 0;
};

// The password goes in double quotes with each quote inside it doubled, so a"b is written as
// "a""b" and a semicolon or brace in it stays part of the one value.
QString Cadena(int port, const QString& password)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=sa;Password=\"%1\";"
                          "Connect Timeout=3;Initial Catalog=EMPRESA1;Data Source=127.0.0.1,%2;"
                          "Application Name=QuorixERP_ZAVUVO|ADMIN")
        .arg(QString(password).replace(u'"', QStringLiteral("\"\"")))
        .arg(port);
}

} // namespace

TEST(OdbcSession, ConectarAUnPuertoCerradoFallaPronto)
{
    PuertoCerrado puerto;
    ASSERT_GT(puerto.Port(), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString volcado = dir.filePath(QStringLiteral("inyectado.log"));
    // Awkward passwords reach the driver as one value each: a DumpFile
    // keyword hidden in one would make the driver write that file.
    const QString claves[] = {QStringLiteral("Secreta1"), QStringLiteral("a;b c{d"), QStringLiteral("a}b"),
                              QStringLiteral("x;DumpFile=") + volcado};
    for (const QString& clave : claves) {
        // A new session for each password, so one failed open cannot influence the next.
        OdbcSession sesion;
        QElapsedTimer reloj;
        reloj.start();
        QString mensaje;
        try {
            sesion.Open(Cadena(puerto.Port(), clave));
        } catch (const EDatabaseError& e) {
            mensaje = e.Message();
        }
        // The string asks for a connect timeout of 3 seconds; the limit of 10 leaves room for a
        // slow machine and still catches an open that hangs.
        EXPECT_LT(reloj.elapsed(), 10000) << clave.toStdString();
        EXPECT_TRUE(mensaje.contains(u"Unable to connect")) << mensaje.toStdString(); // the driver's own words
        // The error text must not repeat the password, which would otherwise end up on screens and
        // in logs.
        EXPECT_FALSE(mensaje.contains(clave)) << mensaje.toStdString();
        EXPECT_FALSE(mensaje.startsWith(u'[')) << mensaje.toStdString(); // origin prefixes removed
        EXPECT_FALSE(sesion.IsOpen());
    }
    EXPECT_FALSE(QFileInfo::exists(volcado));
}

// The closing brace followed by a semicolon makes the difference: a}b in the test above still
// reaches the driver, while x};DumpFile= must be refused with the session's own message. FAIL
// leaves the test at once if Open returns.
TEST(OdbcSession, ValoresSinFormaSeguraNoLleganAlDriver)
{
    PuertoCerrado puerto;
    QTemporaryDir dir;
    const QString volcado = dir.filePath(QStringLiteral("inyectado.log"));
    OdbcSession sesion;
    try {
        sesion.Open(Cadena(puerto.Port(), QStringLiteral("x};DumpFile=") + volcado));
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().startsWith(u"La contraseña no se puede enviar")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(volcado));
    }
    EXPECT_FALSE(QFileInfo::exists(volcado));
}

TEST(OdbcSession, SeguridadIntegradaSinKerberos)
{
    // With Kerberos configured the outcome may be another one, so the exact message below is only
    // demanded where there is none.
    if (KerberosConfigured())
        GTEST_SKIP() << "this machine has a Kerberos configuration";
    OdbcSession sesion;
    try {
        sesion.Open(QStringLiteral("Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;"
                                   "Initial Catalog=GENERAL;Data Source=127.0.0.1;Application Name="));
        FAIL() << "integrated security was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(
            e.Message(), QStringLiteral("La seguridad integrada de Windows no está disponible en esta plataforma"));
    }
    EXPECT_FALSE(sesion.IsOpen());
}

TEST(OdbcSession, SinConexionNadaSeEjecuta)
{
    OdbcSession sesion;
    EXPECT_FALSE(sesion.IsOpen());
    EXPECT_EQ(sesion.Catalog(), QString());
    EXPECT_THROW(sesion.Execute(QStringLiteral("SELECT 1")), EDatabaseError);
    EXPECT_THROW(sesion.BeginTransaction(), EDatabaseError);
    EXPECT_THROW(sesion.CommitTransaction(), EDatabaseError);
    EXPECT_THROW(sesion.RollbackTransaction(), EDatabaseError);
    // The BeginTransaction that threw above must not have been counted.
    EXPECT_FALSE(sesion.InTransaction());
    EXPECT_EQ(sesion.TransactionLevel(), 0);
    EXPECT_EQ(sesion.Spid(), 0);
    EXPECT_THROW(sesion.TableNames(), EDatabaseError);
    EXPECT_EQ(sesion.LastIdentity(), 0);
    sesion.Close(); // closing a closed session is harmless
    // The level is kept for the next connection.
    sesion.SetIsolationLevel(SqlIsolation::ReadUncommitted);
    EXPECT_EQ(sesion.IsolationLevel(), SqlIsolation::ReadUncommitted);
    EXPECT_THROW(sesion.Open(QStringLiteral("Provider=SQLite;Data Source=/tmp;Initial Catalog=X")), EDatabaseError);
}

TEST(OdbcSession, ParametrosConNombreYPosicion)
{
    // The unnamed values serve the ? marks in order. Named ones are found regardless of case and
    // of a colon in the stored name: :codigo finds Codigo, and :Nombre finds the entry stored with
    // its colon.
    const std::vector<SqlParam> params = {
        {QString(), Variant(1)},
        {QStringLiteral("Codigo"), Variant(7)},
        {QStringLiteral(":Nombre"), Variant("Ana")},
        {QString(), Variant(2)},
    };
    const struct {
        const char *sql, *esperado;
        std::vector<Variant> valores;
    } casos[] = {
        {"SELECT * FROM T WHERE A = ? AND B = ?", "SELECT * FROM T WHERE A = ? AND B = ?", {1, 2}},
        {"UPDATE T SET N = :Nombre WHERE C = :codigo", "UPDATE T SET N = ? WHERE C = ?", {"Ana", 7}},
        {"SELECT * FROM T WHERE C = @Codigo OR C = :Codigo", "SELECT * FROM T WHERE C = ? OR C = ?", {7, 7}},
        // marks inside literals, quoted names and comments are text
        {"SELECT '?', ':Codigo', [a?], \"b:Codigo\" -- ? :Codigo\nFROM T /* ? /* :Nombre */ ? */ WHERE A = ?",
         "SELECT '?', ':Codigo', [a?], \"b:Codigo\" -- ? :Codigo\nFROM T /* ? /* :Nombre */ ? */ WHERE A = ?", {1}},
        // a T-SQL variable, a system function and a scope stay as they are
        {"DECLARE @x INT; SELECT @@SPID, @x, :Codigo", "DECLARE @x INT; SELECT @@SPID, @x, ?", {7}},
        {"SELECT CONVERT(varchar, '10:30', 108)", "SELECT CONVERT(varchar, '10:30', 108)", {}},
    };
    for (const auto& c : casos) {
        // Values come out one per replaced mark, in text order, so a name used twice gives its
        // value twice, as in {7, 7}.
        const OdbcBatch b = OdbcBindParameters(QString::fromUtf8(c.sql), params);
        EXPECT_EQ(b.Sql, QString::fromUtf8(c.esperado)) << c.sql;
        EXPECT_EQ(b.Values, c.valores) << c.sql;
    }
    // Three marks but only two unnamed values: named parameters do not fill positions, so the
    // third mark has nothing to take.
    EXPECT_THROW(OdbcBindParameters(QStringLiteral("SELECT ?, ?, ?"), params), EDatabaseError);
    // Without parameters the text goes as it is, "?" included.
    EXPECT_EQ(OdbcBindParameters(QStringLiteral("SELECT '?' + ?"), {}).Sql, QStringLiteral("SELECT '?' + ?"));
}
