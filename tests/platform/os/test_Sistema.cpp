/*
 * Checks the system queries against what id, hostname, uname, getent and sh answer on the same
 * machine, so those expected values are not tied to one host. The os-release parser is first given
 * a file written in a temporary directory and then compared with a shell that sources the real
 * one. Resolutions are checked as positive, and against a widget's own figures where there is one.
 */
#include "platform/os/Sistema.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// First line a system command prints (what a person would see at a prompt).
QString Salida(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // Also reached when the program cannot be started, since waitForFinished returns false then
    // too; the marker keeps that apart from a command that prints nothing.
    if (!p.waitForFinished(10000))
        return QStringLiteral("<sin respuesta>");
    return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\n', 0, 0).trimmed();
}

} // namespace

TEST(Sistema, ValoresDeEstaMaquina)
{
    EXPECT_EQ(NombreUsuarioSistema(), Salida("id", {"-un"}));
    EXPECT_FALSE(NombreUsuarioSistema().isEmpty());
    EXPECT_EQ(NombreHost(), Salida("hostname", {}));
    EXPECT_EQ(DominioHost(), Salida("hostname", {"-d"}));
    EXPECT_EQ(VersionNucleo(), Salida("uname", {"-r"}));
    EXPECT_EQ(QFileInfo(ArchivoEjecutable()).fileName(), "test_platform_os");

    // The address is the resolver's answer, also where the host's own name does not resolve.
    const QString resuelta = Salida("getent", {"ahostsv4", NombreHost()}).section(u' ', 0, 0);
    // A recognisable start value shows that a failed lookup leaves the output argument as it was.
    QString ip = "sin tocar";
    EXPECT_EQ(DireccionIPv4(NombreHost(), ip), !resuelta.isEmpty());
    EXPECT_EQ(ip, resuelta.isEmpty() ? "sin tocar" : resuelta);
}

TEST(Sistema, DireccionDeNombreSinResolver)
{
    // A label longer than 63 characters is refused before any query is sent.
    QString ip = "sin tocar";
    EXPECT_FALSE(DireccionIPv4(QString(70, u'a'), ip));
    EXPECT_FALSE(DireccionIPv4(QString(), ip));
    EXPECT_EQ(ip, "sin tocar");
    ASSERT_TRUE(DireccionIPv4("localhost", ip));
    EXPECT_EQ(ip, "127.0.0.1");
}

TEST(Sistema, LeerOsRelease)
{
    QTemporaryDir dir;
    const QString ruta = dir.filePath("os-release");
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comentario\n"
            "\n"
            "NAME=\"Debian GNU/Linux\"\n"
            "VERSION_ID='12'\n"
            "ID=debian\n"
            "PRETTY_NAME=\"Con \\\"comillas\\\" y \\$dolar\"\n"
            "VARIANT=Sin\\ comillas\n"
            "  SANGRIA = x \n"
            "sin igual\n");
    f.close();
    const QMap<QString, QString> v = LeerOsRelease(ruta);
    EXPECT_EQ(v.value("NAME"), "Debian GNU/Linux");
    EXPECT_EQ(v.value("VERSION_ID"), "12");
    EXPECT_EQ(v.value("ID"), "debian");
    EXPECT_EQ(v.value("PRETTY_NAME"), "Con \"comillas\" y $dolar");
    EXPECT_EQ(v.value("VARIANT"), "Sin comillas");
    EXPECT_EQ(v.value("SANGRIA"), "x");
    // Nine lines were written, but the comment, the blank line and the line without "=" give no
    // entry, which leaves six.
    EXPECT_EQ(v.size(), 6);

    EXPECT_TRUE(LeerOsRelease(dir.filePath("no-existe")).isEmpty());

    // This machine's file, as a shell reads it.
    QProcess sh;
    // The shell falls back to /usr/lib only if /etc/os-release cannot be sourced, and "|" joins
    // both values into one string to compare.
    sh.start("sh", {"-c", ". /etc/os-release 2>/dev/null || . /usr/lib/os-release; printf '%s|%s' \"$NAME\" \"$VERSION_ID\""});
    ASSERT_TRUE(sh.waitForFinished(10000));
    const QMap<QString, QString> propio = LeerOsRelease();
    EXPECT_EQ(propio.value("NAME") + "|" + propio.value("VERSION_ID"), QString::fromUtf8(sh.readAllStandardOutput()));
}

TEST(Sistema, PuntosPorPulgada)
{
    const QSize pantalla = PuntosPorPulgadaPantalla();
    EXPECT_GT(pantalla.width(), 0);
    EXPECT_GT(pantalla.height(), 0);
    QWidget ventana;
    // With a widget the result must be that widget's logical resolution, both axes.
    EXPECT_EQ(PuntosPorPulgadaPantalla(&ventana), QSize(ventana.logicalDpiX(), ventana.logicalDpiY()));

    const QSize impresora = PuntosPorPulgadaImpresora();
    EXPECT_GT(impresora.width(), 0);
    EXPECT_GT(impresora.height(), 0);
}
