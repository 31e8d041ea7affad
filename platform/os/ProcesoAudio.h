#pragma once
// Recording and playing WAV files through the sound system's command-line
// tools (arecord, aplay): started with an argument list, never a shell. A
// recording is ended with a signal, so the recorder completes the WAV
// header before it exits.
#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;

// Which programs play and record, and on which device (empty: the default one).
struct TConfiguracionAudio {
    QString ProgramaGrabacion = QStringLiteral("arecord");
    QString ProgramaReproduccion = QStringLiteral("aplay");
    QString Dispositivo;
    // Samples per channel after which a recording ends on its own; 0: none.
    qint64 LimiteMuestras = 0;
};

// The sample format of a recording.
struct TFormatoAudio {
    int Canales = 1;
    int MuestrasPorSegundo = 22050;
    int BitsPorMuestra = 8;
};

// Reads the format in the "fmt " chunk of a WAV file; false (Formato left
// as it was) when the file is no readable PCM WAV.
bool LeerFormatoWAV(const QString& archivo, TFormatoAudio& formato);

// The recorder's arguments: raw WAV in the given format into Archivo (an
// absolute path, so it never reads as an option).
QStringList ArgumentosGrabacion(const TConfiguracionAudio& config, const TFormatoAudio& formato,
                                const QString& archivo);
QStringList ArgumentosReproduccion(const TConfiguracionAudio& config, const QString& archivo);

// One recording or playing at a time. Every failure is reported in Spanish
// in the Error text, and the call answers false.
class TProcesoAudio : public QObject {
    Q_OBJECT
public:
    explicit TProcesoAudio(QObject* parent = nullptr);
    ~TProcesoAudio() override;

    void SetConfiguracion(const TConfiguracionAudio& config) { m_config = config; }
    const TConfiguracionAudio& Configuracion() const { return m_config; }

    // Starts recording into Archivo (what was there is replaced). Ends what
    // was running first.
    bool Grabar(const QString& archivo, const TFormatoAudio& formato);
    // Starts playing Archivo; Terminado is emitted when it has been played.
    bool Reproducir(const QString& archivo);
    // Holds the running program still, or lets it go on.
    bool Pausar();
    bool Continuar();
    // Ends the recording (SIGINT: the recorder completes the file) or the
    // playing, and waits for the program to end; true when nothing was
    // running or it ended in time.
    bool Detener();

    bool Activo() const;
    bool Grabando() const { return Activo() && m_grabando; }
    bool EnPausa() const { return Activo() && m_enPausa; }
    const QString& Error() const { return m_error; }

    // How long Detener waits for the program to end on its own before it is killed.
    static constexpr int EsperaFinalMs = 5000;

signals:
    // The program ended on its own (the file was played to its end) or was stopped.
    void Terminado();

private:
    bool Iniciar(const QString& programa, const QStringList& argumentos, bool grabando);

    TConfiguracionAudio m_config;
    QProcess* m_proceso = nullptr;
    bool m_grabando = false;
    bool m_enPausa = false;
    QString m_error;
};
