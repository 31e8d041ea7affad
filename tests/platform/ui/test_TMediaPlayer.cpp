// The media player: its buttons after each state with automatic enabling,
// the click handler before each action, a recording saved under another
// name, and the player's error for a program or file that is missing.
#include "platform/ui/TMediaPlayer.h"

#include "platform/os/Procesos.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The macro must expand to a string literal, as QStringLiteral needs one at compile time.
const QString kAudioFalso = QStringLiteral(QUORIX_AUDIO_FALSO);

// Gives each test its own folder, a small WAV file and a player whose recording and playing
// programs are the same one. The player is left closed, so each test names a file and opens it.
class MediaPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The environment outlives a test, so a duration set by an earlier one is cleared here.
        qunsetenv("QUORIX_AUDIO_DURACION_MS");
        TConfiguracionAudio config;
        config.ProgramaGrabacion = kAudioFalso;
        config.ProgramaReproduccion = kAudioFalso;
        player.SetConfiguracionAudio(config);
        archivo = dir.filePath(QStringLiteral("nota.wav"));
        // Closed when SetUp returns, so the bytes are written out before a test opens the file.
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is passed because the bytes include zeros, and without it the array would end
        // at the first.
        f.write(QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x22\x56\0\0\x22\x56\0\0\1\0\x08\0data\0\0\0\0", 44));
    }

    // Asks isHidden and not isVisible: the player is never shown in these tests, so isVisible
    // would be false for every button.
    TButtonSet Visibles() const
    {
        TButtonSet s;
        for (TMPBtnType b : {btPlay, btPause, btStop, btRecord})
            if (!player.Boton(b)->isHidden())
                s.insert(b);
        return s;
    }
    // Reads the button widgets themselves, to be compared with the set that EnabledButtons
    // reports.
    TButtonSet Habilitados() const
    {
        TButtonSet s;
        for (TMPBtnType b : {btPlay, btPause, btStop, btRecord})
            if (player.Boton(b)->isEnabled())
                s.insert(b);
        return s;
    }

    // Declared before the player, so it is destroyed after it and the folder outlasts anything the
    // player still has open.
    QTemporaryDir dir;
    QString archivo;
    TMediaPlayer player{nullptr, nullptr};
};

TEST_F(MediaPlayer, AutomaticEnablingFollowsTheState)
{
    // The steps expect recording and playing to last until the next press, so this is set before
    // the first of them starts a program.
    qputenv("QUORIX_AUDIO_DURACION_MS", "60000");
    // The rows are one run on one player, each starting from the state the row before left, so
    // they cannot be reordered. A pause pressed while recording gives mpPaused and a second press
    // gives mpRecording again; held playback goes on with btPlay.
    struct Paso {
        const char* nombre;
        std::function<void()> accion;
        TMPModes modo;
        TButtonSet habilitados;
    } pasos[] = {
        {"created", [] {}, mpNotReady, {}},
        {"opened", [&] { player.SetFileName(archivo); player.Open(); }, mpStopped, {btPlay, btRecord}},
        {"recording", [&] { player.Click(btRecord); }, mpRecording, {btPause, btStop}},
        {"held", [&] { player.Click(btPause); }, mpPaused, {btPlay, btPause, btStop}},
        {"going on", [&] { player.Click(btPause); }, mpRecording, {btPause, btStop}},
        {"stopped", [&] { player.Click(btStop); }, mpStopped, {btPlay, btRecord}},
        {"playing", [&] { player.Click(btPlay); }, mpPlaying, {btPause, btStop}},
        {"held while playing", [&] { player.Click(btPause); }, mpPaused, {btPlay, btPause, btStop}},
        {"played on", [&] { player.Click(btPlay); }, mpPlaying, {btPause, btStop}},
        {"closed", [&] { player.Close(); }, mpNotReady, {}},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.nombre);
        p.accion();
        EXPECT_EQ(player.Mode(), p.modo);
        EXPECT_EQ(player.EnabledButtons(), p.habilitados);
        EXPECT_EQ(Habilitados(), p.habilitados);
    }
}

TEST_F(MediaPlayer, ButtonsAsSetWithoutAutomaticEnabling)
{
    player.SetAutoEnable(false);
    player.SetVisibleButtons({btPlay, btPause});
    // btRecord is enabled but not among the visible buttons, so it is being hidden, not being
    // disabled, that stops the press below.
    player.SetEnabledButtons({btPlay, btRecord});
    player.SetFileName(archivo);
    player.Open();
    EXPECT_EQ(Visibles(), (TButtonSet{btPlay, btPause}));
    EXPECT_EQ(Habilitados(), (TButtonSet{btPlay, btRecord}));
    // A press of a hidden button does nothing.
    player.Click(btRecord);
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_EQ(player.EnabledButtons(), (TButtonSet{btPlay, btRecord}));
}

TEST_F(MediaPlayer, ClickHandlerRunsBeforeTheActionAndMayCancelIt)
{
    player.SetFileName(archivo);
    player.Open();
    QList<TMPModes> modosVistos;
    bool cancelar = true;
    // Takes cancelar by reference, so one handler serves both presses: the first sets DoDefault to
    // false and the player stays stopped, the second lets the recording start.
    player.OnClick = [&](QObject* sender, TMPBtnType boton, bool& DoDefault) {
        EXPECT_EQ(sender, &player);
        EXPECT_EQ(boton, btRecord);
        modosVistos << player.Mode();
        DoDefault = !cancelar;
    };
    player.Click(btRecord);
    EXPECT_EQ(player.Mode(), mpStopped);
    cancelar = false;
    player.Click(btRecord);
    EXPECT_EQ(player.Mode(), mpRecording);
    // The second entry is mpStopped too, although that press did start recording: the handler saw
    // the mode before the action.
    EXPECT_EQ(modosVistos, (QList<TMPModes>{mpStopped, mpStopped}));
    // Called directly, as a press of btStop would go through the handler, which expects btRecord.
    player.Stop();
}

TEST_F(MediaPlayer, RecordingSavedUnderAnotherNameBecomesTheOpenFile)
{
    player.SetFileName(archivo);
    player.Open();
    player.StartRecording();
    // Keeps events running while the program records; the size check below needs some data after
    // the 44 header bytes.
    EsperarProcesandoEventos(150);
    const QString destino = dir.filePath(QStringLiteral("guardada.wav"));
    // Changing the name during the recording does not redirect it: the first file ends up with the
    // same bytes as the saved one.
    player.SetFileName(destino);
    player.Save(); // ends the recording first
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_EQ(player.Error(), 0);

    QFile f(destino);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray datos = f.readAll();
    ASSERT_GT(datos.size(), 44);
    // The four bytes at offset 40 hold the length of the data after the header, so a file of 1044
    // bytes must say 1000.
    EXPECT_EQ(qFromLittleEndian<quint32>(datos.constData() + 40), quint32(datos.size() - 44));
    QFile original(archivo);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), datos);

    // What plays now is the saved file, even with the first one gone.
    QFile::remove(archivo);
    player.Play();
    EXPECT_EQ(player.Mode(), mpPlaying);
    player.Stop();
}

TEST_F(MediaPlayer, FailuresRaiseThePlayersErrorMessage)
{
    // The subfolder is never created, so no program can be started from this path.
    const QString ausente = dir.filePath(QStringLiteral("sin-programa/arecord"));
    // The cases share one player, and what one sets stays for the next; the last one therefore
    // closes the player before it plays.
    struct Caso {
        const char* nombre;
        std::function<void()> accion;
        QString mensaje;
    } casos[] = {
        {"recorder missing",
         [&] {
             player.SetConfiguracionAudio({ausente, ausente, {}});
             player.SetFileName(archivo);
             player.Open();
             player.StartRecording();
         },
         QStringLiteral("No se ha podido iniciar el programa de audio \"%1\": no está instalado o no se puede "
                        "ejecutar.")
             .arg(ausente)},
        {"player missing",
         [&] {
             player.SetConfiguracionAudio({ausente, ausente, {}});
             player.SetFileName(archivo);
             player.Open();
             player.Play();
         },
         QStringLiteral("No se ha podido iniciar el programa de audio \"%1\": no está instalado o no se puede "
                        "ejecutar.")
             .arg(ausente)},
        {"file missing",
         [&] {
             player.SetFileName(dir.filePath(QStringLiteral("otra.wav")));
             player.Open();
         },
         QStringLiteral("No se encuentra el archivo de audio \"%1\".").arg(dir.filePath(QStringLiteral("otra.wav")))},
        {"nothing open",
         [&] {
             player.Close();
             player.Play();
         },
         QStringLiteral("El reproductor de audio no tiene ningún archivo abierto.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        try {
            c.accion();
            ADD_FAILURE() << "no exception";
        } catch (const EMCIDeviceError& e) {
            EXPECT_EQ(e.Message(), c.mensaje);
        }
        // The failure must also stay readable on the player after the exception, with the same
        // text, and leave it neither recording nor playing.
        EXPECT_NE(player.Error(), 0);
        EXPECT_EQ(player.ErrorMessage(), c.mensaje);
        EXPECT_NE(player.Mode(), mpRecording);
        EXPECT_NE(player.Mode(), mpPlaying);
    }
    // A later action that goes well clears the error.
    player.SetFileName(archivo);
    // The configuration still names the missing program, but opening a file does not need it.
    player.Open();
    EXPECT_EQ(player.Error(), 0);
    EXPECT_TRUE(player.ErrorMessage().isEmpty());
}

} // namespace
