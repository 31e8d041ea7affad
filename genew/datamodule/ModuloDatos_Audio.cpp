// The audio recorder services over the media-player control.
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/os/ProcesoAudio.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TMediaPlayer.h"

#include <QFile>
#include <QtEndian>

namespace {

// Prepares a media player to record or play, gives it a fresh file to record into and saves the
// result. The calls go in order: SetAudioRecorder once, StartAudioRecorder before recording,
// EndAudioRecorder to store it. The last two meet through ArchivoGrabacionAudio, which builds the
// same path as long as the current user's code and the temporary folder do not change. The two
// Agregar helpers write the little-endian numbers that a WAV header requires on any machine.
void Agregar16(QByteArray& datos, quint16 valor)
{
    char b[2];
    qToLittleEndian(valor, b);
    datos.append(b, 2);
}

void Agregar32(QByteArray& datos, quint32 valor)
{
    char b[4];
    qToLittleEndian(valor, b);
    datos.append(b, 4);
}

QString ClaveAudio(const QString& clave, const QString& defecto)
{
    return TModuloDatos::LeerValorArchivoINI(QString(), QStringLiteral("Configuración"), clave, defecto).trimmed();
}

} // namespace

QString TModuloDatos::ArchivoGrabacionAudio()
{
    QString carpeta = DirectorioTemporalWindows;
    if (!carpeta.isEmpty() && !carpeta.endsWith(u'/'))
        carpeta += u'/';
    return carpeta + QStringLiteral("RecordTemp_") + CodigoUsuarioActual + QStringLiteral(".wav");
}

QByteArray TModuloDatos::ArchivoGrabacionInicial()
{
    QByteArray datos;
    datos.append("RIFF");
    // The bytes that follow this field: 4 for "WAVE", 26 for the fmt chunk, 12 for fact and 10 for
    // data with its pad. Changing any chunk means recounting it.
    Agregar32(datos, 52);
    datos.append("WAVE");
    datos.append("fmt ");
    // The 16 bytes of the basic PCM description plus the 2 of the extra size field.
    Agregar32(datos, 18);
    Agregar16(datos, 1);     // PCM
    Agregar16(datos, 1);     // mono
    Agregar32(datos, 22050); // samples per second
    // 22050 samples x 1 channel x 1 byte; it must move with those three values.
    Agregar32(datos, 22050); // bytes per second
    Agregar16(datos, 1);     // block alignment
    Agregar16(datos, 8);     // bits per sample
    Agregar16(datos, 40);    // extra size, as the template has always carried it
    datos.append("fact");
    Agregar32(datos, 4);
    Agregar32(datos, 1);
    datos.append("data");
    // Counts the sample and not the pad byte, which is there because RIFF chunks take an even
    // length.
    Agregar32(datos, 1);
    datos.append('\x80'); // one silent 8-bit sample
    datos.append('\0');   // pad byte
    // Lies outside the 52 bytes declared above; the whole file is 8 + 52 + 2 = 62 bytes.
    datos.append("\r\n");
    return datos;
}

TConfiguracionAudio TModuloDatos::ConfiguracionAudio()
{
    TConfiguracionAudio config;
    // The structure's own initial value serves as the default, so a missing key leaves it in
    // place.
    config.ProgramaGrabacion = ClaveAudio(QStringLiteral("ProgramaGrabacionAudio"), config.ProgramaGrabacion);
    config.ProgramaReproduccion =
        ClaveAudio(QStringLiteral("ProgramaReproduccionAudio"), config.ProgramaReproduccion);
    config.Dispositivo = ClaveAudio(QStringLiteral("DispositivoAudio"), QString());
    return config;
}

void TModuloDatos::SetAudioRecorder(TMediaPlayer* MediaPlayer, const QString& Opciones)
{
    MediaPlayer->SetConfiguracionAudio(ConfiguracionAudio());
    MediaPlayer->SetAutoEnable(false);
    MediaPlayer->SetVisibleButtons({btPlay, btPause, btStop, btRecord});
    MediaPlayer->SetEnabledButtons({btRecord});
    MediaPlayer->SetDeviceType(dtWaveAudio);
    // Comes after the general setup because it overrides part of it: the record button disappears
    // and AutoEnable takes over the enabling.
    if (Opciones.contains(QStringLiteral("PlayOnly"))) {
        MediaPlayer->SetAutoEnable(true);
        MediaPlayer->SetVisibleButtons({btPlay, btPause});
    }
}

void TModuloDatos::StartAudioRecorder(TMediaPlayer* MediaPlayer)
{
    MediaPlayer->SetEnabledButtons({btStop});
    // The player lets go of its current file before the temporary one is deleted and created
    // again.
    MediaPlayer->Close();
    const QString archivo = ArchivoGrabacionAudio();
    QFile::remove(archivo);
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EInOutError(QStringLiteral("No se puede crear el archivo \"%1\": %2").arg(archivo, f.errorString()));
    const QByteArray datos = ArchivoGrabacionInicial();
    // A write may sit in the buffer and fail later, so the flush is tested as well before the
    // player opens the file.
    if (f.write(datos) != datos.size() || !f.flush())
        throw EInOutError(QStringLiteral("No se puede escribir el archivo \"%1\": %2").arg(archivo, f.errorString()));
    f.close();
    MediaPlayer->SetFileName(archivo);
    MediaPlayer->Open();
}

void TModuloDatos::EndAudioRecorder(TMediaPlayer* MediaPlayer, const QString& NombreArchivo)
{
    MediaPlayer->SetFileName(NombreArchivo);
    // Saves under the final name first; the temporary recording can be deleted only after that.
    MediaPlayer->Save();
    QFile::remove(ArchivoGrabacionAudio());
    MediaPlayer->SetEnabledButtons({btPlay, btPause, btRecord});
}
