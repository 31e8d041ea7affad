#pragma once
// The message box: the one modal dialog that shows every user message. The
// frame fills the four unit variables, shows the box modally and reads the
// answer from the modal result and MensajeRespuesta.
#include "platform/ui/TForm.h"
#include "platform/ui/TScreen.h"

#include <QString>

class TButton;
class TEdit;
class TImage;
class TLabel;
class TPanel;

// Level letter: "I", "A", "E", "C" (yes/no) or "P" (typed answer).
inline QString MensajeTipo;
inline QString MensajeTexto;
// "P": the proposed answer in ("Password" masks an empty edit), the typed one out.
inline QString MensajeRespuesta;
// "C": "SI" puts the focus on the yes button.
inline QString MensajeValorDefecto;

class TfGENEMENS : public TForm {
    Q_OBJECT
public:
    explicit TfGENEMENS(TComponent* owner = nullptr);
    ~TfGENEMENS() override;

    TPanel* PanelMensaje;
    TLabel* TextoMensaje;
    TImage* ImagenInformacion;
    TImage* ImagenExclamacion;
    TImage* ImagenInterrogacion;
    TImage* ImagenError;
    TPanel* PanelRespuesta;
    TEdit* EditRespuesta;
    TPanel* PanelBotones;
    TButton* pbSI;
    TButton* pbAceptar;
    TButton* pbNO;

public slots:
    void FormShow(TComponent* Sender);
    void FormActivate(TComponent* Sender);
    void FormHide(TComponent* Sender);

private:
    void SeleccionarMarcada();

    TCursor m_cursorPantalla = crDefault;
    int m_tamanoFuente = 0;
    // The level the box was laid out for: a message that arrives while the
    // box is open overwrites MensajeTipo but must not change how it closes.
    QString m_tipoMostrado;
    bool m_activada = false;
};

inline TfGENEMENS* fGENEMENS = nullptr;
