#pragma once
// The audio recorder dialog: records a spoken note to a WAV file in the
// temporary folder, or plays one back ("PlayOnly,FileName:" + path in
// Opciones). The caller sets Opciones, shows it modally and, after an OK
// end, reads Resultado.
#include "platform/ui/KeyEvents.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TMediaPlayer.h"

#include <QString>

class TButton;
class TLabel;
class TPanel;

class TfGENEMDIA : public TForm {
    Q_OBJECT
public:
    explicit TfGENEMDIA(TComponent* owner = nullptr);
    ~TfGENEMDIA() override;

    TPanel* MainPanel;
    TMediaPlayer* MyPlayer;
    TLabel* lbStatus;
    TPanel* Panel1;
    TButton* pbGrabar;
    TButton* pbSalir;

    QString Opciones;
    QString Resultado;

    // The "FileName:" value of Opciones: up to the next "," or the end.
    static QString ArchivoDeOpciones(const QString& Opciones);
    // Where a recording is kept: "Audio_" + user code + ".wav" in the temporary folder.
    static QString ArchivoAudio();

    void FormCreate(TComponent* Sender);
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void FormKeyDown(TComponent* Sender, int& Key, TShiftState Shift);
    void FormKeyPress(TComponent* Sender, QChar& Key);
    void MyPlayerClick(QObject* Sender, TMPBtnType Button, bool& DoDefault);
    void pbGrabarClick(TComponent* Sender);
    void BuscarDatosDBEdit(TComponent* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

inline TfGENEMDIA* fGENEMDIA = nullptr;

// The recorder as other tools open it, installed by the dictation unit at
// start: "Opciones=..." in Parametros; Resultado empty unless ended with OK.
using TAbrirGrabadoraAudioProc = void (*)(const QString& Parametros, QString& Resultado);
inline TAbrirGrabadoraAudioProc ServicioGrabadoraAudio = nullptr;
