#pragma once
// Wave-audio recording driven by command strings, the way dictation speaks
// to its recorder: "open new type waveaudio alias A", "set A format tag pcm
// channels 1 samplespersec 44100 ...", "record A", "stop A", "save A
// \"file\"", "close A". Each command answers 0 or an error code whose text
// TextoErrorComandoAudio gives. Over the audio process wrapper; main thread only.
#include <QString>

// The capture device and the recorder program (settings of the program).
struct TConfiguracionComandosAudio {
    QString Dispositivo = QStringLiteral("default");
    QString ProgramaGrabacion = QStringLiteral("arecord");
    // Samples per channel after which a recording ends on its own; 0: none.
    qint64 LimiteMuestras = 0;
};

void SetConfiguracionComandosAudio(const TConfiguracionComandosAudio& Config);
TConfiguracionComandosAudio ConfiguracionComandosAudio();

// Error codes of the commands.
constexpr int ErrorAudioComandoDesconocido = 261;
constexpr int ErrorAudioPalabraDesconocida = 259;
constexpr int ErrorAudioAliasDesconocido = 263;
constexpr int ErrorAudioAliasRepetido = 289;
constexpr int ErrorAudioDispositivo = 262;    // the capture device cannot be opened
constexpr int ErrorAudioPrograma = 266;       // the recorder program cannot run
constexpr int ErrorAudioFormato = 264;        // a format the recorder does not take
constexpr int ErrorAudioGrabacion = 270;      // the recorder failed while recording
constexpr int ErrorAudioSinGrabacion = 273;   // nothing recorded to stop or save
constexpr int ErrorAudioGuardar = 286;        // the file could not be written

// Runs one command string; 0 when it succeeded.
int EnviarComandoAudio(const QString& Comando);
// The text of an error code; for the device and program errors, what the
// recorder said at the last failure with that code.
QString TextoErrorComandoAudio(int Codigo);
