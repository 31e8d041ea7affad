/*
 * Runs a recorder from text commands: EnviarComandoAudio splits the text into words, finds the
 * device by its alias and hands both to the function for that order. The usual sequence is open,
 * set, record, stop, save, close; set may be left out, and save stops a running recording itself.
 * Sound goes to a temporary file owned by the device, and save copies it out. Failures pass
 * through Fallo, which keeps a detail for each code in a shared table that TextoErrorComandoAudio
 * reads later.
 */
#include "platform/os/ComandosAudio.h"

#include "platform/os/ProcesoAudio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>

#include <map>
#include <memory>

namespace {

// One open alias. Proceso is set from record until stop, even if the recorder has ended by itself;
// Temporal names a file from record until Descartar; Grabado is true only after a stop without
// errors. Copying is forbidden because the destructor deletes the file, and two owners would share
// it.
struct TDispositivoAudio {
    TDispositivoAudio() = default;
    TDispositivoAudio(const TDispositivoAudio&) = delete;
    TDispositivoAudio& operator=(const TDispositivoAudio&) = delete;
    // A device still open when the program ends saves nothing and leaves no file.
    ~TDispositivoAudio()
    {
        // The process object goes before the file it was writing to.
        Proceso.reset();
        if (!Temporal.isEmpty())
            QFile::remove(Temporal);
    }

    // Used by record when no set came before; a new recording keeps the last format set.
    TFormatoAudio Formato{1, 11025, 8};
    std::unique_ptr<TProcesoAudio> Proceso;
    QString Temporal; // what the recorder writes; save copies it
    bool Grabado = false;
};

// Read at open and at record, so a change counts from the next of these.
TConfiguracionComandosAudio g_config;
std::map<QString, TDispositivoAudio> g_dispositivos; // by alias, lower case
QHash<int, QString> g_detalles;                     // what the recorder said, by code

// Returns the code it is given, so a caller can record the failure and return in one step. Without
// a detail the old one for that code is removed; otherwise an earlier failure's text would be
// shown for this one.
int Fallo(int codigo, const QString& detalle = QString())
{
    if (detalle.isEmpty())
        g_detalles.remove(codigo);
    else
        g_detalles.insert(codigo, detalle);
    return codigo;
}

// Words split at blanks; a double-quoted run is one word without its quotes.
QStringList Palabras(const QString& comando)
{
    QStringList palabras;
    QString actual;
    // hay tells an empty quoted word from no word: save a "" gives three words, the last one
    // empty. Quotes may open inside a word (a"b c" is the word ab c), and an unclosed one runs to
    // the end.
    bool comillas = false, hay = false;
    for (const QChar c : comando) {
        if (c == u'"') {
            comillas = !comillas;
            hay = true;
        } else if (!comillas && c.isSpace()) {
            if (hay)
                palabras << actual;
            actual.clear();
            hay = false;
        } else {
            actual += c;
            hay = true;
        }
    }
    if (hay)
        palabras << actual;
    return palabras;
}

bool ProgramaEjecutable(const QString& programa)
{
    // A name with "/" is taken as a path; a bare name is searched for in PATH.
    if (programa.contains(u'/')) {
        const QFileInfo info(programa);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(programa).isEmpty();
}

QString SinPrograma()
{
    return QStringLiteral("No se ha podido iniciar el programa de grabación \"%1\".").arg(g_config.ProgramaGrabacion);
}

// The capture device answers when one sample can be read from it.
int ProbarDispositivo()
{
    // Checked first so that a missing program is reported as such and not as a device failure.
    if (!ProgramaEjecutable(g_config.ProgramaGrabacion))
        return Fallo(ErrorAudioPrograma, SinPrograma());
    QStringList argumentos{QStringLiteral("-q")};
    if (!g_config.Dispositivo.isEmpty())
        argumentos << QStringLiteral("-D") << g_config.Dispositivo;
    // The probe uses its own fixed format, since open comes before any set, and the sample read
    // goes to the null device.
    argumentos << QStringLiteral("-t") << QStringLiteral("raw") << QStringLiteral("-f") << QStringLiteral("S16_LE")
               << QStringLiteral("-c") << QStringLiteral("1") << QStringLiteral("-r") << QStringLiteral("44100")
               << QStringLiteral("-s") << QStringLiteral("1") << QProcess::nullDevice();
    QProcess proceso;
    proceso.setStandardInputFile(QProcess::nullDevice());
    proceso.setStandardOutputFile(QProcess::nullDevice());
    proceso.start(g_config.ProgramaGrabacion, argumentos);
    if (!proceso.waitForStarted())
        return Fallo(ErrorAudioPrograma, SinPrograma());
    // Blocks the caller for five seconds at most. The second wait lets the killed process end
    // before its QProcess is destroyed.
    if (!proceso.waitForFinished(5000)) {
        proceso.kill();
        proceso.waitForFinished();
        return Fallo(ErrorAudioDispositivo,
                     QStringLiteral("El dispositivo de captura \"%1\" no responde.").arg(g_config.Dispositivo));
    }
    if (proceso.exitStatus() == QProcess::NormalExit && proceso.exitCode() == 0)
        return 0;
    // The recorder's error lines are joined into one; when it said nothing, a text naming the
    // device takes their place.
    QStringList lineas;
    for (const QString& linea : QString::fromLocal8Bit(proceso.readAllStandardError()).split(u'\n'))
        if (!linea.trimmed().isEmpty())
            lineas << linea.trimmed();
    if (lineas.isEmpty())
        lineas << QStringLiteral("El dispositivo de captura \"%1\" no está disponible.").arg(g_config.Dispositivo);
    return Fallo(ErrorAudioDispositivo, lineas.join(u' '));
}

// Takes exactly six words, as in "open new type waveaudio alias Dictado", which is stored as
// "dictado": EnviarComandoAudio looks aliases up in lower case.
int Abrir(const QStringList& p)
{
    if (p.size() != 6 || p[1].compare(QLatin1String("new"), Qt::CaseInsensitive) != 0
        || p[2].compare(QLatin1String("type"), Qt::CaseInsensitive) != 0
        || p[4].compare(QLatin1String("alias"), Qt::CaseInsensitive) != 0)
        return Fallo(ErrorAudioPalabraDesconocida);
    if (p[3].compare(QLatin1String("waveaudio"), Qt::CaseInsensitive) != 0)
        return Fallo(ErrorAudioPalabraDesconocida);
    const QString alias = p[5].toLower();
    // Looked up before the probe, so a repeated alias does not start the recorder.
    if (g_dispositivos.count(alias))
        return Fallo(ErrorAudioAliasRepetido);
    if (const int error = ProbarDispositivo())
        return error;
    // Builds the device inside the map, as it cannot be copied. Coming after the probe, it leaves
    // no alias behind when open fails.
    g_dispositivos[alias];
    return 0;
}

// Reads word and value pairs from the third word on, into a copy: the device's format changes only
// when the whole command is accepted. A repeated word counts with its last value, and words not
// given keep the device's current values.
int Fijar(TDispositivoAudio& d, const QStringList& p)
{
    TFormatoAudio formato = d.Formato;
    int bytesPorSegundo = -1, alineacion = -1;
    for (qsizetype i = 2; i < p.size(); ++i) {
        const QString palabra = p[i].toLower();
        if (palabra == QLatin1String("format")) {
            if (i + 2 >= p.size() || p[i + 1].compare(QLatin1String("tag"), Qt::CaseInsensitive) != 0)
                return Fallo(ErrorAudioPalabraDesconocida);
            if (p[i + 2].compare(QLatin1String("pcm"), Qt::CaseInsensitive) != 0 && p[i + 2] != QLatin1String("1"))
                return Fallo(ErrorAudioFormato);
            // With the loop's own step this passes the three words "format tag pcm".
            i += 2;
            continue;
        }
        if (i + 1 >= p.size())
            return Fallo(ErrorAudioPalabraDesconocida);
        bool ok = false;
        const int valor = p[i + 1].toInt(&ok);
        if (!ok || valor <= 0)
            return Fallo(ErrorAudioFormato);
        if (palabra == QLatin1String("channels"))
            formato.Canales = valor;
        else if (palabra == QLatin1String("samplespersec"))
            formato.MuestrasPorSegundo = valor;
        else if (palabra == QLatin1String("bitspersample"))
            formato.BitsPorMuestra = valor;
        else if (palabra == QLatin1String("bytespersec"))
            bytesPorSegundo = valor;
        else if (palabra == QLatin1String("alignment"))
            alineacion = valor;
        else
            return Fallo(ErrorAudioPalabraDesconocida);
        ++i;
    }
    // Bytes for one sample of all channels: 2 channels of 16 bits give 4, and at 44100 samples a
    // second 176400 bytes. The alignment and bytes per second given must equal these; they are
    // compared but not stored, and -1 means not given. Checking after the loop lets the words come
    // in any order.
    const int bloque = formato.Canales * formato.BitsPorMuestra / 8;
    const bool bits = formato.BitsPorMuestra == 8 || formato.BitsPorMuestra == 16 || formato.BitsPorMuestra == 24
                      || formato.BitsPorMuestra == 32;
    if (!bits || formato.Canales > 2 || (alineacion > 0 && alineacion != bloque)
        || (bytesPorSegundo > 0 && qint64(bytesPorSegundo) != qint64(bloque) * formato.MuestrasPorSegundo))
        return Fallo(ErrorAudioFormato);
    d.Formato = formato;
    return 0;
}

// Back to the state just after open, except that the format stays. The recorder is stopped before
// its file is removed.
void Descartar(TDispositivoAudio& d)
{
    if (d.Proceso) {
        d.Proceso->Detener();
        d.Proceso.reset();
    }
    if (!d.Temporal.isEmpty())
        QFile::remove(d.Temporal);
    d.Temporal.clear();
    d.Grabado = false;
}

int Grabar(TDispositivoAudio& d)
{
    // An earlier recording, even one still running, is lost from here on, also when the new one
    // fails to start.
    Descartar(d);
    QTemporaryFile temporal(QDir::tempPath() + QStringLiteral("/quorix_audio_XXXXXX.wav"));
    // The file must outlive this object, as the recorder writes to it by name; Descartar or the
    // device's destructor removes it.
    temporal.setAutoRemove(false);
    if (!temporal.open())
        return Fallo(ErrorAudioGuardar, temporal.errorString());
    d.Temporal = temporal.fileName();
    temporal.close();
    d.Proceso = std::make_unique<TProcesoAudio>();
    TConfiguracionAudio config;
    config.ProgramaGrabacion = g_config.ProgramaGrabacion;
    config.Dispositivo = g_config.Dispositivo;
    config.LimiteMuestras = g_config.LimiteMuestras;
    d.Proceso->SetConfiguracion(config);
    if (!d.Proceso->Grabar(d.Temporal, d.Formato)) {
        // Copied before Descartar destroys the process that holds it.
        const QString error = d.Proceso->Error();
        Descartar(d);
        return Fallo(ErrorAudioGrabacion, error);
    }
    return 0;
}

int Parar(TDispositivoAudio& d)
{
    // A second stop after a good one succeeds and keeps the recording.
    if (!d.Proceso)
        return d.Grabado ? 0 : Fallo(ErrorAudioSinGrabacion);
    const bool ok = d.Proceso->Detener();
    const QString error = d.Proceso->Error();
    d.Proceso.reset();
    // An error text counts as a failure even when Detener returned true, and the file is then
    // thrown away.
    if (!ok || !error.isEmpty()) {
        Descartar(d);
        return Fallo(ErrorAudioGrabacion, error);
    }
    d.Grabado = true;
    return 0;
}

int Guardar(TDispositivoAudio& d, const QStringList& p)
{
    // A path with blanks must come in quotes to be one word.
    if (p.size() != 3 || p[2].isEmpty())
        return Fallo(ErrorAudioPalabraDesconocida);
    if (d.Proceso)
        if (const int error = Parar(d))
            return error;
    TFormatoAudio formato;
    // Only the success of the reading matters here: formato is not used afterwards.
    if (!d.Grabado || !LeerFormatoWAV(d.Temporal, formato))
        return Fallo(ErrorAudioSinGrabacion);
    const QString destino = p[2];
    // QFile::copy does not overwrite an existing file. The temporary stays, so the same recording
    // can be saved again under another name.
    QFile::remove(destino);
    if (!QFile::copy(d.Temporal, destino))
        return Fallo(ErrorAudioGuardar, QStringLiteral("No se puede escribir el archivo \"%1\".").arg(destino));
    return 0;
}

} // namespace

void SetConfiguracionComandosAudio(const TConfiguracionComandosAudio& Config) { g_config = Config; }

TConfiguracionComandosAudio ConfiguracionComandosAudio() { return g_config; }

int EnviarComandoAudio(const QString& Comando)
{
    const QStringList p = Palabras(Comando);
    if (p.isEmpty())
        return Fallo(ErrorAudioComandoDesconocido);
    const QString orden = p[0].toLower();
    if (orden == QLatin1String("open"))
        return Abrir(p);
    // An unknown order is reported before its alias is looked at.
    if (orden != QLatin1String("set") && orden != QLatin1String("record") && orden != QLatin1String("stop")
        && orden != QLatin1String("save") && orden != QLatin1String("close"))
        return Fallo(ErrorAudioComandoDesconocido);
    if (p.size() < 2)
        return Fallo(ErrorAudioPalabraDesconocida);
    const auto it = g_dispositivos.find(p[1].toLower());
    if (it == g_dispositivos.end())
        return Fallo(ErrorAudioAliasDesconocido);
    TDispositivoAudio& d = it->second;
    if (orden == QLatin1String("set"))
        return Fijar(d, p);
    // Only set and save take words after the alias.
    if (p.size() != 2 && orden != QLatin1String("save"))
        return Fallo(ErrorAudioPalabraDesconocida);
    if (orden == QLatin1String("record"))
        return Grabar(d);
    if (orden == QLatin1String("stop"))
        return Parar(d);
    if (orden == QLatin1String("save"))
        return Guardar(d, p);
    // Only close gets this far. The erase comes last because it destroys d.
    Descartar(d);
    g_dispositivos.erase(it);
    return 0;
}

QString TextoErrorComandoAudio(int Codigo)
{
    // The detail of the last failure with this code goes before the fixed text; a later success
    // does not clear it.
    const QString detalle = g_detalles.value(Codigo);
    if (!detalle.isEmpty())
        return detalle;
    switch (Codigo) {
    case 0: return QString();
    case ErrorAudioComandoDesconocido: return QStringLiteral("La orden de audio no se reconoce.");
    case ErrorAudioPalabraDesconocida: return QStringLiteral("La orden de audio tiene un parámetro no reconocido.");
    case ErrorAudioAliasDesconocido: return QStringLiteral("El dispositivo de audio indicado no está abierto.");
    case ErrorAudioAliasRepetido: return QStringLiteral("El nombre del dispositivo de audio ya está en uso.");
    case ErrorAudioDispositivo: return QStringLiteral("El dispositivo de captura no está disponible.");
    case ErrorAudioPrograma: return QStringLiteral("El programa de grabación no se puede ejecutar.");
    case ErrorAudioFormato: return QStringLiteral("El formato de audio indicado no se admite.");
    case ErrorAudioGrabacion: return QStringLiteral("La grabación de audio ha fallado.");
    case ErrorAudioSinGrabacion: return QStringLiteral("No hay audio grabado.");
    case ErrorAudioGuardar: return QStringLiteral("No se ha podido guardar el audio.");
    default: return QStringLiteral("Error de audio desconocido (%1).").arg(Codigo);
    }
}
