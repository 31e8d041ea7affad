#pragma once
// The application frame: a form created once and never shown, whose methods
// are the general services of every other form. Its services are kept in
// one source file per subject (GENEINIC_<subject>.cpp).
#include "platform/ui/TForm.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class TStatusBar;
class TStringList; // file loading (GENEINIC_RutinasArchivos.cpp)
class QPixmap;

// Message list mode: while on, information, warning and error messages are
// collected in ListaMensajes (each followed by CR LF) instead of shown.
inline bool ListaMensajesActivada = false;
inline QString ListaMensajes;

// The application font; none until the start-up settings give one.
inline std::optional<QFont> FuenteAplicacion;

// --- Start-up (GENEINIC_Inicio.cpp): command line, INI file, style, magnification ---
// What the start-up takes from the running process; tests give their own.
struct TEntornoArranque {
    QStringList Parametros;    // the command line after the program's own name
    QString CarpetaActual;     // the installation folder
    QString ArchivoEjecutable; // full path of the running binary
    int AnchoPantalla = 0;     // width of the primary screen in pixels
};
TEntornoArranque EntornoProceso();
// Fills the start-up unit variables (genew/common/VariablesGlobales.h) from
// the command line and the INI file; "AnularModalidadCoat=SI" in Opciones
// turns styled mode off. Shows a warning only when the INI file cannot be read.
void InicializarAplicacion(const QString& Opciones);
void InicializarAplicacion(const QString& Opciones, const TEntornoArranque& Entorno);
// Sets DPIAplicacion and DPIFormularios from a magnification text ("Auto",
// "150% (144dpi)") and a window size text ("FullScreen", "HD 1280x720").
void AplicarMagnificacion(const QString& Magnificacion, const QString& Dimensiones);
void AplicarMagnificacion(const QString& Magnificacion, const QString& Dimensiones, int AnchoPantalla);
// The help file: "ZAVUVO.CHM" copied to the temporary folder, else the program's own.
QString GetArchivoAyuda();
// The user's private temporary folder, ending in "/".
QString GetDirectorioTemporal();
// The system's login name of the user (at most 254 characters), "Unknown" when it cannot be read.
QString GetNombreUsuarioWindows();

// --- Text scrambler (GENEINIC_Cifrado.cpp) ---
// Restores a text scrambled in decimal form (EncriptarTextoKVO).
QString DesencriptarTextoKVO(const QString& Texto);

class TfGENEINIC : public TForm {
    Q_OBJECT
public:
    explicit TfGENEINIC(TComponent* owner = nullptr);
    ~TfGENEINIC() override;

    // True once the main form has been activated.
    bool MainFormActivated = false;
    // The main form's active MDI child when the progress window was opened.
    QPointer<TForm> MDIChildForm;

    // --- Messages (GENEINIC_Mensajes.cpp) ---
    // Shows Texto in the message box at level Tipo ("I", "A", "E", "C", "P")
    // and answers: "C" "SI" or "NO"; "P" the typed text, empty when
    // cancelled. "TRADUCIR: " texts get the engine phrases in Spanish. After
    // an "E" the application is asked to end (the caller's code still runs).
    void Mensaje(const QString& Tipo, const QString& Texto, QString& Respuesta, const QString& ValorDefecto);
    // A plain message; with GradoSilencioProceso "Silencioso" it goes to
    // MensajeProceso instead. Opciones is not used.
    void ShowMessage(const QString& Msg, const QString& Opciones = QString());
    void SetGradoSilencioProceso(const QString& Grado, const QString& Opciones = QString());
    // "ON" turns list mode on, anything else off; the list is emptied.
    void InicializarListaMensajes(const QString& Modo);
    // "ON" opens a progress window (the main form's MDI children are disabled
    // meanwhile), "OFF" closes it, an empty Funcion replaces its text.
    // Valor is not used.
    void MensajeProgreso(const QString& Funcion, const QString& Titulo, const QString& Mensaje,
                         const QString& Valor = QString());
    // A simple bar shows Mensaje; a panelled one a panel per "|" element.
    // Translated with Valores unless Opciones contains "SinTraducir".
    void MensajeStatusBar(TStatusBar* StatusBar, const QString& Mensaje, const QString& Valores,
                          const QString& Opciones);
    // The frame's own wrappers: the common ones, silent mode included.
    void MensajeInformacion(const QString& Texto);
    void MensajeAviso(const QString& Texto);
    void MensajeError(const QString& Texto);
    void MensajeConfirmacion(const QString& Texto, const QString& ValorDefecto, QString& Respuesta);
    void MensajePregunta(const QString& Texto, QString& Respuesta);

    // --- Text scrambler and module command lines (GENEINIC_Cifrado.cpp) ---
    // Scrambles with the key ClaveCifradoTextos: three decimal digits per
    // character, or with "HEX" in Opciones two or more hexadecimal ones.
    static QString EncriptarTextoKVO(const QString& Texto, const QString& Opciones = QString());
    // " U=<user> I=<INI> T=<language> P=<scrambled password>" for a module
    // program (a value with blanks goes in quotes).
    QString GetParametrosEntrada() const;

    // --- Look (GENEINIC_Aspecto.cpp) ---
    static int ScaleValue(int Value, const QString& Mode = QString());
    void ConfigurarAspecto(TComponent* Sender);
    void SetInternacionalizacion(TComponent* Componente, const QString& Idioma);

    // --- Loading files and choosing them (GENEINIC_RutinasArchivos.cpp); no instance needed ---
    // Loads an existing file into the list or picture: true when loaded. A
    // missing file or an empty name leaves the object as it was; a failed
    // read empties a list and leaves a picture as it was. Nothing is shown.
    static bool LoadFromFile(TStringList* Objeto, const QString& Archivo);
    static bool LoadFromFile(QPixmap* Objeto, const QString& Archivo);
    // A file-open dialog titled Titulo, starting at CarpetaRaiz: Opciones
    // "Carpetas" picks an existing folder, "Archivos" any file, otherwise an
    // existing file; "Ocultos" shows hidden items. True and the chosen path in
    // CarpetaRaiz when the user confirms.
    static bool DlgAbrirArchivo(const QString& Titulo, QString& CarpetaRaiz, const QString& Opciones);

private:
    // An MDI child was active when the progress window opened (it may have
    // been closed since).
    bool m_habiaHijoActivo = false;
};

inline TfGENEINIC* fGENEINIC = nullptr;
