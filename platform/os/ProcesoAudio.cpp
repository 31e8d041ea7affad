/*
 * Records and plays audio by running external programs, one at a time, and reads the format of PCM
 * WAV files. Grabar and Reproducir first stop whatever is running through Detener, then Iniciar
 * launches the program with arguments built here. m_proceso is the state they share: the finished
 * handler acts only for the process it points at, so Detener clears it before ending one on
 * purpose. Terminado therefore comes from either the handler or Detener, not both.
 */
#include "platform/os/ProcesoAudio.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <csignal>
#include <sys/types.h>

namespace {

QString MensajeProgramaAusente(const QString& programa)
{
    return QStringLiteral("No se ha podido iniciar el programa de audio \"%1\": no está instalado o no se "
                          "puede ejecutar.")
        .arg(programa);
}

QString MensajeProgramaFallido(const QString& programa, int codigo)
{
    return QStringLiteral("El programa de audio \"%1\" ha terminado con el código de error %2.")
        .arg(programa)
        .arg(codigo);
}

// A name with a slash is tested as a path; a bare name is searched for in PATH.
bool ProgramaEjecutable(const QString& programa)
{
    if (programa.contains(u'/')) {
        const QFileInfo info(programa);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(programa).isEmpty();
}

// An absolute path begins with a slash, so a file called "-x.wav" cannot be read as an option.
QString RutaAbsoluta(const QString& archivo) { return QFileInfo(archivo).absoluteFilePath(); }

void AgregarDispositivo(const TConfiguracionAudio& config, QStringList& argumentos)
{
    if (!config.Dispositivo.isEmpty())
        argumentos << QStringLiteral("-D") << config.Dispositivo;
}

// WAV keeps 8-bit samples unsigned and wider ones signed little-endian, with 24 bits packed in
// three bytes. Any size not listed falls back to U8.
QString FormatoMuestra(int bits)
{
    switch (bits) {
    case 16: return QStringLiteral("S16_LE");
    case 24: return QStringLiteral("S24_3LE");
    case 32: return QStringLiteral("S32_LE");
    default: return QStringLiteral("U8");
    }
}

} // namespace

// Walks the RIFF chunks until "fmt " is found. formato is written only on success, so a false
// result leaves the caller's value alone.
bool LeerFormatoWAV(const QString& archivo, TFormatoAudio& formato)
{
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the start of the file is searched: a format chunk lying beyond these 4096 bytes gives
    // false.
    const QByteArray datos = f.read(4096);
    if (datos.size() < 12 || !datos.startsWith("RIFF") || datos.mid(8, 4) != "WAVE")
        return false;
    qsizetype pos = 12;
    while (pos + 8 <= datos.size()) {
        const QByteArray id = datos.mid(pos, 4);
        const quint32 tam = qFromLittleEndian<quint32>(datos.constData() + pos + 4);
        if (id == "fmt ") {
            if (tam < 16 || pos + 8 + 16 > datos.size())
                return false;
            const char* p = datos.constData() + pos + 8;
            if (qFromLittleEndian<quint16>(p) != 1) // PCM only
                return false;
            const int canales = qFromLittleEndian<quint16>(p + 2);
            // A rate too large for int turns negative in the cast and is refused by the muestras <
            // 1 test.
            const int muestras = static_cast<int>(qFromLittleEndian<quint32>(p + 4));
            const int bits = qFromLittleEndian<quint16>(p + 14);
            if (canales < 1 || muestras < 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
                return false;
            formato = {canales, muestras, bits};
            return true;
        }
        // Chunks are padded to an even length: a size of 5 advances 8 + 5 + 1 = 14. Even a size of
        // 0 moves on by the 8-byte header, so the loop ends.
        pos += 8 + qsizetype(tam) + (tam & 1);
    }
    return false;
}

QStringList ArgumentosGrabacion(const TConfiguracionAudio& config, const TFormatoAudio& formato,
                                const QString& archivo)
{
    QStringList argumentos{QStringLiteral("-q")};
    AgregarDispositivo(config, argumentos);
    argumentos << QStringLiteral("-t") << QStringLiteral("wav") << QStringLiteral("-f")
               << FormatoMuestra(formato.BitsPorMuestra) << QStringLiteral("-c") << QString::number(formato.Canales)
               << QStringLiteral("-r") << QString::number(formato.MuestrasPorSegundo);
    // Zero or less means no limit: the option is left out.
    if (config.LimiteMuestras > 0)
        argumentos << QStringLiteral("-s") << QString::number(config.LimiteMuestras);
    argumentos << RutaAbsoluta(archivo);
    return argumentos;
}

QStringList ArgumentosReproduccion(const TConfiguracionAudio& config, const QString& archivo)
{
    QStringList argumentos{QStringLiteral("-q")};
    AgregarDispositivo(config, argumentos);
    argumentos << RutaAbsoluta(archivo);
    return argumentos;
}

TProcesoAudio::TProcesoAudio(QObject* parent) : QObject(parent) {}

TProcesoAudio::~TProcesoAudio()
{
    // Detener emits Terminado; blocking signals keeps listeners from being called by an object
    // under destruction.
    blockSignals(true);
    Detener();
}

// m_proceso can still be set when the process has ended but its finished signal has not been
// handled, so the state is checked too.
bool TProcesoAudio::Activo() const { return m_proceso && m_proceso->state() != QProcess::NotRunning; }

bool TProcesoAudio::Grabar(const QString& archivo, const TFormatoAudio& formato)
{
    if (!Detener())
        return false;
    // A recorder that cannot run leaves the file as it was.
    if (!ProgramaEjecutable(m_config.ProgramaGrabacion)) {
        m_error = MensajeProgramaAusente(m_config.ProgramaGrabacion);
        return false;
    }
    // The recorder writes the file anew; what was there must not remain.
    QFile::remove(archivo);
    if (!Iniciar(m_config.ProgramaGrabacion, ArgumentosGrabacion(m_config, formato, archivo), true))
        return false;
    // The recorder is ready for the stopping signal once its file is there: a
    // signal before that would end it without a complete header.
    QElapsedTimer reloj;
    reloj.start();
    // Having removed the old file, its existence now means the recorder created it.
    // waitForFinished can run the finished handler, which sets m_proceso to null, so Activo() must
    // come first on every turn.
    while (Activo() && !QFileInfo::exists(archivo) && reloj.elapsed() < EsperaFinalMs)
        m_proceso->waitForFinished(5);
    // A recorder that ended at once (no sound device) has said why.
    return Activo() || m_error.isEmpty();
}

bool TProcesoAudio::Reproducir(const QString& archivo)
{
    if (!Detener())
        return false;
    if (!QFileInfo(archivo).isFile()) {
        m_error = QStringLiteral("No se encuentra el archivo de audio \"%1\".").arg(archivo);
        return false;
    }
    return Iniciar(m_config.ProgramaReproduccion, ArgumentosReproduccion(m_config, archivo), false);
}

bool TProcesoAudio::Iniciar(const QString& programa, const QStringList& argumentos, bool grabando)
{
    m_error.clear();
    m_enPausa = false;
    m_grabando = grabando;
    auto* proceso = new QProcess(this);
    proceso->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proceso->setStandardInputFile(QProcess::nullDevice());
    proceso->setStandardOutputFile(QProcess::nullDevice());
    // Set before start, so the handler recognises this process as the current one even if it ends
    // at once.
    m_proceso = proceso;
    connect(proceso, &QProcess::finished, this, [this, proceso, programa](int codigo, QProcess::ExitStatus estado) {
        if (proceso != m_proceso)
            return; // stopped on purpose: Detener has handled it
        // Only a normal exit with a non-zero code sets m_error; an end by signal does not.
        if (estado == QProcess::NormalExit && codigo != 0)
            m_error = MensajeProgramaFallido(programa, codigo);
        m_proceso = nullptr;
        m_enPausa = false;
        // Deleted later because this runs inside the process's own signal.
        proceso->deleteLater();
        emit Terminado();
    });
    proceso->start(programa, argumentos);
    if (!proceso->waitForStarted()) {
        m_error = MensajeProgramaAusente(programa);
        // Cleared so that Activo() is false after a failed start; Terminado is not emitted in that
        // case.
        m_proceso = nullptr;
        proceso->deleteLater();
        return false;
    }
    return true;
}

bool TProcesoAudio::Pausar()
{
    // Already paused gives true without a second signal; nothing running gives false.
    if (!Activo() || m_enPausa)
        return Activo();
    ::kill(static_cast<pid_t>(m_proceso->processId()), SIGSTOP);
    m_enPausa = true;
    return true;
}

bool TProcesoAudio::Continuar()
{
    if (!Activo())
        return false;
    // Without a pause no signal is sent and the call still succeeds.
    if (m_enPausa)
        ::kill(static_cast<pid_t>(m_proceso->processId()), SIGCONT);
    m_enPausa = false;
    return true;
}

bool TProcesoAudio::Detener()
{
    QProcess* proceso = m_proceso;
    if (!proceso)
        return true;
    m_proceso = nullptr; // the finished handler now knows the end was asked for
    bool ok = true;
    if (proceso->state() != QProcess::NotRunning) {
        const auto pid = static_cast<pid_t>(proceso->processId());
        // SIGINT lets the recorder write the final sizes into the WAV header;
        // a held program must be let go to receive it.
        ::kill(pid, m_grabando ? SIGINT : SIGTERM);
        if (m_enPausa)
            ::kill(pid, SIGCONT);
        // The finished signal can fire inside this wait; its handler returns early because
        // m_proceso is already null. A program that outlasts the wait is killed, and the result is
        // false although it has been stopped.
        if (!proceso->waitForFinished(EsperaFinalMs)) {
            proceso->kill();
            proceso->waitForFinished(EsperaFinalMs);
            m_error = QStringLiteral("El programa de audio \"%1\" no ha terminado a tiempo y se ha detenido.")
                          .arg(proceso->program());
            ok = false;
        }
    }
    m_enPausa = false;
    m_grabando = false;
    proceso->deleteLater();
    // Emitted once the state is reset, so a slot that asks Activo() gets false.
    emit Terminado();
    return ok;
}
