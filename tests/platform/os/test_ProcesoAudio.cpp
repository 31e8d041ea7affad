// The recorder and player programs behind the media player: argument lists,
// a recording ended by a signal leaving a complete WAV file, playing to the
// end, and the Spanish error of a program that cannot be started.
#include "platform/os/ProcesoAudio.h"
#include "platform/os/Procesos.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

const QString kAudioFalso = QStringLiteral(QUORIX_AUDIO_FALSO);

// Counts the ends the wrapper reports.
struct Finales {
    // The connection hangs on receptor, a member, so it ends with this object and the lambda never
    // uses a dead this. Ends reported before construction are not counted.
    explicit Finales(TProcesoAudio& audio)
    {
        QObject::connect(&audio, &TProcesoAudio::Terminado, &receptor, [this] { ++cuenta; });
    }
    // Gives the event loop turns of 10 ms until the first end is counted or the time is up; false
    // means that none came.
    bool Esperar(int ms)
    {
        QElapsedTimer reloj;
        reloj.start();
        while (cuenta == 0 && reloj.elapsed() < ms)
            EsperarProcesandoEventos(10);
        return cuenta > 0;
    }
    QObject receptor;
    int cuenta = 0;
};

// Needs four bytes from pos on and does not check for them, so callers must test the size first.
quint32 Leer32(const QByteArray& datos, int pos) { return qFromLittleEndian<quint32>(datos.constData() + pos); }

// Builds a 44-byte WAV header with an empty data chunk: 20 fixed bytes, 16 of format fields and 8
// for the data chunk's name and size.
QByteArray Cabecera(quint16 formato, quint16 canales, quint32 muestras, quint16 bits)
{
    // The length is given because the text holds zero bytes, where a plain C string would end. The
    // size field 0x24 is 36, the 44 bytes of the file less the first 8.
    QByteArray d("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20);
    char b[4];
    qToLittleEndian(formato, b);
    d.append(b, 2);
    qToLittleEndian(canales, b);
    d.append(b, 2);
    qToLittleEndian(muestras, b);
    d.append(b, 4);
    // The bytes-per-second field repeats the sample rate, which is the right figure for 8-bit
    // mono.
    d.append(b, 4);
    d.append("\1\0", 2);
    qToLittleEndian(bits, b);
    d.append(b, 2);
    d.append("data\0\0\0\0", 8);
    return d;
}

// Points both the recorder and the player at the same helper program, which is told through the
// environment where to log its arguments. The variables must be set before a test starts the
// helper, because a child process takes its environment at launch.
class ProcesoAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registro = dir.filePath(QStringLiteral("registro.txt"));
        qputenv("QUORIX_AUDIO_REGISTRO", registro.toLocal8Bit());
        // The playing test sets this one and does not clear it, so it is cleared here for the test
        // that follows.
        qunsetenv("QUORIX_AUDIO_DURACION_MS");
        config.ProgramaGrabacion = kAudioFalso;
        config.ProgramaReproduccion = kAudioFalso;
        audio.SetConfiguracion(config);
    }
    void TearDown() override { qunsetenv("QUORIX_AUDIO_REGISTRO"); }

    // A missing log reads as an empty list, the same as a log without lines.
    QStringList Registro() const
    {
        QFile f(registro);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Declared first and so destroyed last: the folder is removed only after audio is gone.
    QTemporaryDir dir;
    QString registro;
    TConfiguracionAudio config;
    TProcesoAudio audio;
};

TEST(ArgumentosAudio, ListsForRecorderAndPlayer)
{
    // Relative names are resolved against the current folder, so the expected path is worked out
    // at run time.
    const QString abs = QDir::current().absoluteFilePath(QStringLiteral("-nota.wav"));
    struct Caso {
        const char* nombre;
        QString dispositivo;
        // Left empty in the first row, where the expected lists show the defaults: one channel,
        // 22050 samples per second, 8 bits (U8).
        TFormatoAudio formato;
        QStringList grabacion;
        QStringList reproduccion;
    } casos[] = {
        {"default device, the template's format",
         {},
         {},
         {"-q", "-t", "wav", "-f", "U8", "-c", "1", "-r", "22050", abs},
         {"-q", abs}},
        {"named device, 16-bit stereo",
         QStringLiteral("plughw:1,0"),
         {2, 44100, 16},
         {"-q", "-D", "plughw:1,0", "-t", "wav", "-f", "S16_LE", "-c", "2", "-r", "44100", abs},
         {"-q", "-D", "plughw:1,0", abs}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TConfiguracionAudio config;
        config.Dispositivo = c.dispositivo;
        // A relative name that looks like an option reaches the program as an absolute path.
        EXPECT_EQ(ArgumentosGrabacion(config, c.formato, QStringLiteral("-nota.wav")), c.grabacion);
        EXPECT_EQ(ArgumentosReproduccion(config, QStringLiteral("-nota.wav")), c.reproduccion);
    }
}

TEST(ArgumentosAudio, FormatOfWavFiles)
{
    QByteArray plantilla = Cabecera(1, 1, 22050, 8);
    // A chunk before "fmt " is skipped.
    QByteArray conLista = plantilla;
    // Offset 12 is just after "RIFF", the size and "WAVE". The chunk says 3 bytes but takes 4 with
    // its padding byte; a reader that skipped only 3 would land on the padding and miss "fmt ".
    conLista.insert(12, QByteArray("LIST\3\0\0\0abc\0", 12));
    // The last row keeps 24 bytes, which is only 4 of the 16 bytes of format fields, so the file
    // counts as invalid although its start is right.
    struct Caso {
        const char* nombre;
        QByteArray datos;
        bool valido;
        TFormatoAudio esperado;
    } casos[] = {
        {"8-bit mono", plantilla, true, {1, 22050, 8}},
        {"16-bit stereo", Cabecera(1, 2, 44100, 16), true, {2, 44100, 16}},
        {"odd-sized chunk before fmt", conLista, true, {1, 22050, 8}},
        {"not PCM", Cabecera(3, 1, 22050, 32), false, {}},
        {"no RIFF", QByteArray("hola, esto no es audio"), false, {}},
        {"cut inside fmt", plantilla.left(24), false, {}},
    };
    QTemporaryDir dir;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QStringLiteral("f.wav"));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.datos);
        f.close();
        // Values that no row expects: a refused file must leave the caller's format untouched, and
        // the 9s show whether it did.
        TFormatoAudio formato{9, 9, 9};
        EXPECT_EQ(LeerFormatoWAV(ruta, formato), c.valido);
        const TFormatoAudio esperado = c.valido ? c.esperado : TFormatoAudio{9, 9, 9};
        EXPECT_EQ(formato.Canales, esperado.Canales);
        EXPECT_EQ(formato.MuestrasPorSegundo, esperado.MuestrasPorSegundo);
        EXPECT_EQ(formato.BitsPorMuestra, esperado.BitsPorMuestra);
    }
}

TEST_F(ProcesoAudio, RecordingStoppedBySignalLeavesACompleteFile)
{
    // Both rounds use the same audio object, so this also shows that it can record again after a
    // stop, and that a held recorder can still be stopped.
    for (const bool enPausa : {false, true}) {
        SCOPED_TRACE(enPausa ? "stopped while held" : "stopped while recording");
        const QString archivo = dir.filePath(QStringLiteral("grabacion.wav"));
        // Without this the second round could pass on the file left by the first.
        QFile::remove(archivo);
        ASSERT_TRUE(audio.Grabar(archivo, {1, 22050, 8})) << audio.Error().toStdString();
        EXPECT_TRUE(audio.Grabando());
        // Time for the helper to write some samples; the size check below needs more than a bare
        // header.
        EsperarProcesandoEventos(150);
        if (enPausa) {
            ASSERT_TRUE(audio.Pausar());
            EXPECT_TRUE(audio.EnPausa());
        }
        Finales terminado(audio);
        ASSERT_TRUE(audio.Detener());
        EXPECT_FALSE(audio.Activo());
        // Checked with no wait in between: the end must be reported once, before Detener returns.
        EXPECT_EQ(terminado.cuenta, 1);

        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray datos = f.readAll();
        // Guards the two reads below, the last of which takes bytes 40 to 43.
        ASSERT_GT(datos.size(), 44);
        // Both sizes must match the finished file. With 1000 bytes of samples the file has 1044,
        // so the RIFF size is 1036 and the data size 1000.
        EXPECT_EQ(Leer32(datos, 4), quint32(datos.size() - 8));
        EXPECT_EQ(Leer32(datos, 40), quint32(datos.size() - 44));
        TFormatoAudio formato{0, 0, 0};
        EXPECT_TRUE(LeerFormatoWAV(archivo, formato));
        EXPECT_EQ(formato.MuestrasPorSegundo, 22050);
    }
}

TEST_F(ProcesoAudio, PlayingEndsOnItsOwnOrWhenStopped)
{
    const QString archivo = dir.filePath(QStringLiteral("nota.wav"));
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Cabecera(1, 1, 22050, 8));
    f.close();

    // Connected before playing starts, so that a very short run cannot end unseen.
    Finales terminado(audio);
    ASSERT_TRUE(audio.Reproducir(archivo));
    EXPECT_TRUE(audio.Activo());
    EXPECT_FALSE(audio.Grabando());
    ASSERT_TRUE(terminado.Esperar(5000));
    EXPECT_FALSE(audio.Activo());
    EXPECT_TRUE(audio.Error().isEmpty());

    // A run far longer than the test, so that the stop below is what ends it.
    qputenv("QUORIX_AUDIO_DURACION_MS", "60000");
    ASSERT_TRUE(audio.Reproducir(archivo));
    EsperarProcesandoEventos(100); // its log line written
    ASSERT_TRUE(audio.Detener());
    EXPECT_FALSE(audio.Activo());
    // Both runs add their line to the same log: one option, a tab and the path, twice.
    EXPECT_EQ(Registro(), QStringList(2, QStringLiteral("-q\t") + archivo));
}

TEST_F(ProcesoAudio, ProgramThatCannotStartGivesTheSpanishError)
{
    // The folder does not exist either, so the start must fail.
    const QString ausente = dir.filePath(QStringLiteral("no-existe/arecord"));
    config.ProgramaGrabacion = ausente;
    config.ProgramaReproduccion = ausente;
    audio.SetConfiguracion(config);
    const QString archivo = dir.filePath(QStringLiteral("nota.wav"));
    const QString esperado = QStringLiteral("No se ha podido iniciar el programa de audio \"%1\": no está instalado o "
                                            "no se puede ejecutar.")
                                 .arg(ausente);

    EXPECT_FALSE(audio.Grabar(archivo, {}));
    EXPECT_EQ(audio.Error(), esperado);
    EXPECT_FALSE(audio.Activo());

    // The player's file has to exist here; otherwise the missing file would be reported instead of
    // the program.
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Cabecera(1, 1, 22050, 8));
    f.close();
    EXPECT_FALSE(audio.Reproducir(archivo));
    EXPECT_EQ(audio.Error(), esperado);
}

TEST_F(ProcesoAudio, PlayingAMissingFileIsRefused)
{
    // Never created, and the configured program is a valid one, so the error can only be about the
    // file.
    const QString archivo = dir.filePath(QStringLiteral("nota.wav"));
    EXPECT_FALSE(audio.Reproducir(archivo));
    EXPECT_EQ(audio.Error(), QStringLiteral("No se encuentra el archivo de audio \"%1\".").arg(archivo));
}

} // namespace
