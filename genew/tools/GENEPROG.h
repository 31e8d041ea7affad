#pragma once
// The progress window: a caption and one line of text, placed over the
// bottom of the main form. The frame's progress service creates it by class
// name (register it with RegisterClass<TfGENEPROG>()), fills it and frees it.
#include "platform/ui/TForm.h"

class TLabel;

class TfGENEPROG : public TForm {
    Q_OBJECT
public:
    explicit TfGENEPROG(TComponent* owner = nullptr);
    ~TfGENEPROG() override;

    TLabel* EditProgreso;

public slots:
    // Sizes the window for its text and places it over the main form.
    void EditProgresoChange(TComponent* Sender);
};

// The window opened last; null once it is freed.
inline TfGENEPROG* fGENEPROG = nullptr;
