#pragma once
// The dialogs the routines show, behind a seam: the real ones are Qt's
// message boxes and file dialogs; tests install a scripted fake and never
// wait on a user.
#include <QString>
#include <QStringList>

class QColor;
class QFont;
class QPrinter;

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
    bool Guardar = false;  // a save dialog: the name may be new
    QStringList Filtros;   // "Descripción (*.a *.b)" each; empty: every file
};

// A file filter whose one pattern is "*.EXE" (any case) stands for the
// programs of a folder: the files with the execute bit, whatever their name.
bool EsFiltroProgramas(const QString& Filtro);

class TDialogos {
public:
    virtual ~TDialogos() = default;
    // A plain message with an OK button, at the default position, titled with
    // the application's name.
    virtual void MostrarMensaje(const QString& texto) = 0;
    // A file dialog (open, or save when asked): true and the chosen path in Elegido when the user
    // confirms; false and Elegido untouched otherwise. Dialogs that do not
    // offer it answer as a user who cancels.
    virtual bool ElegirArchivo(const TDialogoArchivo& dialogo, QString& elegido);
    // Font and colour choosers: true and the choice in the argument (which
    // holds the one shown first) when the user confirms; false and the
    // argument untouched otherwise. The defaults answer as a user who cancels.
    virtual bool ElegirFuente(QFont& fuente);
    virtual bool ElegirColor(QColor& color);
    // The printer dialog, or the page set-up when Configurar: true when the
    // user confirms.
    virtual bool ElegirImpresora(bool configurar);
};

// The process-wide dialogs: Qt's unless replaced.
TDialogos& Dialogos();
// The printer the print dialogs set up and printing uses (created on first
// use, never freed: it may outlive the application object).
QPrinter& Impresora();
// Installs other dialogs (null: the real ones again); returns the previous ones.
TDialogos* SetDialogos(TDialogos* dialogos);
