// The audio recorder services on a media player: the buttons of each mode,
// the working file written anew at each start, a recording saved under
// the dialog's name, and the programs read from the INI file.
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/os/Procesos.h"
#include "platform/ui/TMediaPlayer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Path of the fake audio program, given by the build. It serves for both recording and playing, so
// no sound device is needed.
const QString kAudioFalso = QStringLiteral(QUORIX_AUDIO_FALSO);

// The working file as it starts: one silent sample, then CR LF.
const unsigned char kInicial[] = {
    'R', 'I', 'F', 'F', 52, 0,  0,  0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 1, 0,
    1,   0,   0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0, 40, 0, 'f', 'a', 'c', 't', 4, 0, 0, 0,
    1,   0,   0,   0,   'd', 'a', 't', 'a', 1, 0, 0, 0, 0x80, 0, '\r', '\n'};

// A file that can't be opened reads as empty, which fails a comparison with any expected content.
QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the player a temporary folder, an INI file of its own and a click handler that plays the
// part of the recorder dialog. Clicks therefore run through StartAudioRecorder and
// EndAudioRecorder before the player acts.
class GrabadoraAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // TearDown restores these by position, so the order here and there must agree.
        anteriores = {ArchivoINI, DirectorioTemporalWindows, CodigoUsuarioActual};
        ArchivoINI = dir.filePath(QStringLiteral("ZAVUVO.INI"));
        DirectorioTemporalWindows = dir.path() + u'/';
        CodigoUsuarioActual = QStringLiteral("ANA");
        // One arg() call replaces both %1 marks, so recording and playing use the same fake
        // program.
        EscribirINI(QStringLiteral("ProgramaGrabacionAudio=%1\r\nProgramaReproduccionAudio=%1\r\n").arg(kAudioFalso));
        // A value inherited from the environment could change how the fake program behaves.
        qunsetenv("QUORIX_AUDIO_DURACION_MS");
        // What the recorder dialog does before each button's own action.
        player.OnClick = [this](QObject*, TMPBtnType boton, bool&) {
            if (boton == btRecord)
                TModuloDatos::StartAudioRecorder(&player);
            else if (boton == btStop)
                TModuloDatos::EndAudioRecorder(&player, audio);
        };
    }
    void TearDown() override
    {
        // The player lets go of its file and device before the settings return and the temporary
        // folder is removed.
        player.Close();
        ArchivoINI = anteriores[0];
        DirectorioTemporalWindows = anteriores[1];
        CodigoUsuarioActual = anteriores[2];
    }

    // Truncates the file, so a key from an earlier call is gone unless it is written again.
    void EscribirINI(const QString& claves)
    {
        QFile f(ArchivoINI);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((QStringLiteral("[Configuración]\r\n") + claves).toUtf8());
    }

    QTemporaryDir dir;
    QStringList anteriores;
    TMediaPlayer player{nullptr, nullptr};
    // The working file carries the user code, so this name holds only while CodigoUsuarioActual is
    // "ANA".
    QString trabajo = QStringLiteral("RecordTemp_ANA.wav");
    // The handler reads this at the moment of the click, so a test can set it after SetUp.
    QString audio;
};

TEST_F(GrabadoraAudio, WorkingFileByteForByte)
{
    const QByteArray esperado(reinterpret_cast<const char*>(kInicial), sizeof kInicial);
    // Checks the length of the table first: an edit that adds or loses a byte shows up here
    // instead of as a long difference of contents.
    ASSERT_EQ(esperado.size(), 62);
    EXPECT_EQ(TModuloDatos::ArchivoGrabacionInicial(), esperado);
    EXPECT_EQ(TModuloDatos::ArchivoGrabacionAudio(), dir.filePath(trabajo));

    TModuloDatos::SetAudioRecorder(&player, QString());
    TModuloDatos::StartAudioRecorder(&player);
    EXPECT_EQ(Leer(dir.filePath(trabajo)), esperado);
    EXPECT_EQ(player.FileName(), dir.filePath(trabajo));
    // StartAudioRecorder writes the file and opens the player on it, but doesn't record: that is
    // the button's own action, which follows. Stop is already the one button enabled.
    EXPECT_EQ(player.Mode(), mpStopped) << "opened";
    EXPECT_EQ(player.EnabledButtons(), (TButtonSet{btStop}));
}

TEST_F(GrabadoraAudio, ButtonsOfEachMode)
{
    struct Caso {
        const char* opciones;
        bool autoEnable;
        TButtonSet visibles;
        TButtonSet habilitados;
    } casos[] = {
        {"", false, {btPlay, btPause, btStop, btRecord}, {btRecord}},
        {"PlayOnly,FileName:/tmp/x.wav", true, {btPlay, btPause}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opciones);
        // A new player for each case, so that buttons set by the one before can't show through.
        TMediaPlayer p(nullptr, nullptr);
        TModuloDatos::SetAudioRecorder(&p, QString::fromUtf8(c.opciones));
        EXPECT_EQ(p.AutoEnable(), c.autoEnable);
        EXPECT_EQ(p.VisibleButtons(), c.visibles);
        EXPECT_EQ(p.EnabledButtons(), c.habilitados);
        EXPECT_EQ(p.DeviceType(), dtWaveAudio);
        EXPECT_EQ(p.ConfiguracionAudio().ProgramaGrabacion, kAudioFalso);
    }
}

TEST_F(GrabadoraAudio, RecordThenStopSavesTheRecordingAndStartingAgainIsFresh)
{
    audio = dir.filePath(QStringLiteral("Audio_ANA.wav"));
    TModuloDatos::SetAudioRecorder(&player, QString());
    // The second round records over the result of the first, which shows that an existing target
    // file doesn't get in the way.
    for (int vuelta = 1; vuelta <= 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        player.Click(btRecord);
        EXPECT_EQ(player.Mode(), mpRecording);
        EXPECT_EQ(player.EnabledButtons(), (TButtonSet{btStop}));
        // Gives the recording time to produce samples while events are still handled; stopping at
        // once could leave a file with no data.
        EsperarProcesandoEventos(120);
        player.Click(btStop);

        EXPECT_EQ(player.Mode(), mpStopped);
        EXPECT_EQ(player.EnabledButtons(), (TButtonSet{btPlay, btPause, btRecord}));
        EXPECT_EQ(player.FileName(), audio);
        // The recording is now under the dialog's name, and the working file must not remain
        // beside it.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(trabajo)));
        const QByteArray datos = Leer(audio);
        // Has to stop the test when it fails, because the reads below reach into the first 44
        // bytes.
        ASSERT_GT(datos.size(), 44);
        // A WAV file counts its length without the first 8 bytes, and its samples without the
        // 44-byte header. A file of 1044 bytes must therefore say 1036 at offset 4 and 1000 at
        // offset 40.
        EXPECT_EQ(qFromLittleEndian<quint32>(datos.constData() + 4), quint32(datos.size() - 8));
        EXPECT_EQ(qFromLittleEndian<quint32>(datos.constData() + 40), quint32(datos.size() - 44));
        EXPECT_EQ(qFromLittleEndian<quint16>(datos.constData() + 22), 1) << "mono";
        EXPECT_EQ(qFromLittleEndian<quint32>(datos.constData() + 24), 22050u);
        EXPECT_EQ(qFromLittleEndian<quint16>(datos.constData() + 34), 8) << "bits";
    }

    // A start while recording ends that recording and leaves a fresh file.
    player.Click(btRecord);
    EsperarProcesandoEventos(120);
    // Called directly instead of through a click, so no new recording follows and the player is
    // left stopped on the fresh file.
    TModuloDatos::StartAudioRecorder(&player);
    EXPECT_EQ(Leer(dir.filePath(trabajo)), TModuloDatos::ArchivoGrabacionInicial());
    EXPECT_EQ(player.Mode(), mpStopped);
}

TEST_F(GrabadoraAudio, ProgramsAndDeviceComeFromTheIniFile)
{
    struct Caso {
        const char* nombre;
        QString claves;
        TConfiguracionAudio esperada;
    } casos[] = {
        {"none set", {}, {"arecord", "aplay", {}}},
        {"all set",
         "ProgramaGrabacionAudio=/opt/audio/grabar\r\nProgramaReproduccionAudio=/opt/audio/oir\r\n"
         "DispositivoAudio=plughw:1,0\r\n",
         {"/opt/audio/grabar", "/opt/audio/oir", "plughw:1,0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The file is rewritten between calls, so each result must come from a new read.
        EscribirINI(c.claves);
        const TConfiguracionAudio leida = TModuloDatos::ConfiguracionAudio();
        EXPECT_EQ(leida.ProgramaGrabacion, c.esperada.ProgramaGrabacion);
        EXPECT_EQ(leida.ProgramaReproduccion, c.esperada.ProgramaReproduccion);
        EXPECT_EQ(leida.Dispositivo, c.esperada.Dispositivo);
    }
}

TEST_F(GrabadoraAudio, MissingRecorderGivesThePlayersError)
{
    // Its folder is never created, so starting this program is bound to fail.
    const QString ausente = dir.filePath(QStringLiteral("no-instalado/arecord"));
    EscribirINI(QStringLiteral("ProgramaGrabacionAudio=%1\r\n").arg(ausente));
    // The player receives its configuration here, so the INI file has to be changed before this
    // call.
    TModuloDatos::SetAudioRecorder(&player, QString());
    const QString mensaje =
        QStringLiteral("No se ha podido iniciar el programa de audio \"%1\": no está instalado o no se puede ejecutar.")
            .arg(ausente);
    // Caught by hand instead of with EXPECT_THROW, because the text of the message is checked as
    // well.
    try {
        player.Click(btRecord);
        ADD_FAILURE() << "no exception";
    } catch (const EMCIDeviceError& e) {
        EXPECT_EQ(e.Message(), mensaje);
    }
    // The player keeps the text after the exception, for callers that ask later.
    EXPECT_EQ(player.ErrorMessage(), mensaje);
    EXPECT_NE(player.Mode(), mpRecording);
    // The working file stays as written for the next try.
    EXPECT_EQ(Leer(dir.filePath(trabajo)), TModuloDatos::ArchivoGrabacionInicial());
}

} // namespace
