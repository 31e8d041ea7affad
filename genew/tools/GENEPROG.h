#pragma once
// The progress window: a caption and one line of text, placed over the
// bottom of the main form. The frame's progress service creates it by class
// name (register it with RegisterClass<TfGENEPROG>()), fills it and frees it.
// Escape in it asks whether the listing under way goes on.
#include "platform/ui/TForm.h"

class TLabel;
class TPanel;
class TStatusBar;
class QTimer;

class TfGENEPROG : public TForm {
    Q_OBJECT
public:
    explicit TfGENEPROG(TComponent* owner = nullptr);
    ~TfGENEPROG() override;

    TPanel* PanelProgreso;
    TLabel* EditProgreso; // inside PanelProgreso
    TStatusBar* StatusBar1;
    // Repaints the label every second, so its text shows whenever the busy
    // work lets events through.
    QTimer* Timer;

    void FormShow();
    void FormActivate();
    void TimerTimer();
    // Escape: "NO" to going on with the listing sets the frame's CancelarListado.
    void FormKeyDown(QKeyEvent* Event);

public slots:
    // Sizes the window for its text and places it over the main form.
    void EditProgresoChange(TComponent* Sender);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

// The window opened last; null once it is freed.
inline TfGENEPROG* fGENEPROG = nullptr;
