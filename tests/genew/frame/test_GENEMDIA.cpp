// The recorder dialog shown offscreen with the stand-in sound tools: the
// buttons and texts of each mode, the recording kept in the temporary
// folder, and how its save button ends the dialog.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEMDIA.h"
#include "platform/os/FakesOs.h"
#include "platform/os/Procesos.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TMediaPlayer.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The message handler is a free function that cannot reach the fixture, so what it catches is kept
// here; SetUp empties it for each test.
QStringList mensajes;

// Keeps type and text in one string, which is why the tests search it with contains. The last
// parameter, an answer by reference, is left untouched.
void RegistrarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajes << Tipo + ":" + Texto;
}

// A file that cannot be opened reads as empty, so a missing recording fails the size checks.
QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Points the program's global settings at a temporary folder for the length of one test and puts
// the old values back afterwards.
class Grabadora : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // TearDown restores these by index, so the order here and there must agree.
        anteriores = {ArchivoINI, DirectorioTemporalWindows, CodigoUsuarioActual};
        ArchivoINI = dir.filePath(QStringLiteral("ZAVUVO.INI"));
        DirectorioTemporalWindows = dir.path() + u'/';
        // The user code becomes part of the recording's name, see Audio().
        CodigoUsuarioActual = QStringLiteral("ANA");
        QFile ini(ArchivoINI);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // One program serves for both recording and playing: a single arg() replaces both %1
        // marks.
        ini.write(QStringLiteral("[Configuración]\r\nProgramaGrabacionAudio=%1\r\nProgramaReproduccionAudio=%1\r\n")
                      .arg(QStringLiteral(QUORIX_AUDIO_FALSO))
                      .toUtf8());
        // Closed here so that the settings are on disk before the dialog looks for them.
        ini.close();
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &RegistrarMensaje;
        mensajes.clear();
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        ArchivoINI = anteriores[0];
        DirectorioTemporalWindows = anteriores[1];
        CodigoUsuarioActual = anteriores[2];
    }

    // Shows the dialog with Opciones; Guion plays the user's part.
    int Mostrar(const QString& opciones, TScriptedModalDialogs::TScript guion)
    {
        // The script has to be queued before ShowModal, which returns only once the dialog has
        // ended.
        dialogos.Add(std::move(guion));
        forma.Opciones = opciones;
        return forma.ShowModal();
    }

    QString Audio() const { return dir.filePath(QStringLiteral("Audio_ANA.wav")); }

    // Declared first and so destroyed last: the folder outlives the dialog that works with files
    // in it.
    QTemporaryDir dir;
    QStringList anteriores;
    TServicioMensaje servicioAnterior = nullptr;
    TScriptedModalDialogs dialogos;
    TDialogosFalsos archivos;
    TfGENEMDIA forma;
};

TEST_F(Grabadora, RecordingModeStepsThroughTheButtonsAndASecondRecordingReplacesTheFirst)
{
    // The script runs while the dialog is open, so the checks of each state are made inside it and
    // those of the outcome after it.
    const int resultado = Mostrar(QString(), [this](TForm&) {
        TMediaPlayer& p = *forma.MyPlayer;
        EXPECT_EQ(forma.Caption(), QStringLiteral("Grabadora de Audio"));
        EXPECT_EQ(forma.lbStatus->Caption(), QStringLiteral("Pulse el botón para iniciar la grabación"));
        EXPECT_EQ(p.EnabledButtons(), (TButtonSet{btRecord}));
        EXPECT_TRUE(forma.pbGrabar->isEnabled());
        // No file has this size, so the comparison in the first round passes.
        qint64 anterior = -1;
        for (int vuelta = 1; vuelta <= 2; ++vuelta) {
            SCOPED_TRACE(vuelta);
            p.Click(btRecord);
            EXPECT_EQ(forma.lbStatus->Caption(), QStringLiteral("Grabando..."));
            EXPECT_EQ(p.Mode(), mpRecording);
            EXPECT_EQ(p.EnabledButtons(), (TButtonSet{btStop}));
            // The second recording lasts longer, so its size differs from the first; equal sizes
            // would mean the old file was still there.
            EsperarProcesandoEventos(vuelta == 1 ? 80 : 250);
            p.Click(btStop);
            EXPECT_EQ(forma.lbStatus->Caption(), QStringLiteral("La grabación está disponible"));
            EXPECT_EQ(p.EnabledButtons(), (TButtonSet{btPlay, btPause, btRecord}));
            EXPECT_EQ(p.FileName(), Audio());
            const QByteArray datos = Leer(Audio());
            // A plain WAV header takes 44 bytes, so more than that means there is sound. It also
            // makes the reads below valid: channels at offset 22, sample rate at 24 and bits per
            // sample at 34, all little-endian.
            ASSERT_GT(datos.size(), 44);
            EXPECT_EQ(qFromLittleEndian<quint16>(datos.constData() + 22), 1) << "mono";
            EXPECT_EQ(qFromLittleEndian<quint32>(datos.constData() + 24), 22050u);
            EXPECT_EQ(qFromLittleEndian<quint16>(datos.constData() + 34), 8) << "bits";
            EXPECT_NE(datos.size(), anterior) << "the file of the first recording was replaced";
            anterior = datos.size();
        }
        EXPECT_FALSE(QFileInfo::exists(TModuloDatos::ArchivoGrabacionAudio()));
        p.Click(btPlay);
        EXPECT_EQ(forma.lbStatus->Caption(), QStringLiteral("Reproduciendo..."));
        p.Click(btPause);
        EXPECT_EQ(forma.lbStatus->Caption(), QStringLiteral("En pausa"));
        p.Close();
        forma.pbGrabar->click();
    });
    EXPECT_EQ(resultado, mrOk);
    EXPECT_EQ(forma.Resultado, Audio());
    EXPECT_TRUE(archivos.dialogosArchivo.isEmpty()) << "no save dialog without SaveDialogON";
    EXPECT_TRUE(mensajes.isEmpty()) << mensajes.join('\n').toStdString();
}

TEST_F(Grabadora, PlayerModeOpensTheFileAndOnlyExitEndsIt)
{
    const QString wav = dir.filePath(QStringLiteral("nota.wav"));
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TModuloDatos::ArchivoGrabacionInicial());
    f.close();

    // Opciones is a list split by commas. The extra entry after the path checks that the file name
    // ends at the comma.
    const int resultado = Mostrar(QStringLiteral("PlayOnly,FileName:") + wav + QStringLiteral(",Otra"), [this, wav](TForm&) {
        EXPECT_EQ(forma.Caption(), QStringLiteral("Reproductor de Audio"));
        EXPECT_EQ(forma.lbStatus->Caption(), QStringLiteral("Pulse el botón de reproducir"));
        EXPECT_FALSE(forma.pbGrabar->isEnabled());
        EXPECT_EQ(forma.MyPlayer->FileName(), wav);
        EXPECT_EQ(forma.MyPlayer->Mode(), mpStopped) << "opened";
        EXPECT_EQ(forma.MyPlayer->VisibleButtons(), (TButtonSet{btPlay, btPause}));
        forma.pbGrabar->click(); // disabled: nothing
        EXPECT_EQ(forma.ModalResult(), mrNone);
        forma.pbSalir->click();
    });
    EXPECT_NE(resultado, mrOk);
    EXPECT_TRUE(forma.Resultado.isEmpty());
}

TEST_F(Grabadora, PlayerModeWithAMissingFileSaysWhy)
{
    // The dialog still opens when the file is missing, so the script has to leave it with the exit
    // button.
    Mostrar(QStringLiteral("PlayOnly,FileName:") + dir.filePath(QStringLiteral("no.wav")),
            [this](TForm&) { forma.pbSalir->click(); });
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].contains(QStringLiteral("no.wav"))) << mensajes[0].toStdString();
}

TEST_F(Grabadora, SaveDialogOptionCancelledSavedOrFailing)
{
    const QString elegido = dir.filePath(QStringLiteral("elegido.wav"));
    // Its folder does not exist, so the copy cannot be written.
    const QString imposible = dir.filePath(QStringLiteral("no/existe/x.wav"));
    const struct {
        const char* nombre;
        QString eleccion; // empty: cancelled
        // Compared as a prefix, because the text after "Error: " varies.
        QString resultado;
        QString mensaje; // prefix of the one message shown; empty: none
    } casos[] = {
        {"cancelled", QString(), QString(), QString()},
        {"saved", elegido, elegido, QStringLiteral("El archivo ha sido guardado correctamente")},
        {"failing", imposible, QStringLiteral("Error: "),
         QStringLiteral("Se ha producido un error al guardar el archivo. Error: ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        // The three cases share the fake dialogs and the form, so the record of the previous case
        // is cleared before counting.
        archivos.dialogosArchivo.clear();
        archivos.elecciones = QStringList{c.eleccion};
        const int resultado = Mostrar(QStringLiteral("SaveDialogON"), [this](TForm&) {
            forma.MyPlayer->Click(btRecord);
            EsperarProcesandoEventos(60);
            forma.MyPlayer->Click(btStop);
            forma.pbGrabar->click();
        });
        // The dialog ends with mrOk in all three cases, even cancelled or failing. The caller has
        // to look at Resultado: empty when cancelled, a text starting with "Error: " on failure,
        // otherwise the chosen path.
        EXPECT_EQ(resultado, mrOk);
        ASSERT_EQ(archivos.dialogosArchivo.size(), 1);
        EXPECT_TRUE(forma.Resultado.startsWith(c.resultado)) << forma.Resultado.toStdString();
        // Every string starts with an empty prefix, so the cancelled case needs this check as
        // well.
        EXPECT_EQ(forma.Resultado.isEmpty(), c.resultado.isEmpty());
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(mensajes.isEmpty());
        } else {
            ASSERT_EQ(mensajes.size(), 1);
            EXPECT_TRUE(mensajes[0].contains(c.mensaje)) << mensajes[0].toStdString();
        }
        if (c.eleccion == elegido) {
            EXPECT_GT(Leer(elegido).size(), 44);
        }
        // The same form is shown again in the next round, so its player is closed first.
        forma.MyPlayer->Close();
    }
}

} // namespace
