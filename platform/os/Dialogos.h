#pragma once
// The dialogs the routines show, behind a seam: the real ones are Qt's
// message boxes and file dialogs; tests install a scripted fake and never
// wait on a user.
#include <QString>

// What a file-open dialog asks for.
struct TDialogoArchivo {
    enum class TModo {
        Defecto,  // an existing file
        Archivos, // a file, existing or not
        Carpetas  // an existing folder
    };
    QString Titulo;
    QString TextoAceptar;  // the text of the OK button; empty: the dialog's own
    QString Carpeta;       // the folder shown first
    QString NombreInicial; // the name proposed
    TModo Modo = TModo::Defecto;
    bool MostrarOcultos = false;
};

class TDialogos {
public:
    virtual ~TDialogos() = default;
    // A plain message with an OK button, at the default position, titled with
    // the application's name.
    virtual void MostrarMensaje(const QString& texto) = 0;
    // A file-open dialog: true and the chosen path in Elegido when the user
    // confirms; false and Elegido untouched otherwise. Dialogs that do not
    // offer it answer as a user who cancels.
    virtual bool ElegirArchivo(const TDialogoArchivo& dialogo, QString& elegido);
};

// The process-wide dialogs: Qt's unless replaced.
TDialogos& Dialogos();
// Installs other dialogs (null: the real ones again); returns the previous ones.
TDialogos* SetDialogos(TDialogos* dialogos);
