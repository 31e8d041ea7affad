#pragma once
// The dialogs the routines show, behind a seam: the real ones are Qt's
// message boxes; tests install a scripted fake and never wait on a user.
#include <QString>

class TDialogos {
public:
    virtual ~TDialogos() = default;
    // A plain message with an OK button, at the default position, titled with
    // the application's name.
    virtual void MostrarMensaje(const QString& texto) = 0;
};

// The process-wide dialogs: Qt's unless replaced.
TDialogos& Dialogos();
// Installs other dialogs (null: the real ones again); returns the previous ones.
TDialogos* SetDialogos(TDialogos* dialogos);
