// Voice dictation with the stand-in recorder and the loopback server as the
// transcription service: what reaches which control, the mark and its
// colour, the warnings, and what becomes of the recording file.
#include "genew/ai/GENEDICT.h"

#include "../datamodule/UsuariosPrueba.h"
#include "genew/ai/OpenAIClient.h"
#include "genew/frame/GENEMDIA.h"
#include "genew/kvo/KVOTable.h"
#include "genew/tools/GENEDOCE.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/os/ComandosAudio.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TMediaPlayer.h"
#include "support/ServidorHTTPPrueba.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The path the transcription client adds to its base address. Answers are registered under it, so
// the two must agree.
const char* const kRuta = "/v1/audio/transcriptions";
const QColor kRosa(255, 235, 235);

// Sets up what dictation needs: a parameter table with the key, a recorder in the INI file, a
// loopback service and a form with controls. Tests then call ConmutarDictado in pairs: the first
// press starts recording and marks the control, the second stops, transcribes and inserts the
// text.
class Dictado : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last; the users' environment below is built on it.
    TfGENEINIC marco{Application()};
    // Recordings get a folder of their own, apart from the database and the INI file.
    QTemporaryDir dir, temporal;
    std::unique_ptr<EntornoUsuarios> usuarios;
    TServidorHTTPPrueba servidor;
    std::unique_ptr<TForm> form;
    // These three are created with the form as owner and parent, so they go with it and must not
    // be used after form.reset().
    TEdit* edit = nullptr;
    QPlainTextEdit* memo = nullptr;
    TButton* boton = nullptr;
    // The previous globals by position, in the order in which SetUp fills the list. TearDown reads
    // them by index, so a new one has to be added in both places.
    QStringList anteriores;
    int empresaAnterior = 0;
    TConfiguracionComandosAudio audioAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid() && temporal.isValid());
        anteriores = {PathBaseDatosGeneral, DirectorioTemporalWindows, ArchivoINI, TOpenAIClient::BaseAddress(),
                      AliasBaseDatosGeneral};
        AliasBaseDatosGeneral = "GENERAL";
        empresaAnterior = CodigoEmpresaActual;
        audioAnterior = ConfiguracionComandosAudio();
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        ASSERT_TRUE(marco.CreacionTablaSQLOk("PARAGENE", "?EMPRESA1", ""));
        // The row must exist before Clave runs, since that is an UPDATE and would change nothing
        // in an empty table.
        EntornoUsuarios::Sql("INSERT INTO PARAGENE (IdRegistro) VALUES (1)", "Database");
        CodigoEmpresaActual = 1;
        usuarios->CrearModulo();
        Clave("sk-prueba");
        // Checks that the open data set sees the new key; otherwise the tests would fail later
        // with a warning about the key that hides the real cause.
        ASSERT_TRUE(ModuloDatos->ParamGeneral("CfgIAG").contains("sk-prueba"));
        // Becomes part of the recording's name: Audio_ANA.wav.
        CodigoUsuarioActual = "ANA";
        DirectorioTemporalWindows = temporal.path();
        Ajustes(QString());
        TOpenAIClient::SetBaseAddress(servidor.Base());
        form = std::make_unique<TForm>();
        edit = new TEdit(form.get(), form.get());
        edit->SetName("EditB");
        memo = new QPlainTextEdit(form.get());
        memo->setObjectName("MemoA");
        boton = new TButton(form.get(), form.get());
        boton->SetName("Boton");
    }
    void TearDown() override
    {
        // A failed assertion can leave a test in the middle of a recording. Any control ends it,
        // even the button, which could not start one; it has to be done while the form and the
        // services are still there.
        if (GENEDICT::GrabacionAudioActiva)
            GENEDICT::ConmutarDictado(boton);
        // The form goes before the users' environment because its data sources may point at data
        // sets of that module.
        form.reset();
        usuarios.reset();
        PathBaseDatosGeneral = anteriores[0];
        DirectorioTemporalWindows = anteriores[1];
        ArchivoINI = anteriores[2];
        TOpenAIClient::SetBaseAddress(anteriores[3]);
        AliasBaseDatosGeneral = anteriores[4];
        CodigoEmpresaActual = empresaAnterior;
        SetConfiguracionComandosAudio(audioAnterior);
    }

    void Clave(const QString& clave)
    {
        // The settings share one text field, one per line. With no WHERE the update reaches the
        // whole table, which here is a single row.
        const QString r = EntornoUsuarios::Sql(
            "UPDATE PARAGENE SET CfgIAG = " + EntrecomillarSQL("LangModel=gpt-x\r\nChatGPTAPIKey=" + clave), "Database");
        ASSERT_FALSE(r.startsWith("Error")) << r.toStdString();
        // The data set is already open with the old text, so it is closed and opened again to read
        // the new key.
        if (usuarios->modulo) {
            usuarios->modulo->ParamGenerales->Close();
            usuarios->modulo->ParamGenerales->Open();
        }
    }
    // The user's audio settings: the stand-in recorder, and extra lines.
    void Ajustes(const QString& extra)
    {
        // Each call writes the file from scratch, so extra lines from an earlier call are lost.
        // They fall in the same section as the recorder because that is the only one.
        ArchivoINI = dir.filePath("ZAVUVO.INI");
        QFile ini(ArchivoINI);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(("[Configuración]\r\nProgramaGrabacionAudio=" QUORIX_AUDIO_FALSO "\r\n" + extra).toUtf8());
    }
    QStringList Grabaciones() const
    {
        return QDir(temporal.path()).entryList({"Audio_*.wav"}, QDir::Files);
    }
    static QStringList Mensajes()
    {
        // Hands over the warnings and empties the shared list, so each check sees only what came
        // after the previous one.
        QStringList r = mensajesUsuarios;
        mensajesUsuarios.clear();
        return r;
    }
};

TEST_F(Dictado, ElTextoVaAlControlMarcadoYEsteRecuperaSuColor)
{
    const QColor fondoMemo = memo->palette().color(QPalette::Base);
    // TColor keeps red in the lowest byte, so this is yellow: red and green full, blue zero.
    edit->SetColor(TColor(0x00FFFF));
    servidor.Responder("POST", kRuta, 200, R"({"text":"Hola mundo."})");
    memo->setPlainText("línea uno");

    // a button takes no dictation and starts nothing
    GENEDICT::ConmutarDictado(boton);
    EXPECT_FALSE(GENEDICT::GrabacionAudioActiva);
    EXPECT_FALSE(marco.DictadoControlColorGuardado || marco.DictadoControlStyleElementsGuardado);

    GENEDICT::ConmutarDictado(memo);
    ASSERT_TRUE(GENEDICT::GrabacionAudioActiva) << Mensajes().join('\n').toStdString();
    EXPECT_EQ(memo->palette().color(QPalette::Base), kRosa);
    EXPECT_EQ(Grabaciones().size(), 0) << "saved only when it stops";
    // the second press, on another control, ends the recording of the first
    GENEDICT::ConmutarDictado(edit);
    EXPECT_FALSE(GENEDICT::GrabacionAudioActiva);
    // The final full stop is dropped. A plain memo gets a blank line between old and new text,
    // while an edit and the data-aware memo get a single break.
    EXPECT_EQ(memo->toPlainText(), "línea uno\n\nHola mundo");
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(memo->palette().color(QPalette::Base), fondoMemo);
    // The memo had no palette of its own, so the mark is undone by removing the palette and not by
    // painting the old colour; that way it keeps following its form.
    EXPECT_FALSE(memo->testAttribute(Qt::WA_SetPalette));
    EXPECT_TRUE(Grabaciones().isEmpty()) << "the file goes once transcribed";
    EXPECT_TRUE(Mensajes().isEmpty());
    ASSERT_EQ(servidor.Peticiones().size(), 1u);
    const TPeticionRecibida p = servidor.Peticiones().front();
    EXPECT_EQ(p.Cabecera("Authorization"), "Bearer sk-prueba");
    // Three parts in a fixed order. The last is the recording itself, recognised by the RIFF that
    // opens a WAV file.
    ASSERT_EQ(p.campos.size(), 3u);
    EXPECT_EQ(p.campos[0].valor, "gpt-transcribe");
    EXPECT_EQ(p.campos[1].valor, "es");
    EXPECT_EQ(p.campos[2].valor.substr(0, 4), "RIFF");

    // an edit with a colour of its own gets it back
    GENEDICT::ConmutarDictado(edit);
    // The same pink as kRosa with the bytes the other way round: FF for red is lowest, and EB is
    // 235 for green and blue.
    EXPECT_EQ(edit->Color(), TColor(0xEBEBFF));
    EXPECT_EQ(edit->palette().color(QPalette::Base), kRosa);
    GENEDICT::ConmutarDictado(boton);
    EXPECT_EQ(edit->Color(), TColor(0x00FFFF));
    EXPECT_EQ(edit->text(), "Hola mundo");
    EXPECT_EQ(marco.DictadoControlObjetivo, nullptr);
}

TEST_F(Dictado, LoTranscritoSeUneAlTextoQueHabia)
{
    struct Caso {
        const char* transcrito;
        const char* antes;
        const char* despues;
    };
    // One final full stop is removed but an ellipsis is kept. The spoken "arroba cuatro" turns
    // into @4, the way data sets are referred to. A blank transcription leaves the old text as it
    // was.
    const Caso casos[] = {
        {"Nueva frase.", "", "Nueva frase"},
        {"Y luego...", "", "Y luego..."},
        {"escribe a arroba cuatro", "", "escribe a @4"},
        {"segunda", "primera", "primera\r\nsegunda"},
        {"  ", "se queda", "se queda"},
    };
    // All the answers are registered before the first dictation and served in turn, so both loops
    // have to go through the cases in the same order.
    for (const Caso& c : casos)
        servidor.Responder("POST", kRuta, 200, std::string(R"({"text":")") + c.transcrito + "\"}");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.transcrito);
        edit->setText(c.antes);
        GENEDICT::ConmutarDictado(edit);
        GENEDICT::ConmutarDictado(edit);
        EXPECT_EQ(edit->text(), c.despues);
        EXPECT_TRUE(Mensajes().isEmpty());
    }
}

// A data-aware memo: its record goes into edit state and its field takes the text.
TEST_F(Dictado, UnMemoEnlazadoEscribeEnSuCampo)
{
    TDataSet* parametros = ModuloDatos->ParamGenerales;
    // Saved with Post so that the data set is not being edited when dictation starts; finding it
    // in dsEdit afterwards is then the work of the dictation.
    parametros->Edit();
    parametros->FieldByName("TextoEMailEnvioDocs")->SetAsString("Estimado cliente:");
    parametros->Post();
    auto* fuente = new TDataSource(form.get());
    fuente->SetDataSet(parametros);
    auto* notas = new TDBMemo(form.get(), form.get());
    notas->SetDataSource(fuente);
    notas->SetDataField("TextoEMailEnvioDocs");
    servidor.Responder("POST", kRuta, 200, R"({"text":"adjuntamos la factura."})");
    GENEDICT::ConmutarDictado(notas);
    GENEDICT::ConmutarDictado(notas);
    EXPECT_EQ(parametros->State(), dsEdit);
    EXPECT_EQ(parametros->FieldByName("TextoEMailEnvioDocs")->AsString(), "Estimado cliente:\r\nadjuntamos la factura");
    // Drops the unsaved text, so the data set is not left in edit state when the form and the
    // module are taken down.
    parametros->Cancel();
    EXPECT_TRUE(Mensajes().isEmpty());
}

TEST_F(Dictado, UnirTextos)
{
    struct Caso {
        const char *nuevo, *existente, *resultado;
    };
    // The new text comes first and the existing one second. They are joined by one CR LF and only
    // the ends of the result are trimmed: "viejo" with its own break plus "nuevo" therefore keeps
    // two breaks, while the tab before "viejo" and the break after "nuevo" go. With one side empty
    // no break is added.
    const Caso casos[] = {
        {"", "", ""},
        {"nuevo", "", "nuevo"},
        {"", " viejo\r\n", "viejo"},
        {"nuevo", "viejo", "viejo\r\nnuevo"},
        {"nuevo", "viejo\r\n", "viejo\r\n\r\nnuevo"},
        {"nuevo\r\n", "\tviejo", "viejo\r\nnuevo"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(GENEDICT::AnadirTextoDictado(c.nuevo, c.existente), c.resultado) << c.nuevo << "|" << c.existente;
}

TEST_F(Dictado, LosFallosAvisanYDejanElArchivoSegunElCaso)
{
    memo->setPlainText("intacto");
    // no key: the warning, nothing inserted, the file gone
    Clave("  ");
    GENEDICT::ConmutarDictado(memo);
    GENEDICT::ConmutarDictado(memo);
    // A single warning for the two presses together, as Mensajes had not been emptied in between.
    EXPECT_EQ(Mensajes(), QStringList{"A|No se ha configurado la API Key de IA para transcribir audio."});
    EXPECT_EQ(memo->toPlainText(), "intacto");
    EXPECT_TRUE(Grabaciones().isEmpty());
    EXPECT_TRUE(servidor.Peticiones().empty());

    // a failing service: the warning with its reason, the file kept, the mark gone
    Clave("sk-prueba");
    servidor.Responder("POST", kRuta, 500, "caído");
    GENEDICT::ConmutarDictado(memo);
    GENEDICT::ConmutarDictado(memo);
    EXPECT_EQ(Mensajes(),
              QStringList{"A|No ha sido posible transcribir el audio. Motivo: Error transcribiendo audio (500): caído"});
    EXPECT_EQ(memo->toPlainText(), "intacto");
    // The audio is kept when the service fails, so what was said is not lost. One file also
    // confirms that the attempt without a key left none.
    EXPECT_EQ(Grabaciones().size(), 1);
    EXPECT_NE(memo->palette().color(QPalette::Base), kRosa);
    EXPECT_FALSE(GENEDICT::GrabacionAudioActiva);

    // a device that cannot open: the recorder's words, no mark, idle
    Ajustes("DispositivoAudio=inexistente\r\n");
    // One press is enough here: the recording never starts, so there is nothing to stop, and a
    // second press would be a new attempt.
    GENEDICT::ConmutarDictado(memo);
    EXPECT_EQ(Mensajes(), QStringList{"A|No ha sido posible transcribir el audio. Motivo: No se pudo iniciar el "
                                      "microfono: audio open error: Unknown PCM inexistente"});
    EXPECT_FALSE(GENEDICT::GrabacionAudioActiva);
    EXPECT_NE(memo->palette().color(QPalette::Base), kRosa);
    EXPECT_EQ(marco.DictadoControlObjetivo, nullptr);
}

TEST_F(Dictado, UnControlMarcadoQueDesapareceDescartaLaGrabacion)
{
    auto* efimero = new QPlainTextEdit(form.get());
    GENEDICT::ConmutarDictado(efimero);
    ASSERT_TRUE(GENEDICT::GrabacionAudioActiva);
    // Deleting the marked control has to end the recording by itself; otherwise the stored target
    // would point to a destroyed object at the next press.
    delete efimero;
    EXPECT_FALSE(GENEDICT::GrabacionAudioActiva);
    EXPECT_EQ(marco.DictadoControlObjetivo, nullptr);
    EXPECT_TRUE(Grabaciones().isEmpty());
    // the next press starts anew
    servidor.Responder("POST", kRuta, 200, R"({"text":"otra vez"})");
    GENEDICT::ConmutarDictado(memo);
    EXPECT_TRUE(GENEDICT::GrabacionAudioActiva);
    GENEDICT::ConmutarDictado(memo);
    EXPECT_EQ(memo->toPlainText(), "otra vez");
    // Just the second recording was sent; the discarded one never reached the service.
    EXPECT_EQ(servidor.Peticiones().size(), 1u);
}

TEST_F(Dictado, F7DelMarcoLlegaAlDictado)
{
    // The frame calls dictation through this global pointer. It is saved and put back because it
    // outlives the test.
    const TConmutarDictadoProc anterior = ConmutarDictado;
    ConmutarDictado = &GENEDICT::ConmutarDictado;
    servidor.Responder("POST", kRuta, 200, R"({"text":"por teclado"})");
    form->show();
    // The same edit twice on purpose: the first F7 starts and the second stops. The key handler
    // receives the form and not the control, so focus decides which one is dictated to.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(edit)}) {
        w->setFocus();
        int tecla = Qt::Key_F7;
        marco.FormKeyDownStandard(form.get(), tecla, Qt::NoModifier);
    }
    ConmutarDictado = anterior;
    EXPECT_EQ(edit->text(), "por teclado");
}

// Adds scripted answers for modal dialogs and installs the recorder's entry point, so that the
// documents form can open the dialog without anyone at the screen.
class GrabadoraDictado : public Dictado {
protected:
    TScriptedModalDialogs dialogos;
    TAbrirGrabadoraAudioProc anterior = nullptr;
    void SetUp() override
    {
        Dictado::SetUp();
        anterior = ServicioGrabadoraAudio;
        ServicioGrabadoraAudio = &GENEDICT::AbrirGrabadoraAudio;
    }
    void TearDown() override
    {
        // The reverse of SetUp: the entry point goes back first, then the base fixture takes down
        // what it built.
        ServicioGrabadoraAudio = anterior;
        Dictado::TearDown();
    }
};

// The documents form opens the recorder through the installed entry.
TEST_F(GrabadoraDictado, GrabaReproduceYSalirNoDaNada)
{
    // Runs while the dialog is open, the only time fGENEMDIA points to it. It records, stops and
    // accepts, which closes the dialog and lets the call below return.
    dialogos.Add([](TForm&) {
        ASSERT_TRUE(fGENEMDIA);
        EXPECT_EQ(fGENEMDIA->Caption(), "Grabadora de Audio");
        fGENEMDIA->MyPlayer->Click(btRecord);
        fGENEMDIA->MyPlayer->Click(btStop);
        fGENEMDIA->pbGrabar->click();
    });
    // An empty argument opens it for recording, and the result is the path of the file. Unlike a
    // dictation, the file stays on disk for the caller.
    const QString grabado = TfGENEDOCE::AbrirGrabadoraAudio(QString());
    EXPECT_EQ(grabado, QDir(temporal.path()).filePath("Audio_ANA.wav"));
    EXPECT_TRUE(QFile::exists(grabado));
    // The global pointer is cleared on closing, so nobody can reach a dialog that has gone.
    EXPECT_EQ(fGENEMDIA, nullptr);

    QString enReproductor;
    dialogos.Add([&](TForm&) {
        ASSERT_TRUE(fGENEMDIA);
        EXPECT_EQ(fGENEMDIA->Caption(), "Reproductor de Audio");
        // Copied now because the player no longer exists when the check is made.
        enReproductor = fGENEMDIA->MyPlayer->FileName();
        fGENEMDIA->pbSalir->click();
    });
    // PlayOnly turns the same dialog into a player for the given file. Leaving it returns an empty
    // string, so the caller cannot take it for a new recording.
    EXPECT_EQ(TfGENEDOCE::AbrirGrabadoraAudio("Opciones=PlayOnly,FileName:" + grabado), "");
    EXPECT_EQ(enReproductor, grabado);
    EXPECT_EQ(dialogos.Shown(), 2);
}

} // namespace
