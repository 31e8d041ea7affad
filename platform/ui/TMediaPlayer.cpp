/*
 * Drives an audio process object from four buttons and keeps a mode that decides which of them are
 * enabled. A press goes through Click, the OnClick event and Ejecutar to the public action. Play,
 * Pause, Stop, StartRecording and Save need a successful Open first. Each action clears the last
 * error, calls m_audio and sets the mode, which refreshes the buttons; a failure is stored and
 * thrown. When the audio program ends by itself, ProgramaTerminado brings the mode back to
 * stopped.
 */
#include "platform/ui/TMediaPlayer.h"

#include "platform/ui/TQuorixApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

namespace {

QIcon IconoGrabar()
{
    // QStyle has no standard record icon, so a red disc is drawn: 2.5 + 11 + 2.5 = 16 centres it
    // in the pixmap.
    QPixmap imagen(16, 16);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(200, 0, 0));
    pintor.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(imagen);
}

} // namespace

TMediaPlayer::TMediaPlayer(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(this, owner)
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(1);
    const struct {
        TMPBtnType tipo;
        QIcon icono;
        const char* ayuda;
    } botones[] = {
        {btPlay, style()->standardIcon(QStyle::SP_MediaPlay), "Reproducir"},
        {btPause, style()->standardIcon(QStyle::SP_MediaPause), "Pausa"},
        {btStop, style()->standardIcon(QStyle::SP_MediaStop), "Detener"},
        {btRecord, IconoGrabar(), "Grabar"},
    };
    for (const auto& b : botones) {
        auto* boton = new QToolButton(this);
        boton->setIcon(b.icono);
        boton->setToolTip(QString::fromUtf8(b.ayuda));
        boton->setAutoRaise(false);
        const TMPBtnType tipo = b.tipo;
        // Exceptions are caught here because they must not pass through Qt's signal delivery; code
        // that calls Click directly still receives them.
        connect(boton, &QToolButton::clicked, this, [this, tipo] {
            try {
                Click(tipo);
            } catch (...) {
                ApplicationHandleException(this);
            }
        });
        fila->addWidget(boton);
        // The enum value is the array index, so the values must stay 0 to 3 and each needs a
        // button here: ActualizarBotones uses every slot without a null test.
        m_botones[tipo] = boton;
    }
    connect(&m_audio, &TProcesoAudio::Terminado, this, &TMediaPlayer::ProgramaTerminado);
    ActualizarBotones();
}

// Blocked first, so that a Terminado emitted while m_audio is being destroyed cannot reach a
// player that is already partly gone.
TMediaPlayer::~TMediaPlayer() { m_audio.blockSignals(true); }

void TMediaPlayer::SetAutoEnable(bool value)
{
    m_autoEnable = value;
    ActualizarBotones();
}

void TMediaPlayer::SetVisibleButtons(const TButtonSet& value)
{
    m_visibles = value;
    ActualizarBotones();
}

void TMediaPlayer::SetEnabledButtons(const TButtonSet& value)
{
    // With AutoEnable on, this set is replaced at once by the one for the current mode.
    m_habilitados = value;
    ActualizarBotones();
}

void TMediaPlayer::ActualizarBotones()
{
    if (m_autoEnable) {
        // With nothing open the mode counts as mpNotReady, which disables all four buttons.
        switch (m_estaAbierto ? m_modo : mpNotReady) {
        case mpNotReady: m_habilitados = {}; break;
        case mpStopped: m_habilitados = {btPlay, btRecord}; break;
        case mpPlaying:
        case mpRecording: m_habilitados = {btPause, btStop}; break;
        case mpPaused: m_habilitados = {btPlay, btPause, btStop}; break;
        }
    }
    for (int i = 0; i < static_cast<int>(m_botones.size()); ++i) {
        const auto tipo = static_cast<TMPBtnType>(i);
        m_botones[i]->setVisible(m_visibles.count(tipo) > 0);
        m_botones[i]->setEnabled(m_habilitados.count(tipo) > 0);
    }
}

void TMediaPlayer::SetModo(TMPModes modo)
{
    m_modo = modo;
    ActualizarBotones();
}

void TMediaPlayer::Correcto()
{
    m_errorCodigo = 0;
    m_errorMensaje.clear();
}

void TMediaPlayer::Fallo(const QString& mensaje)
{
    // The error is stored before the throw, so Error and ErrorMessage can be read after the
    // exception is caught. This never returns, and callers rely on that to stop.
    m_errorCodigo = 1;
    m_errorMensaje = mensaje;
    throw EMCIDeviceError(mensaje);
}

void TMediaPlayer::ExigirAbierto()
{
    if (!m_estaAbierto)
        Fallo(QStringLiteral("El reproductor de audio no tiene ningún archivo abierto."));
}

void TMediaPlayer::Open()
{
    Correcto();
    // What was open is given up before the new name is checked, so a failed Open leaves nothing
    // open and the mode at mpNotReady.
    m_audio.Detener();
    m_estaAbierto = false;
    m_abierto.clear();
    SetModo(mpNotReady);
    if (m_fileName.isEmpty())
        Fallo(QStringLiteral("No se ha indicado el archivo de audio."));
    if (!QFileInfo(m_fileName).isFile())
        Fallo(QStringLiteral("No se encuentra el archivo de audio \"%1\".").arg(m_fileName));
    m_abierto = m_fileName;
    m_estaAbierto = true;
    SetModo(mpStopped);
}

void TMediaPlayer::Close()
{
    Correcto();
    m_audio.Detener();
    m_estaAbierto = false;
    m_abierto.clear();
    SetModo(mpNotReady);
}

void TMediaPlayer::Play()
{
    Correcto();
    ExigirAbierto();
    // Only a paused playback is resumed. A pause that began in a recording, or a Continuar that
    // fails, goes on to Reproducir with the open file.
    if (m_modo == mpPaused && m_modoAntesPausa == mpPlaying && m_audio.Continuar()) {
        SetModo(mpPlaying);
        return;
    }
    if (!m_audio.Reproducir(m_abierto)) {
        SetModo(mpStopped);
        Fallo(m_audio.Error());
    }
    SetModo(mpPlaying);
}

void TMediaPlayer::Pause()
{
    Correcto();
    ExigirAbierto();
    if (m_modo == mpPaused) {
        // When Continuar fails the mode stays mpPaused and no error is raised.
        if (m_audio.Continuar())
            SetModo(m_modoAntesPausa);
        return;
    }
    if (m_modo != mpPlaying && m_modo != mpRecording)
        return;
    // Remembered so that the second Pause returns to the right mode, and so that Save can tell a
    // paused recording from a paused playback.
    m_modoAntesPausa = m_modo;
    if (m_audio.Pausar())
        SetModo(mpPaused);
}

void TMediaPlayer::Stop()
{
    Correcto();
    ExigirAbierto();
    const bool ok = m_audio.Detener();
    // The mode is set before a failure is raised, so the buttons show stopped in both cases.
    SetModo(mpStopped);
    if (!ok)
        Fallo(m_audio.Error());
}

void TMediaPlayer::StartRecording()
{
    Correcto();
    ExigirAbierto();
    TFormatoAudio formato;
    LeerFormatoWAV(m_abierto, formato);
    if (!m_audio.Grabar(m_abierto, formato)) {
        SetModo(mpStopped);
        Fallo(m_audio.Error());
    }
    SetModo(mpRecording);
}

void TMediaPlayer::Save()
{
    Correcto();
    ExigirAbierto();
    // A recording, even a paused one, is ended before the file is copied.
    if (m_modo == mpRecording || (m_modo == mpPaused && m_modoAntesPausa == mpRecording)) {
        const bool ok = m_audio.Detener();
        SetModo(mpStopped);
        if (!ok)
            Fallo(m_audio.Error());
    }
    // FileName may have been changed or emptied since Open, while m_abierto still names the open
    // file.
    if (m_fileName.isEmpty())
        Fallo(QStringLiteral("No se ha indicado el archivo de audio."));
    const QString origen = QFileInfo(m_abierto).absoluteFilePath();
    const QString destino = QFileInfo(m_fileName).absoluteFilePath();
    // Absolute paths are compared, so a relative name and the full path of the same file do not
    // lead to a copy.
    if (origen != destino) {
        if (m_modo != mpStopped) {
            m_audio.Detener();
            SetModo(mpStopped);
        }
        // QFile::copy does not overwrite an existing file.
        QFile::remove(destino);
        QFile archivo(origen);
        if (!archivo.copy(destino))
            Fallo(QStringLiteral("No se ha podido guardar el archivo de audio \"%1\": %2")
                      .arg(m_fileName, archivo.errorString()));
    }
    // Later actions work on the saved file.
    m_abierto = m_fileName;
}

void TMediaPlayer::Click(TMPBtnType Button)
{
    // Calls from code obey the same limits as the mouse: btPause while stopped under AutoEnable
    // does nothing, and OnClick does not run.
    if (!m_visibles.count(Button) || !m_habilitados.count(Button))
        return;
    bool DoDefault = true;
    OnClick(this, Button, DoDefault);
    if (DoDefault)
        Ejecutar(Button);
}

void TMediaPlayer::Ejecutar(TMPBtnType Button)
{
    switch (Button) {
    case btPlay: Play(); break;
    case btPause: Pause(); break;
    case btStop: Stop(); break;
    case btRecord: StartRecording(); break;
    }
}

void TMediaPlayer::ProgramaTerminado()
{
    // Played to the end, or the program failed on its own.
    if (!m_audio.Error().isEmpty()) {
        // No caller is waiting for this signal, so the error is recorded without a throw.
        m_errorCodigo = 1;
        m_errorMensaje = m_audio.Error();
    }
    // After Close the mode must stay mpNotReady.
    if (m_estaAbierto)
        SetModo(mpStopped);
}
