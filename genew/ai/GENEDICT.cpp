/*
 * Toggles voice dictation into one marked control and opens the modal recorder form.
 * ConmutarDictado drives the cycle: the first call marks the control, builds a file name and sends
 * open, set and record commands to the audio device; the next call stops, saves, has TOpenAIClient
 * transcribe the file, and appends the text to the marked control. The alias, file name and
 * running flag declared in the header are shared by these steps and are reset together by
 * OlvidarGrabacion. The control itself is kept in fGENEINIC, so without that form there is no
 * target to write to. Errors travel up as exceptions and become one warning in ConmutarDictado.
 */
#include "genew/ai/GENEDICT.h"

#include "genew/ai/OpenAIClient.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEMDIA.h"
#include "platform/component/TApplication.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/os/ComandosAudio.h"
#include "platform/rtl/ExceptionText.h"
#include "platform/ui/TDBEdit.h"
#include "platform/ui/TDBMemo.h"
#include "platform/ui/TEdit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>

namespace GENEDICT {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The marked control's destruction ends its recording.
QMetaObject::Connection g_conexionDestruccion;

// A user code as part of a file name or a device alias: letters, digits,
// "-" and "_" only, so it can neither leave the folder nor split a command.
QString CodigoSeguro(const QString& Codigo)
{
    QString seguro;
    // Each rejected character becomes one underscore, so the length stays the same: "ana.b 1"
    // gives "ana_b_1". Different codes can therefore end up with the same result.
    for (const QChar c : Codigo)
        seguro += c.isLetterOrNumber() || c == u'-' || c == u'_' ? c : QChar(u'_');
    return seguro;
}

QString ArchivoNuevaGrabacion()
{
    // Either slash is accepted as an ending, so a separator is added only when the folder has
    // none. The time down to the millisecond keeps successive recordings of one user apart.
    QString carpeta = DirectorioTemporalWindows;
    if (!carpeta.endsWith(u'/') && !carpeta.endsWith(u'\\'))
        carpeta += u'/';
    return carpeta + QStringLiteral("Audio_") + CodigoSeguro(CodigoUsuarioActual) + u'_'
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmsszzz")) + QStringLiteral(".wav");
}

// The device and recorder program of the user's settings; the sample limit
// stays as set.
void AplicarConfiguracion()
{
    // The current settings are read first and only two fields replaced, because
    // SetConfiguracionComandosAudio takes the whole structure.
    TConfiguracionComandosAudio config = ConfiguracionComandosAudio();
    const TConfiguracionAudio ajustes = TModuloDatos::ConfiguracionAudio();
    config.ProgramaGrabacion = ajustes.ProgramaGrabacion;
    config.Dispositivo = ajustes.Dispositivo.isEmpty() ? QStringLiteral("default") : ajustes.Dispositivo;
    SetConfiguracionComandosAudio(config);
}

void OlvidarGrabacion()
{
    AliasGrabacionAudio.clear();
    ArchivoGrabacionAudio.clear();
    GrabacionAudioActiva = false;
}

// The connection is reset after disconnecting, so calling this with no recording running does no
// harm.
void DesconectarObjetivo()
{
    QObject::disconnect(g_conexionDestruccion);
    g_conexionDestruccion = {};
}

// The marked control went away while recording: the recording is dropped
// (nothing saved, nothing written anywhere) and the mark forgotten.
void ObjetivoDestruido()
{
    DesconectarObjetivo();
    if (GrabacionAudioActiva)
        EnviarComandoAudio(QStringLiteral("close ") + AliasGrabacionAudio);
    // This comes after the close command, which still needs the alias that is cleared here.
    OlvidarGrabacion();
    if (fGENEINIC) {
        fGENEINIC->DictadoControlObjetivo = nullptr; // nothing of it may be touched now
        fGENEINIC->MarcarControlDictado(nullptr, QStringLiteral("OFF"));
    }
}

// A null Control with "OFF" is how this unit takes the mark away; a control with "ON" sets it.
void Marcar(QWidget* Control, const QString& Modo)
{
    if (fGENEINIC)
        fGENEINIC->MarcarControlDictado(Control, Modo);
}

QWidget* Objetivo() { return fGENEINIC ? fGENEINIC->DictadoControlObjetivo.data() : nullptr; }

} // namespace

bool EsControlDictable(const QWidget* Control)
{
    return dynamic_cast<const TEdit*>(Control) || dynamic_cast<const TDBMemo*>(Control)
           || qobject_cast<const QPlainTextEdit*>(Control);
}

QString TextoErrorMCI(int Codigo)
{
    // The text as a buffer of 256 characters holds it.
    return TextoErrorComandoAudio(Codigo).left(255);
}

// Opens the device, sets the format and starts recording, in that order. FileName is only a name
// at this point: the file is written by the save command in DetenerGrabacionAudio. The shared file
// name and the active flag are set last, so a failed start never looks like a running recording.
void IniciarGrabacionAudio(QString& FileName)
{
    FileName = ArchivoNuevaGrabacion();
    if (QFileInfo::exists(FileName))
        QFile::remove(FileName);
    AliasGrabacionAudio = QStringLiteral("QuorixERPAudio_") + CodigoSeguro(CodigoUsuarioActual);
    AplicarConfiguracion();
    int codigo = EnviarComandoAudio(QStringLiteral("open new type waveaudio alias ") + AliasGrabacionAudio);
    if (codigo != 0) {
        // The device did not open, so there is nothing to close and only the alias has to be
        // forgotten.
        AliasGrabacionAudio.clear();
        throw EAbort(QStringLiteral("No se pudo iniciar el microfono: ") + TextoErrorMCI(codigo));
    }
    QString fallo;
    // The figures depend on each other: 1 channel of 16 bits makes an alignment of 2 bytes, and
    // 44100 samples of 2 bytes make 88200 bytes per second. Changing one means recalculating the
    // others.
    codigo = EnviarComandoAudio(QStringLiteral("set ") + AliasGrabacionAudio
                                + QStringLiteral(" format tag pcm channels 1 samplespersec 44100 bitspersample 16 "
                                                 "bytespersec 88200 alignment 2"));
    if (codigo != 0) {
        fallo = QStringLiteral("No se pudo configurar la calidad del audio: ") + TextoErrorMCI(codigo);
    } else {
        codigo = EnviarComandoAudio(QStringLiteral("record ") + AliasGrabacionAudio);
        if (codigo != 0)
            fallo = QStringLiteral("No se pudo iniciar la grabacion de audio: ") + TextoErrorMCI(codigo);
    }
    if (!fallo.isEmpty()) {
        // From here on the device is open under the alias. It is closed before the exception
        // leaves, or the alias would stay taken for the next attempt.
        EnviarComandoAudio(QStringLiteral("close ") + AliasGrabacionAudio);
        OlvidarGrabacion();
        throw EAbort(fallo);
    }
    ArchivoGrabacionAudio = FileName;
    GrabacionAudioActiva = true;
}

void DetenerGrabacionAudio(QString& FileName)
{
    // The name is copied out first because OlvidarGrabacion clears the shared one. With no
    // recording running, the caller gets the stored name as it is and no command is sent.
    FileName = ArchivoGrabacionAudio;
    if (!GrabacionAudioActiva)
        return;
    QString fallo;
    int codigo = EnviarComandoAudio(QStringLiteral("stop ") + AliasGrabacionAudio);
    if (codigo != 0) {
        fallo = QStringLiteral("No se pudo detener la grabacion de audio: ") + TextoErrorMCI(codigo);
    } else {
        // The file name goes in double quotes so that a folder with spaces stays one argument of
        // the command.
        codigo = EnviarComandoAudio(QStringLiteral("save ") + AliasGrabacionAudio + QStringLiteral(" \"") + FileName
                                    + u'"');
        if (codigo != 0)
            fallo = QStringLiteral("No se pudo guardar el audio: ") + TextoErrorMCI(codigo);
    }
    // Close is sent even when stop or save failed, and the state is cleared before the exception
    // is raised. The next press therefore starts a new recording instead of trying to stop this
    // one again.
    EnviarComandoAudio(QStringLiteral("close ") + AliasGrabacionAudio);
    OlvidarGrabacion();
    if (!fallo.isEmpty())
        throw EAbort(fallo);
}

void TranscribirAudio(const QString& FileName, QString& Texto)
{
    Texto.clear();
    const QString cfg = ModuloDatos ? ModuloDatos->ParamGeneral(QStringLiteral("CfgIAG")) : QString();
    const QString clave = LeerValorTexto(QStringLiteral("ChatGPTAPIKey"), cfg).trimmed();
    if (clave.isEmpty()) {
        MensajeAviso(QStringLiteral("No se ha configurado la API Key de IA para transcribir audio."));
        return;
    }
    const QString modelo = LeerValorTexto(QStringLiteral("LangModel"), cfg);
    auto cliente = std::make_unique<TOpenAIClient>(clave, modelo);
    Texto = cliente->TranscribeAudio(FileName, QStringLiteral("gpt-transcribe"), QStringLiteral("es"));
    // One closing full stop is dropped, but an ellipsis stays: "Hola." becomes "Hola", while
    // "Hola..." is left alone.
    if (Texto.endsWith(u'.') && !Texto.endsWith(QLatin1String("...")))
        Texto.chop(1);
}

// Existing text comes first and the new text follows on its own line: "a" with new "b" gives "a",
// CR LF, "b". If either side is empty, no line break is added. The trimming also affects text that
// was already there, not just the dictated part.
QString AnadirTextoDictado(const QString& Nuevo, const QString& Existente)
{
    QString r;
    if (Nuevo.isEmpty())
        r = Existente;
    else if (Existente.isEmpty())
        r = Nuevo;
    else
        r = Existente + CRLF + Nuevo;
    if (r.endsWith(CRLF))
        r.chop(2);
    // Blanks and control characters go from both ends.
    qsizetype inicio = 0, fin = r.size();
    while (inicio < fin && r[inicio].unicode() <= u' ')
        ++inicio;
    while (fin > inicio && r[fin - 1].unicode() <= u' ')
        --fin;
    return r.mid(inicio, fin - inicio);
}

// Writes to the control marked when recording began, whichever control had the focus at the second
// press. Empty text or a vanished target leaves everything untouched.
void InsertarTextoDictado(const QString& Texto)
{
    QWidget* objetivo = Objetivo();
    if (Texto.isEmpty() || !objetivo)
        return;
    TFieldDataControl* enlazado = nullptr;
    if (auto* e = dynamic_cast<TDBEdit*>(objetivo))
        enlazado = e;
    else if (auto* m = dynamic_cast<TDBMemo*>(objetivo))
        enlazado = m;
    // A data-bound control is changed through its field, not its widget, so the text becomes part
    // of the record. These checks come before the plain TEdit one, so that a bound edit which is
    // also a TEdit takes this path.
    if (enlazado) {
        TDataSet* ds = enlazado->DataSource() ? enlazado->DataSource()->DataSet() : nullptr;
        if (!ds)
            return;
        // The dataset is put into edit mode before its field is assigned. Nothing is posted here,
        // so saving the record is left to the rest of the program.
        ds->Edit();
        TField* campo = ds->FieldByName(enlazado->DataField());
        campo->SetAsString(AnadirTextoDictado(Texto, campo->AsString()));
        return;
    }
    if (auto* edit = dynamic_cast<TEdit*>(objetivo)) {
        edit->setText(AnadirTextoDictado(Texto, edit->text()));
        return;
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(objetivo)) {
        // A memo's lines as one text: each line followed by CR LF.
        QString lineas;
        const QString actual = memo->toPlainText();
        if (!actual.isEmpty())
            for (const QString& linea : actual.split(u'\n'))
                lineas += linea + CRLF;
        // The existing lines already end in CR LF and the joining adds another, so a memo with "a"
        // and new text "b" ends up as "a", an empty line, and "b". Going back to plain line feeds
        // matches what QPlainTextEdit uses.
        memo->setPlainText(AnadirTextoDictado(Texto, lineas).replace(CRLF, QStringLiteral("\n")));
    }
}

// While a recording runs, Control only has to be non-null: the press stops the recording and the
// text goes to the control marked earlier. The inner handlers take the mark away and rethrow, and
// the outer one turns the exception into the warning.
void ConmutarDictado(QWidget* Control)
{
    if (!Control)
        return;
    try {
        if (GrabacionAudioActiva) {
            // Disconnected before stopping, so that a control destroyed from now on no longer
            // triggers ObjetivoDestruido while the recording is being finished.
            DesconectarObjetivo();
            try {
                QString archivo;
                DetenerGrabacionAudio(archivo);
                if (!archivo.isEmpty() && QFileInfo::exists(archivo)) {
                    QString texto;
                    TranscribirAudio(archivo, texto);
                    InsertarTextoDictado(texto);
                    // Reached only when transcription and insertion returned normally; after an
                    // exception the audio file stays on disk.
                    QFile::remove(archivo);
                }
            } catch (...) {
                Marcar(nullptr, QStringLiteral("OFF"));
                throw;
            }
            Marcar(nullptr, QStringLiteral("OFF"));
            return;
        }
        if (fGENEINIC)
            fGENEINIC->DictadoControlObjetivo = Control;
        if (!EsControlDictable(Control))
            return;
        Marcar(Control, QStringLiteral("ON"));
        try {
            QString archivo;
            IniciarGrabacionAudio(archivo);
        } catch (...) {
            Marcar(nullptr, QStringLiteral("OFF"));
            throw;
        }
        // Connected only once recording has really started, so a failed start leaves no connection
        // behind.
        g_conexionDestruccion = QObject::connect(Control, &QObject::destroyed, &ObjetivoDestruido);
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("No ha sido posible transcribir el audio. Motivo: ") + MotivoDe(e));
    }
}

void AbrirGrabadoraAudio(const QString& Parametros, QString& Resultado)
{
    Resultado.clear();
    auto* forma = new TfGENEMDIA(Application());
    // Owns the form, so it is deleted on return and also when an exception passes through;
    // Resultado is copied out before that.
    std::unique_ptr<TfGENEMDIA> propia(forma);
    fGENEMDIA = forma;
    forma->Opciones = LeerValorTexto(QStringLiteral("Opciones"), Parametros);
    if (forma->ShowModal() == mrOk)
        Resultado = forma->Resultado;
}

} // namespace GENEDICT
