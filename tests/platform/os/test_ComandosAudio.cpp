// The recording commands over the stand-in recorder and, where the sound
// tools are installed, over ALSA's "null" device: what each command answers,
// the recorder's own words on a device that cannot open, and the wave file saved.
#include "platform/os/ComandosAudio.h"
#include "platform/os/ProcesoAudio.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The derived values must agree: 1 channel of 16 bits is 2 bytes per sample (alignment), and 44100
// * 2 = 88200 bytes per second. The leading space lets it follow "set prueba" directly.
const char* const kFormato =
    " format tag pcm channels 1 samplespersec 44100 bitspersample 16 bytespersec 88200 alignment 2";

// The audio configuration and the open aliases outlive a single test, so the fixture saves,
// replaces and restores the first and closes the alias "prueba" that the tests share.
class ComandosAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        anterior = ConfiguracionComandosAudio();
        TConfiguracionComandosAudio config;
        config.ProgramaGrabacion = QStringLiteral(QUORIX_AUDIO_FALSO);
        SetConfiguracionComandosAudio(config);
    }
    void TearDown() override
    {
        // Runs even after a failed ASSERT, so the alias cannot stay open and make the next open
        // fail as repeated. The answer is ignored because a test may have closed it already.
        EnviarComandoAudio(QStringLiteral("close prueba"));
        SetConfiguracionComandosAudio(anterior);
    }
    static int Enviar(const QString& comando) { return EnviarComandoAudio(comando); }

    QTemporaryDir dir;
    TConfiguracionComandosAudio anterior;
};

// One device stays open through the whole table, so the commands are judged against a known alias
// that has no recording yet.
TEST_F(ComandosAudio, CadaOrdenMalFormadaTieneSuCodigo)
{
    ASSERT_EQ(Enviar("open new type waveaudio alias prueba"), 0);
    struct Caso {
        const char* comando;
        int codigo;
    };
    // "PRUEBA" is refused as repeated because aliases ignore case. In the format rows the values
    // contradict each other: 44100 samples of 2 bytes need 88200 bytes per second, not 44100, and
    // one 16-bit channel needs alignment 2, not 4.
    const Caso casos[] = {
        {"", ErrorAudioComandoDesconocido},
        {"play prueba", ErrorAudioComandoDesconocido},
        {"open new type waveaudio alias PRUEBA", ErrorAudioAliasRepetido},
        {"open new type cdaudio alias otra", ErrorAudioPalabraDesconocida},
        {"record otra", ErrorAudioAliasDesconocido},
        {"set prueba format tag mp3", ErrorAudioFormato},
        {"set prueba channels 1 bitspersample 12", ErrorAudioFormato},
        {"set prueba channels 1 samplespersec 44100 bitspersample 16 bytespersec 44100", ErrorAudioFormato},
        {"set prueba channels 1 bitspersample 16 alignment 4", ErrorAudioFormato},
        {"set prueba volume 3", ErrorAudioPalabraDesconocida},
        {"stop prueba", ErrorAudioSinGrabacion},
        {"save prueba \"x.wav\"", ErrorAudioSinGrabacion},
        {"record prueba ahora", ErrorAudioPalabraDesconocida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.comando);
        EXPECT_EQ(Enviar(QString::fromUtf8(c.comando)), c.codigo);
        EXPECT_FALSE(TextoErrorComandoAudio(c.codigo).isEmpty());
    }
    // The first close succeeds only if none of the refused commands closed the device; the second
    // finds the alias gone.
    EXPECT_EQ(Enviar("close prueba"), 0);
    EXPECT_EQ(Enviar("close prueba"), ErrorAudioAliasDesconocido);
}

TEST_F(ComandosAudio, UnDispositivoQueNoAbreDaElTextoDelGrabador)
{
    TConfiguracionComandosAudio config = ConfiguracionComandosAudio();
    config.Dispositivo = QStringLiteral("inexistente:7");
    SetConfiguracionComandosAudio(config);
    const int codigo = Enviar("open new type waveaudio alias prueba");
    EXPECT_EQ(codigo, ErrorAudioDispositivo);
    EXPECT_EQ(TextoErrorComandoAudio(codigo), "audio open error: Unknown PCM inexistente:7");
    EXPECT_EQ(Enviar("record prueba"), ErrorAudioAliasDesconocido) << "a failed open leaves no device";

    // The unusable device is still configured, yet a program that cannot be found must give its
    // own code, with the program named in the text.
    config.ProgramaGrabacion = dir.filePath("no-hay-grabador");
    SetConfiguracionComandosAudio(config);
    EXPECT_EQ(Enviar("open new type waveaudio alias prueba"), ErrorAudioPrograma);
    EXPECT_TRUE(TextoErrorComandoAudio(ErrorAudioPrograma).contains("no-hay-grabador"));
}

TEST_F(ComandosAudio, GrabaYGuardaUnWAVDelFormatoPedidoEnUnaRutaConEspacios)
{
    const QString destino = dir.filePath("nota de voz.wav");
    ASSERT_EQ(Enviar("open new type waveaudio alias prueba"), 0);
    ASSERT_EQ(Enviar(QStringLiteral("set prueba") + kFormato), 0);
    ASSERT_EQ(Enviar("record prueba"), 0);
    ASSERT_EQ(Enviar("stop prueba"), 0);
    // The path contains spaces, so the command needs the quotes to take it as one word.
    ASSERT_EQ(Enviar("save prueba \"" + destino + "\""), 0);
    TFormatoAudio formato;
    // The format is read back from the saved file, which shows that the values given to "set"
    // reached the recording.
    ASSERT_TRUE(LeerFormatoWAV(destino, formato));
    EXPECT_EQ(formato.Canales, 1);
    EXPECT_EQ(formato.MuestrasPorSegundo, 44100);
    EXPECT_EQ(formato.BitsPorMuestra, 16);
    EXPECT_EQ(Enviar("close prueba"), 0);
}

// The null device is not paced: without a limit it writes hundreds of MB a second.
TEST_F(ComandosAudio, CapturaRealDelDispositivoNullConLimite)
{
    if (QStandardPaths::findExecutable("arecord").isEmpty())
        GTEST_SKIP() << "arecord is not installed";
    // The limit of 4410 samples is a tenth of a second at 44100 per second.
    SetConfiguracionComandosAudio({QStringLiteral("null"), QStringLiteral("arecord"), 4410});
    const QString destino = dir.filePath("nula.wav");
    ASSERT_EQ(Enviar("open new type waveaudio alias prueba"), 0) << TextoErrorComandoAudio(ErrorAudioDispositivo).toStdString();
    ASSERT_EQ(Enviar(QStringLiteral("set prueba") + kFormato), 0);
    // One second of slack, since file times can be coarser than the clock. It still leaves out
    // captures from earlier runs in the shared temporary folder.
    const QDateTime inicio = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_EQ(Enviar("record prueba"), 0) << TextoErrorComandoAudio(ErrorAudioGrabacion).toStdString();
    // On a busy machine the recorder may not have read yet: stop only once
    // its capture has reached the limit (or after a long wait).
    const auto limiteAlcanzado = [&] {
        // The complete capture is recognised by its exact size: a 44-byte header plus 4410 samples
        // of 2 bytes, 8864 bytes in all.
        const auto capturas =
            QDir(QDir::tempPath()).entryInfoList({QStringLiteral("quorix_audio_*.wav")}, QDir::Files);
        for (const QFileInfo& c : capturas)
            if (c.lastModified() >= inicio && c.size() == 44 + 4410 * 2)
                return true;
        return false;
    };
    QElapsedTimer espera;
    espera.start();
    // Events are processed while waiting, so Qt objects in this thread can keep working. After 15
    // seconds the test goes on regardless, and the size check at the end decides.
    while (!limiteAlcanzado() && espera.elapsed() < 15000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    ASSERT_EQ(Enviar("stop prueba"), 0) << TextoErrorComandoAudio(ErrorAudioGrabacion).toStdString();
    ASSERT_EQ(Enviar("save prueba \"" + destino + "\""), 0);
    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray d = f.readAll();
    // Must stop the test when it fails, because the fields below are read at fixed offsets from
    // the raw data.
    ASSERT_GE(d.size(), 44);
    EXPECT_EQ(d.left(4), "RIFF");
    // Bytes 4 to 7 hold a size and are skipped.
    EXPECT_EQ(d.mid(8, 8), "WAVEfmt ");
    // Header numbers are little-endian whatever the machine, hence the conversion.
    EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 20), 1) << "PCM";
    EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 22), 1) << "mono";
    EXPECT_EQ(qFromLittleEndian<quint32>(d.constData() + 24), 44100u);
    EXPECT_EQ(qFromLittleEndian<quint32>(d.constData() + 28), 88200u);
    EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 32), 2) << "block alignment";
    EXPECT_EQ(qFromLittleEndian<quint16>(d.constData() + 34), 16);
    EXPECT_EQ(d.size(), 44 + 4410 * 2) << "the limit bounds the capture";
}

} // namespace
