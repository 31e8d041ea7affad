// Replacing a file in use: the program running from it goes on, the path
// holds the new content with the old mode, and a failure leaves the old file.
#include "platform/os/ReemplazoArchivo.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A source that hands out some bytes and then fails.
class TFuenteRota : public QIODevice {
public:
    // Opens itself, so it can be passed on as a readable source straight away. The argument is how
    // many bytes it gives before failing.
    explicit TFuenteRota(qint64 antesDelFallo) : m_quedan(antesDelFallo) { open(QIODevice::ReadOnly); }

protected:
    // Hands out at most max bytes per call until the count is used up, then fails with its
    // message. With a count of 0 the very first read fails.
    qint64 readData(char* datos, qint64 max) override
    {
        if (m_quedan <= 0) {
            setErrorString(QStringLiteral("disco desconectado"));
            return -1;
        }
        const qint64 n = qMin(max, m_quedan);
        memset(datos, 'n', size_t(n));
        m_quedan -= n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 m_quedan;
};

// Hidden files are included so that a temporary file whose name starts with a dot would be
// noticed.
QStringList Archivos(const QString& carpeta) { return QDir(carpeta).entryList(QDir::Files | QDir::Hidden); }

TEST(ReemplazoArchivo, ElProgramaEnMarchaSigueYElArchivoEsElNuevo)
{
    QTemporaryDir d;
    const QString programa = d.filePath("ZAVUVO");
    // A real binary is needed: Linux refuses to open a running executable for writing, so
    // overwriting it in place would not work.
    ASSERT_TRUE(QFile::copy("/bin/sleep", programa));
    // Mode 0750, unlike the usual defaults for new files, so a replacement that did not carry the
    // old mode over would show.
    ASSERT_TRUE(QFile::setPermissions(programa, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup));
    // Read back instead of reusing the flags above, because Qt also reports those of the current
    // user.
    const auto permisos = QFileInfo(programa).permissions();
    QProcess enMarcha;
    enMarcha.start(programa, {"30"});
    // The replacement must come after this point, or the file would not be in use yet.
    ASSERT_TRUE(enMarcha.waitForStarted());

    QByteArray nuevo = "#!/bin/sh\necho nuevo\n";
    // The buffer works on nuevo itself and keeps no copy, so nuevo has to outlive it.
    QBuffer fuente(&nuevo);
    fuente.open(QIODevice::ReadOnly);
    QString error;
    ASSERT_TRUE(ReemplazarArchivo(fuente, programa, error)) << error.toStdString();

    // False here means that the 300 ms passed without the program ending.
    EXPECT_FALSE(enMarcha.waitForFinished(300)) << "the old program is still running";
    EXPECT_EQ(enMarcha.state(), QProcess::Running);
    QFile f(programa);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), nuevo);
    EXPECT_EQ(QFileInfo(programa).permissions(), permisos);
    EXPECT_EQ(Archivos(d.path()), QStringList("ZAVUVO")) << "nothing left beside it";
    // Ends the 30-second sleep and collects it before the folder is removed.
    enMarcha.kill();
    enMarcha.waitForFinished();
}

TEST(ReemplazoArchivo, UnFalloAMitadDejaElArchivoViejo)
{
    // One source fails before giving any byte, the other after 100000, when part of the new
    // content has already been handed over.
    const struct {
        const char* caso;
        qint64 bytes;
    } casos[] = {{"al empezar", 0}, {"a mitad", 100000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir d;
        const QString programa = d.filePath("ZAVUVO");
        QFile viejo(programa);
        ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
        viejo.write("viejo");
        viejo.close();
        TFuenteRota fuente(c.bytes);
        QString error;
        EXPECT_FALSE(ReemplazarArchivo(fuente, programa, error));
        // The source's own message must reach the caller's error text.
        EXPECT_TRUE(error.contains("disco desconectado")) << error.toStdString();
        // Opening again looks the path up anew, so this reads whatever file now stands there.
        ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
        EXPECT_EQ(viejo.readAll(), "viejo");
        EXPECT_EQ(Archivos(d.path()), QStringList("ZAVUVO"));
    }
}

TEST(ReemplazoArchivo, UnaCarpetaSinPermisoDeEscrituraNoSeToca)
{
    // Permission bits do not stop root, so the replacement would succeed and the test would prove
    // nothing.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes in any folder";
    QTemporaryDir d;
    const QString programa = d.filePath("ZAVUVO");
    QFile viejo(programa);
    ASSERT_TRUE(viejo.open(QIODevice::WriteOnly));
    viejo.write("viejo");
    viejo.close();
    // Takes away only the write permission: with read and search left, the file can still be
    // reached but nothing can be created beside it.
    QFile::setPermissions(d.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QByteArray nuevo = "nuevo";
    QBuffer fuente(&nuevo);
    fuente.open(QIODevice::ReadOnly);
    QString error;
    EXPECT_FALSE(ReemplazarArchivo(fuente, programa, error));
    EXPECT_FALSE(error.isEmpty());
    // Restored before the last checks, as one that fails leaves the test at once and the temporary
    // folder could not then be emptied.
    QFile::setPermissions(d.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(viejo.open(QIODevice::ReadOnly));
    EXPECT_EQ(viejo.readAll(), "viejo");
}

} // namespace
