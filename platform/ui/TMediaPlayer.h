#pragma once
// A media-player control for WAV files: a row of buttons (play, pause, stop,
// record) over the sound system's recorder and player programs. OnClick
// runs before each button's own action and may cancel it; AutoEnable lets
// the player enable its buttons after its state. A failing action sets
// Error and ErrorMessage and raises EMCIDeviceError with that message.
#include "platform/component/TComponent.h"
#include "platform/os/ProcesoAudio.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TEvent.h"

#include <QWidget>
#include <array>
#include <set>

class QToolButton;

QUORIX_EXCEPTION_CLASS(EMCIDeviceError, Exception)

enum TMPBtnType { btPlay, btPause, btStop, btRecord };
using TButtonSet = std::set<TMPBtnType>;
enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpPaused };
enum TMPDeviceTypes { dtAutoSelect, dtWaveAudio };

class TMediaPlayer : public QWidget, public TComponent {
    Q_OBJECT
public:
    TMediaPlayer(TComponent* owner, QWidget* parent);
    ~TMediaPlayer() override;

    bool AutoEnable() const { return m_autoEnable; }
    void SetAutoEnable(bool value);
    const TButtonSet& VisibleButtons() const { return m_visibles; }
    void SetVisibleButtons(const TButtonSet& value);
    const TButtonSet& EnabledButtons() const { return m_habilitados; }
    void SetEnabledButtons(const TButtonSet& value);
    TMPDeviceTypes DeviceType() const { return m_tipo; }
    void SetDeviceType(TMPDeviceTypes value) { m_tipo = value; }
    // The file Open opens and Save writes to.
    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& value) { m_fileName = value; }
    TMPModes Mode() const { return m_modo; }
    // 0 after an action that went well.
    int Error() const { return m_errorCodigo; }
    const QString& ErrorMessage() const { return m_errorMensaje; }
    // The recorder and player programs and the device.
    const TConfiguracionAudio& ConfiguracionAudio() const { return m_audio.Configuracion(); }
    void SetConfiguracionAudio(const TConfiguracionAudio& value) { m_audio.SetConfiguracion(value); }

    // Opens FileName (to play it or record into it), closing first what was open.
    void Open();
    void Close();
    void Play();
    // Holds what is playing or recording; a second Pause goes on.
    void Pause();
    void Stop();
    // Records into the open file, in that file's sample format (8-bit mono
    // at 22,050 per second when it has none).
    void StartRecording();
    // Writes what is open (a recording is ended first) to FileName, which
    // then is the open file.
    void Save();

    // What a press of the button does: OnClick, then the button's action
    // unless the handler cleared DoDefault. Disabled or hidden buttons do nothing.
    void Click(TMPBtnType Button);
    QToolButton* Boton(TMPBtnType Button) const { return m_botones[Button]; }

    TEvent<QObject*, TMPBtnType, bool&> OnClick;

private:
    void Ejecutar(TMPBtnType Button);
    void ExigirAbierto();
    void Fallo(const QString& mensaje);
    void Correcto();
    void SetModo(TMPModes modo);
    void ActualizarBotones();
    void ProgramaTerminado();

    TProcesoAudio m_audio;
    std::array<QToolButton*, 4> m_botones{};
    bool m_autoEnable = true;
    TButtonSet m_visibles{btPlay, btPause, btStop, btRecord};
    TButtonSet m_habilitados;
    TMPDeviceTypes m_tipo = dtAutoSelect;
    QString m_fileName;
    QString m_abierto; // the open file; empty with nothing open
    bool m_estaAbierto = false;
    TMPModes m_modo = mpNotReady;
    TMPModes m_modoAntesPausa = mpStopped;
    int m_errorCodigo = 0;
    QString m_errorMensaje;
};
