#pragma once
// The application frame: a form created once and never shown, whose methods
// are the general services of every other form. Its services are kept in
// one source file per subject (GENEINIC_<subject>.cpp).
#include "platform/ui/TForm.h"
#include "platform/rtl/Exceptions.h"  // structure files
#include "platform/rtl/TStringList.h" // structure files
#include "platform/rtl/DateTime.h"    // week dates (GENEINIC_Identidad.cpp)

#include <QFlags> // search and replace flags
#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>
// look, themes and form configuration
#include "platform/ui/Graphics.h"
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <array>

class TStatusBar;
struct TStatusPanel; // standard drawing handlers (GENEINIC_Dibujo.cpp)
class TCanvas;
class TStringList; // file loading (GENEINIC_RutinasArchivos.cpp)
class QPixmap;
class TDataSet; // exception handling (GENEINIC_Excepciones.cpp)
class QPainter;     // look, themes and form configuration
class TImage;
class TMenuItem;
class TPageControl;
class TPopupMenu;
class TTabSheet;
class TColumn;
class TDBGrid;
class TKVOTable; // table creation and opening (GENEINIC_CreacionTablas.cpp, GENEINIC_AperturaTablas.cpp)
class TKVODatabase;   // connections (GENEINIC_Conexiones.cpp)
class TADOConnection;
class TEdgeBrowser; // the web browser window (GENEINIC_Navegador.cpp)
// form tables and standard handlers (GENEINIC_AbrirTablas.cpp, GENEINIC_Teclado.cpp)
#include "platform/ui/KeyEvents.h"
#include "platform/ui/TApplicationEvents.h" // hints
class TField;
class TKVODBGrid;
class QFont;
class QKeyEvent;
class QTimer; // timers (GENEINIC_Actividad.cpp)
class TXMLDocument; // XML reading (GENEINIC_XML.cpp)
class TTreeView;    // tree views (GENEINIC_Arbol.cpp)
class QTreeWidgetItem;         // tree routines and message hook (GENEINIC_ServiciosAyuda.cpp)
struct TMensajeAplicacion;
class TGroup;       // side menu (GENEINIC_MenuLateral.cpp)
class TGroupBar;
class TImageList;
class TMainMenu;
class TRichEdit;    // documents (GENEINIC_Documentos.cpp)
class TQuickRep; // report presentation (GENEINIC_Informes.cpp)
class TQRMemo;
// The company's printing parameters of listings (PARAGENE).
struct TParametrosListados {
    double MargenIzquierdoImpresora = 0; // 0: the report's own margin
    QString TipoCombinacionTramas = QStringLiteral("Standard"); // "Standard", "Basica", "Blanco y Negro"
    double FCompresionListados = 0;        // positions and widths; 0: no compression
    double FCompresionTLetraListados = 0;  // font sizes; 0: no compression
    QString TipoLetraListados = QStringLiteral("Por Defecto");
};
// The page header of the listing being printed, set by its report form
// (which clears MemoRestriccionesListado before the memo goes): the memo of
// restrictions, the labels' designed tops (Name=top lines), the band's
// designed height, and whether the first page header is still to print.
inline TQRMemo* MemoRestriccionesListado = nullptr;
inline QString PosicionesCabeceraListado;
inline int AlturaCabeceraListado = 0;
inline bool PrimeraCabeceraListado = true;

// --- Standard keyboard handlers: unit variables (GENEINIC_Teclado.cpp) ---
// Enter moves to the next control (user setting).
inline bool IntroComoTabulador = false;
// Set by Esc; a running listing stops at its next check.
inline bool CancelarListado = false;
// The key of the last key-down; the keypad's decimal key is
// TeclaDecimalNumerico, so it tells apart from the main keyboard's ".".
inline int UltimaTeclaPulsada = 0;
constexpr int TeclaDecimalNumerico = int(Qt::Key_Period) | int(Qt::KeypadModifier);
// The user's last activity; posting and deleting count as activity.
inline double UltimaActividad = 0;
// F7: voice dictation into the focused control starts or stops. The
// dictation unit installs itself here at start; without it F7 does nothing.
// A widget, not a component: plain memos are Qt's own QPlainTextEdit.
using TConmutarDictadoProc = void (*)(QWidget* Control);
inline TConmutarDictadoProc ConmutarDictado = nullptr;

// --- Activity watch and on-screen keypad: unit variables (GENEINIC_Actividad.cpp) ---
// The on-screen keypad switch; "NO" keeps the keypad closed.
inline QString TecladoNumericoActivado = QStringLiteral("NO");
// The keypad form while it exists (TfGENEKPAD, made by class name).
inline QPointer<TForm> fGENEKPAD;
// What the frame sets on the keypad form (the form class lives with the
// record tools and derives from this): the form that receives the keys,
// and "," after the comma key was pressed on a grid cell.
struct TDatosTecladoNumerico {
    virtual ~TDatosTecladoNumerico() = default;
    QPointer<TForm> ParentForm;
    QString Coma;
};

// --- Exception handling (GENEINIC_Excepciones.cpp) ---
// What the exception handler makes of an exception's text: the message
// shown, its class ("Advertencia", "Error" or "IGNORAR") and whether a
// table index calls for a rebuild.
struct TTraduccionExcepcion {
    QString Mensaje;
    QString Clase;
    bool Reconstruir = false;
};

// Message list mode: while on, information, warning and error messages are
// collected in ListaMensajes (each followed by CR LF) instead of shown.
inline bool ListaMensajesActivada = false;
inline QString ListaMensajes;

// The application font; none until the start-up settings give one.
inline std::optional<QFont> FuenteAplicacion;

// --- Look, themes and form configuration: unit variables (GENEINIC_Aspecto.cpp,
// GENEINIC_Temas.cpp, GENEINIC_ConfigurarForm.cpp) ---
// Background colours; the frame's creation gives them the style's values.
inline TColor ColorFondoFormulario = clGradientInactiveCaption;
inline TColor ColorFondoDialogo = TColor(0xFFEAEA);
inline TColor ColorFondoPrincipal = clBtnFace;
inline TColor ColorFondoInfo = clInfoBk; // read-only grids and edits
inline TColor ColorFondoFijo = clScrollBar; // fixed cells of read-only grids
// The company logo file of the report forms.
inline QString RutaLogotipoEmpresa = QStringLiteral("LOGO.BMP");
// Set by the data module once it is ready.
inline bool ModuloDatosCreado = false;
// The current user's setting, refreshed by every form configuration.
inline bool DesactivarPuntoPorComaDecimal = false;
// Display formats the data module sets: the amount format and the five
// numeric templates (template k at [k - 1]) with, for each, the words of the
// field names it applies to (sorted lists).
inline QString FormatoImporte;
inline std::array<QString, 5> PlantillasNumericas;
TStringList ListaOrdenadaSinDuplicados();
inline std::array<TStringList, 5> CamposPlantillasNumericas = {
    ListaOrdenadaSinDuplicados(), ListaOrdenadaSinDuplicados(), ListaOrdenadaSinDuplicados(),
    ListaOrdenadaSinDuplicados(), ListaOrdenadaSinDuplicados()};
// Controls hidden by configuration: lines "<form>.<component>" (sorted).
inline TStringList ListaControlesNoVisibles = ListaOrdenadaSinDuplicados();
// The AI entry the start-up installs; the main form's "Consultar a la IA" calls it.
using TConsultarIAProc = void (*)(const QString& ArchivoAdjunto, const QString& Origen, QString& Respuesta);
inline TConsultarIAProc ServicioConsultarIA = nullptr;
// The AI warm-up of the core documents' store, run on a worker thread at the
// main window's first activation; the program installs it at start. It gets
// copies of the key, the model and the bare core file names.
using TCalentarIAProc = void (*)(const QString& ApiKey, const QString& Modelo, const QStringList& ArchivosNucleo);
inline TCalentarIAProc CalentarAlmacenIA = nullptr;
// Starts that thread for the general parameters' AI settings (lines
// name=value): none without an installed warm-up, with NivelAccesoIA
// "Ninguno" or with an empty "ChatGPTAPIKey". True when one was started.
bool IniciarCalentamientoIA(const QString& ConfiguracionIA);
// The one place that loads the look: a style other than "Windows" and
// "Basic" is the palette Styles/<Nombre>.estilo beside the program with its
// optional sheet <Nombre>.qss; anything else is the system look. A style
// that cannot be read leaves the system look and answers false. The common
// colour routines read system colours from the active look.
bool CargarEstiloAplicacion(const QString& Nombre);
// Replaces every owned component's string property Propiedad by its
// translation (TModuloDatos::GetMsgIdioma in the current language).
void TraducirPropiedadComponentes(TComponent* Componente, const QString& Propiedad);
// Where the standard handlers of the form configuration go (keyboard,
// dataset, closing, drawing, menus); each phase installs them only where
// the form left the event unassigned (the form's resize handler and the
// status bars' drawing are always replaced).
enum class TFaseManejadores {
    Tablas,              // BeforePost, AfterPost, BeforeDelete of the tables
    Formulario,          // OnCloseQuery, OnMouseMove, OnKeyUp of the form
    DocumentacionElectronica, // Table1's AfterScroll and BeforeDelete
    DibujoListas,        // owner drawing of combo and list boxes with a language
    Redimension,         // the form's OnResize (always replaced)
    DobleClick,          // OnDblClick of plain edits
    TextoReales,         // OnGetText of float fields
    MenusEstilo,         // styled drawing of main menus and the window menu
    BarrasEstado,        // OnDrawPanel of status bars (always replaced)
};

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

// --- Structure files and table creation (GENEINIC_Estructura.cpp, GENEINIC_CreacionTablas.cpp) ---
// The foreign-key map of FORGKEYS.TXT and FORGKEYS.ESP (Name=Value lines,
// first match by name ignoring case), filled by CargarClavesForaneas.
inline TStringList ListaClavesForaneas;
inline TStringList ListaReferenciasForaneas;
// The script with one complementary (".VRT") file merged in: its new or
// substitutive blocks in front, then in front of all the merged blocks of
// the tables dated in its complementary section.
QString FusionarDefinicionesComplementarias(const QString& Script, const QString& TextoComplementario);
// A table of the general database, also when named without a schema as
// the structure files name them.
bool EsTablaGeneral(const QString& Tabla);
// A column name made safe for SQL: with "ñ" every "ñ" becomes "_",
// otherwise every "-" is removed.
QString NormalizarNombreCampo(const QString& Nombre);
// "DECIMAL(28,12)" for "Cambio" and names holding "Factor", else "DECIMAL(28,8)".
QString TipoDecimalSQL(const QString& NombreCampo);
// Why a structure line cannot give SQL (missing fields, unknown type, a
// name that is no identifier, a length that is no number); empty when it
// can. Only "C" and "I" lines are checked.
QString DefectoLineaEstructura(const QString& Linea);
// A structure line that cannot give SQL: the message names the line.
QUORIX_EXCEPTION_CLASS(EEstructuraTabla, Exception)
// The CREATE TABLE statement (empty without column lines) and the CREATE
// INDEX statements of a table from its "C" and "I" lines; SinEsquema drops
// "dbo.". Every line is checked first: EEstructuraTabla names the first
// malformed one, so nothing is built from part of a table.
struct TSentenciasCreacionTabla {
    QString CrearTabla;
    QStringList CrearIndices;
};
TSentenciasCreacionTabla SentenciasCreacionTabla(const QString& Tabla, const QStringList& LineasCampos,
                                                 const QStringList& LineasIndices, bool SinEsquema);

// --- Frame creation and shut-down: unit variables (GENEINIC_Creacion.cpp) ---
// Height of the forms' control panel (32 on "Windows XP").
inline int AlturaPanelControl = 35;
inline TColor ColorRojoClaro = TColor(0xD5D5FF);
// The map files of DirectorioTrabajo: help topics ("<form title>=<context>",
// "_" read as blanks), the program map and the help-video links.
inline TStringList ListaZAVUVOMAP;
inline TStringList ListaQuorixERPMAP;
inline TStringList ListaZAVUVOVDE;
// The maker's web address that an empty or "Por Defecto"
// URLAccesoMenuWebDistribuidor becomes.
inline QString URLWebFabricante = QStringLiteral("https://www.quorixerp.es/");
// The message shown when the user-fields table can be neither opened nor
// created; the program then ends.
inline const QString MensajeSinTablaCamposUsuario = QStringLiteral(
    "No ha sido posible abrir ni crear la tabla de campos de usuario (CAMPOUSR). "
    "Compruebe que el archivo de estructura DATABASE.TXT la define. La aplicación se cerrará.");

// --- Search and replace (GENEINIC_Texto.cpp) ---
// Every occurrence instead of the first; letters compared ignoring case.
enum TReplaceFlag { rfReplaceAll = 0x1, rfIgnoreCase = 0x2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)

class TfGENEINIC : public TForm {
    Q_OBJECT
public:
    explicit TfGENEINIC(TComponent* owner = nullptr);
    ~TfGENEINIC() override;

    // True once the main form has been activated.
    bool MainFormActivated = false;
    // The main form's OnActivate, every time (GENEINIC_Activacion.cpp): the
    // theme notice once per user and version; on the first one, its menu.
    void MainFormActivateStandard(TComponent* Sender);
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

    // --- Look: scaling, appearance and window sizes (GENEINIC_Aspecto.cpp) ---
    // In styled mode with DPIAplicacion other than DPIFormularios, Value ×
    // DPIAplicacion / DPIFormularios (rounded as MulDiv: halves away from
    // zero); with "AppliedDPI" in Mode and DPISistema other than 96, Value ×
    // 96 / DPISistema in any mode; otherwise Value.
    static int ScaleValue(int Value, const QString& Mode = QString());
    static int UnscaleValue(int Value);
    // Styled mode only, never a form holding "QuickReport": scales a form
    // from DPIFormularios to DPIAplicacion (DPI and UseFontScale are not read).
    void EscalaFormulario(TComponent* AForm, int DPI, bool UseFontScale);
    // Fonts, colours, grids, status bars and theme icons of the style.
    void ConfigurarAspecto(TComponent* Sender);
    // Standard sizes and places: "Design", "RightSide", "Fit", "FitHeight",
    // "AutoScaled", "NoSizeable" (case-sensitive, may be combined).
    void SetFormDimensionStd(TForm* Form, const QString& Opciones);
    // Pagina when its tab is visible, else the first page with a visible tab.
    static void SetActiveTab(TPageControl* PageControl, TTabSheet* Pagina);
    // The first column bound to exactly that field name; null when none.
    static TColumn* GetDBGridColumn(TDBGrid* DBGrid, const QString& NombreCampo);
    // Theme icons of the form's bitmap and speed buttons and of its main menu.
    void AsignarIconosTema(TComponent* Sender);
    void AsignarIconosMenu(TMenuItem* Item);

    // --- Translation of forms (GENEINIC_Traduccion.cpp) ---
    // Translates the visible texts of a form, report or data module; nothing
    // without a language (Idioma, else IdiomaAplicacion). Static: the splash
    // is translated before the frame exists.
    static void SetInternacionalizacion(TComponent* Componente, const QString& Idioma);

    // --- Themes, colours, standard bitmaps, backgrounds, logo (GENEINIC_Temas.cpp) ---
    // The active theme (loaded in styled mode by CargarConfiguracionTema).
    QPixmap ThemeIcons;
    TStringList ThemeIconsList;     // button name=x,y in ThemeIcons
    TStringList ThemeColorSet;      // colour constant name=colour text
    TStringList ThemeMenuIconsList; // menu caption prefix=icon name
    QString ThemeFeatures;
    QString ThemeHintText;
    // The standard indicator and button pictures.
    QPixmap BMPSeleccionado, BMPDocElectronicaON, BMPDocElectronicaOFF, BMPSemaforo, BMPSemaforoVNEVERDE,
        BMPSemaforoVNEROJO, BMPSemaforoVNEAMBAR, BMPLedVerdeON, BMPLedAmbarON, BMPLedRojoON,
        BMPContextMenuPanelControl, BMPInformacion;
    // The pictures of the program's resources (frame's creation, before the theme).
    void CargarBitmapsEstandar();
    // In styled mode reads Styles/ThemesConfig.ini and the icon strip beside
    // the program (a missing file raises its error); otherwise nothing.
    void CargarConfiguracionTema();
    // The button's 16 × 16 themed icon into BitMap; untouched when the
    // button has no icon in the theme. Opciones is not read.
    void AsignarIcono(const QString& NombreBoton, QPixmap& BitMap, const QString& Opciones = QString()) const;
    TColor GetStyleSystemColor(TColor Color) const;
    // Background colour for a control (its own Color outside styled mode).
    TColor GetStyleColor(TComponent* Control) const;
    TColor GetStyleFontColor(const QString& StyleFont, TColor DefaultColor) const;
    // A colour readable on the active style.
    TColor GetBetterColor(TColor Color) const;
    // Each channel × (1 − Grado / 100), rounded half to even, within 0..255.
    static TColor OscurecerColor(TColor Color, int Grado);
    // "ReadOnly" in Opciones: the information colours; otherwise the window's.
    void SetDBGridStyleColor(TComponent* DBGrid, const QString& Opciones) const;
    // Draws a 16-pixel icon centred in a 20-pixel cell from DestRect's left
    // (or from OffSet when it is not -1), on the cell's colour.
    static void DrawBitmapInCanvas(QPainter* Canvas, const QPixmap& Bitmap, QRect DestRect, int OffSet);
    // The style names of the Styles folder beside the program, one per line.
    static QString GetListaEstilos();
    // Background picture ("Image1") and theme information image ("ImagenKVO").
    void AsignarBackgroundTema(TForm* AForm);
    // Opens the theme's page ("URL=" of ThemeHintText).
    void OnImagenKVOClick(TComponent* Sender);
    // The company logo in an image control (shown only with VisualizarLogoEmpresaEnMenu).
    void AsignarLogoEmpresa(TImage* Imagen, const QString& Path) const;
    // The logo as a report image of that size shows it before stretching:
    // the picture on white (red transparent), in the control's proportions.
    static QPixmap LogoEmpresaInforme(const QString& Path, QSize Control);

    // --- Form configuration (GENEINIC_ConfigurarForm.cpp) ---
    // Turns a form as designed into the suite's standard form; reports and
    // other components as far as each step applies; a data module is left
    // alone. The only option is "ExcluirTLabelAutosize".
    void ConfigurarForm(TComponent* Sender, const QString& Opciones = QString());
    void ConfigurarFormFinal(TComponent* Sender);
    void ReasignaPlantillaComponentes(TComponent* Sender);
    void ReasignaPlantillaComponente(TComponent* Componente);
    // The display format for a field name: "Precio" template 2, "Importe"
    // template 3, the templates' field words, "Total" template 3, else FormatoImporte.
    static QString ReasignaPlantilla(const QString& NombreCampo);
    void ReasignaHint(TComponent* Componente);
    // The main form's caption shows the hint of the control under the mouse.
    void ApplicationOnHint(TComponent* Sender);
    void ReasignaVisible(TComponent* Componente);
    void ReasignaSoloLectura(TComponent* Componente);
    // Handlers the configuration creates.
    void MostrarMenuContextual(TComponent* Sender);
    void CamposUsuarioClick(TComponent* Sender);
    void FiltrarPorContieneClick(TComponent* Sender);
    static int IndiceItemPorCaption(TPopupMenu* Popup, const QString& Texto);
    void MinimizarOtrasVentanas();
    void FormActivateLateral(TComponent* Sender);
    // The standard handlers of one phase of the configuration.
    void InstalarManejadoresEstandar(TComponent* Sender, TFaseManejadores Fase);
    // Forms the side-menu mode has placed once.
    TStringList ListaFormulariosPosicionados;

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

    // --- Text, system and display utilities (GENEINIC_Utilidades.cpp) ---
    // The hardware address of the first network interface other than the
    // loopback that has one: six upper-case hexadecimal pairs joined by "-";
    // empty when none. "SinSeparadores" in Opciones drops the "-" and gives
    // "000000000000" instead of an empty text.
    static QString GetMACAddress(const QString& Opciones);

    // --- Text utilities (GENEINIC_Texto.cpp); no instance needed ---
    // aSourceString with aFindString replaced, left to right and without
    // overlaps, by aReplaceString: the first occurrence, or every one with
    // rfReplaceAll. A Horspool search over 16-bit code units, for long texts.
    // rfIgnoreCase searches case-folded copies and copies the original text.
    // An empty find text leaves the source as it is. Opciones is not used.
    static QString StringReplaceBoyerMoore(const QString& aSourceString, const QString& aFindString,
                                           const QString& aReplaceString, TReplaceFlags Flags,
                                           const QString& Opciones = QString());
    // Texto wrapped in the HTML tags of the ","-separated Atributos
    // ("Negrita", "Color=Rojo", "Color=Azul", ...), each item outside the
    // ones before it; unknown items are ignored.
    static QString FmtTextoHTML(const QString& Atributos, const QString& Texto);
    // The "$Error$" and "$Warning$" lines of ListaErrores (CR LF separated,
    // repeats dropped ignoring case) as an HTML report in the detail viewer;
    // nothing is shown when there is neither.
    static void VerDetalleListaErrores(const QString& ListaErrores, const QString& Titulo);
    // The file's bytes in Base64, lines of 76 characters separated by CR LF.
    // A missing file raises "No se encuentra el archivo: ..." (EFOpenError).
    static QString ImagenAStringBase64(const QString& NombreArchivo);
    // The names of the "[...]" sections of an INI-like text, each ended by CR LF.
    static QString GetSeccionesTexto(const QString& Texto);
    // The parameter name shortened to the initials of all its words but the
    // last: "FechaDeEntrega" is "FDEntrega".
    static QString GetAcronimoParametroCfg(const QString& Parametro);

    // --- System utilities (GENEINIC_Sistema.cpp) ---
    // The first MDI child of the main form named exactly NombreForm; null when none.
    static TForm* GetFormByName(const QString& NombreForm);
    // The help topic of ListaZAVUVOMAP whose number is Id; empty when none.
    static QString GetEntradaZAVUVOMAP(int Id);
    // Starts the program line as EjecutarPrograma does (Modo: show mode, "SinMensaje").
    static void ExecuteWindowsProgram(const QString& Programa, const QString& Modo);
    // No mapped network drives here: the path comes back unchanged.
    static QString GetUNCName(const QString& LocalPath);
    // Starts the remote-support client beside this program, or, when it is
    // not there, opens its download address in the browser. Both are
    // settings of section "Configuración" of the INI file.
    Q_INVOKABLE void AccesoSoporteRemotoClick(TComponent* Sender);

    // --- Exception handling (GENEINIC_Excepciones.cpp) ---
    // The application's exception handler: shows the exception translated
    // by its class, records an incident for errors (every exception with
    // NivelCapturaIncidencias "Maximo") and ends the program after an error.
    void GestionExcepciones(QObject* Sender, const Exception& E);
    // The translation table of engine and class-library texts.
    static TTraduccionExcepcion TraducirExcepcion(const QString& Texto);
    // The shut-down step before the program ends after an error: every open
    // table of the application is closed (edits not posted are dropped) and
    // every connection with a pending transaction rolls it back. Rows
    // posted outside a transaction stay. Never raises.
    void CerrarTablasYTransacciones();
    // The hook for tables whose indexes call for a rebuild; it does nothing.
    void RegistrarTablaPendienteDeReconstruir(TDataSet* Tabla, const Exception& E, QObject* Sender);

    // --- Structure files (GENEINIC_Estructura.cpp); no instance needed ---
    // Files are read again at every call. The merged structure text: the
    // special file, the base file (a warning when it cannot be read) and the
    // ","-separated complementary files merged in turn.
    static QString GetArchivoCfg(const QString& NombreArchivoCfg, const QString& NombreArchivoCfgEspecial,
                                 const QString& NombresArchivosCfgComplementarios);
    // GetArchivoCfg of DATABASE.TXT, DATABASE.ESP and DATABASE.VRT in PathBaseDatosGeneral.
    static QString GetArchivoCfgDefecto();
    // The tables with a dated line, sorted, one per line; "IncluirFecha"
    // adds "|" and the first date of each.
    static QString GetTablasArchivoCfg(const QString& strArchivoCfg, const QString& Opciones);
    // The tables of the default files; "ExcluirTablasBDGeneral" or
    // "IncluirSoloTablasBDGeneral" (whole text) filter the general ones.
    static QString GetTablasFromArchivoCfg(const QString& Opciones);
    // The lines of the table's first block: a comma list of "Campos",
    // "CamposUsuario" (from CAMPOUSR), "Indices", "SQL"; empty means all.
    static QString GetScriptCfgTabla(const QString& NombreTabla, const QString& strArchivoCfg, const QString& Opciones);
    // Column names of the table's "C" lines; "IncluirTipo" adds "/" and the type.
    static QString GetCamposTablaFromScript(const QString& NombreTabla, const QString& Script, const QString& Opciones);
    static QString GetCamposTablaFromArchivoCfg(const QString& NombreTabla, const QString& Opciones);
    // The first line of the table holding "/" + NombreCampo + "/"; with
    // "TipoCampo" its type name. Empty when none.
    static QString GetScriptCampo(const QString& NombreTabla, const QString& NombreCampo, const QString& Opciones);
    // The type name of a CAMPOUSR field type ("Alfanumerico" -> "ftString"...); empty for any other.
    static QString TipoCampoUsuario(const QString& TipoCampo);
    // Fills ListaClavesForaneas and ListaReferenciasForaneas from the
    // FORGKEYS files of DirectorioTrabajo; the frame's creation calls it once.
    static void CargarClavesForaneas();

    // --- Table creation and table scripts (GENEINIC_CreacionTablas.cpp) ---
    // The SQL column definition of one "C" line; empty for other lines, for
    // types without an SQL column and for names or lengths that are unsafe.
    static QString GetSQLColumnDefinition(const QString& ScriptDATABASETXT);
    // CREATE TABLE ("Tabla") and CREATE INDEX ("Indices"; "Tablas" puts "; "
    // before each) of the lines of one table; empty options mean both. A
    // malformed line gives a warning naming it and an empty script.
    static QString GetScriptTabla(const TStringList& EstructuraTabla, const QString& Opciones);
    // The same for a copy of the table named "TEMP_" + table.
    static QString GetScriptTablaTemporal(const QString& EstructuraTabla, const QString& Opciones);
    // The structure lines of an existing table read back from the catalogs
    // (NombreBaseDatos empty: the general or the company database).
    static QString GetScriptCfgTablaFromDB(const QString& NombreTabla, const QString& NombreBaseDatos);
    // Creates the table of the component from its structure lines (empty
    // ArchivoDATABASETXT: the default files; "base;especial" file names; or
    // a "Tabla Temporal" text) with the installation's user fields: true
    // when the CREATE TABLE ran. False for a table that exists or has no
    // columns. A statement that fails, or a structure line that cannot give
    // SQL, is told and aborts (EAbort) with nothing of the table left.
    bool CreacionTablaOK(TKVOTable* Tabla);
    bool CreacionTablaOK(TKVOTable* Tabla, const QString& ArchivoDATABASETXT, int CodEmpresa);
    // CreacionTablaOK of a table by name in a database ("?" + name,
    // "DatabaseGeneral", "DatabaseAlt", "Database" or empty, any other name).
    bool CreacionTablaSQLOk(const QString& NombreTabla, const QString& NombreDataBase, const QString& ArchivoCfg);

    // --- Table opening (GENEINIC_AperturaTablas.cpp) ---
    // Points the table at its database and opens it; a missing table is
    // created first. False, after an incident (and for other failures an
    // error message), when it cannot be opened.
    bool AperturaTablaOK(TKVOTable* Tabla);

    // --- Opening and refreshing a form's tables (GENEINIC_AbrirTablas.cpp) ---
    // Configures the form and opens every table it owns in the general or
    // the company database; a missing table is created first.
    void AbrirTablasForm(TComponent* Sender);
    // Re-reads the open datasets keeping each on its record; Modo
    // "Apertura/Cierre" reopens, anything else is the light refresh.
    void RefrescarTablasForm(TComponent* Sender, const QString& Modo);
    void RefrescarTablasAplicacion();
    // Opens the form that maintains the record the field references
    // (ListaReferenciasForaneas) on that record; true when it is there.
    bool IrARegistroRelacionado(TField* Field, TForm* Formulario);

    // --- Standard keyboard handlers (GENEINIC_Teclado.cpp) ---
    // The recent keystrokes of all forms: plain-key words between "|".
    QString BufferFormKeyDown;
    // Key is a key code (letters and digits as their characters); it may be changed.
    void FormKeyDownStandard(TComponent* Sender, int& Key, TShiftState Shift, const QString& Parametros = QString(),
                             const QString& Opciones = QString());
    // The shared font dialog, preset with Inicial, for a grid: on OK the
    // grid and its titles take the chosen font, the titles in readable navy.
    // False when the dialog is missing or cancelled.
    static bool ElegirFuenteRejilla(TDBGrid* Rejilla, const QFont& Inicial);
    // A form's key through the standard key-down and key-press handlers;
    // true when they used it up (the form passes it on otherwise).
    static bool TeclaEstandarForm(TComponent* Sender, QKeyEvent* Event);
    void FormKeyPressStandard(TComponent* Sender, QChar& Key, const QString& Parametros = QString(),
                              const QString& Opciones = QString());
    // Clicks the enabled, visible item with that shortcut (Item or below it, depth first).
    static bool EjecutarShortCutMenu(TMenuItem* Item, int Atajo);

    // --- Standard dataset, close and filter handlers (GENEINIC_ManejadoresDatos.cpp) ---
    // Null strings, numbers and date-times become empty values before a post.
    void DataSetBeforePostStandard(TDataSet* DataSet);
    // The follow-up questions after a post (user fields, document responsibility).
    void DataSetAfterPostStandard(TDataSet* DataSet);
    // Refuses (silent abort) the delete of a printed document under the
    // print control, and deletes the record's associated rows.
    void DataSetBeforeDeleteStandard(TDataSet* DataSet);
    // While the electronic-documentation form is open, the owner of the
    // table shows the documents of the record the table moved to.
    static void TablaAfterScroll(TDataSet* DataSet);
    // The print control that applies to a table ("Ninguno" when none).
    QString GetControlImpresionEfectivo(const QString& NombreTabla);
    // Pending edits of the form: cancelled on "SI", otherwise saved.
    void FormCloseQueryStandard(TComponent* Sender, bool& CanClose);
    // Narrows the grid's records by the value of a field; true when filtered.
    bool FiltrarRegistrosporValorClick(TComponent* Sender, TKVODBGrid* DBGrid, const QString& Opciones);

    // --- Standard display handlers (GENEINIC_Dibujo.cpp) ---
    // A float shown with its DisplayFormat, else FormatoImporte; not a number shows as 0.
    static void OnGetTextFloat(TField* Sender, QString& Text, bool DisplayText);
    // Long hints stay longer: 60 milliseconds per character.
    static void HintAppEventShowHint(QString& HintStr, bool& CanShow, THintInfo& HintInfo);
    // The application's hint events, made by the frame's creation.
    TApplicationEvents* HintAppEvent = nullptr;
    // Suspends (Lock) or resumes the drawing of a control and redraws it
    // whole; nothing for a control whose window does not exist yet.
    static void LockControl(QWidget* C, bool Lock);
    // Opens the menu just below the control, aligned with its left edge.
    static void ShowPopUpMenu(TPopupMenu* PopUpMenu, QWidget* Control, const QString& Opciones);
    // A memo cell tells whether the memo holds text: " ->" in red, " ..." when empty.
    void DBGridDrawColumnCellStandard(TDBGrid* Sender, TCanvas& Canvas, const QRect& Rect, int DataCol,
                                      TColumn* Column, int State);
    // Combo and list box items written in the application's language.
    static void OnDrawItemStandard(QWidget* Control, TCanvas& Canvas, int Index, const QRect& Rect, int State);
    // Status-bar panels on the background of their form; nothing in styled mode.
    static void OnStatusBarDrawPanel(TStatusBar* StatusBar, TCanvas& Canvas, TStatusPanel& Panel, const QRect& Rect);
    // The form's published "FormResize" gets its active control.
    static void OnFormResize(TComponent* Sender);

    // --- Connections, company switching, transactions (GENEINIC_Conexiones.cpp) ---
    // The frame's connections by name ("Database", "DatabaseGeneral",
    // "DatabaseAlt"; "ADOConnection", "ADOConnectionAlt"), created on first
    // use with their standard settings; null for any other name.
    TKVODatabase* ConexionKVO(const QString& Nombre);
    TADOConnection* ConexionADO(const QString& Nombre);
    void CrearConexiones();
    // Opens the model and general databases at start-up (asking for the SQL
    // password when the stored one is refused; creating a missing database).
    void IniciarConexiones();
    // Database on company CodEmpresa (0: the general database) and
    // ADOConnection on its database (0: the model database).
    void ActivarBaseDatosEmpresa(int CodEmpresa);
    // The user chooses a company in the record search over EMPRESA and the
    // company connections move to it; a cancelled search leaves
    // CodigoEmpresaActual 0 and the connections where they were.
    void CambioEmpresa();
    // DatabaseAlt and ADOConnectionAlt on a second company (-1: the database
    // NombreBaseDatos); nothing when already there.
    void ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString& NombreBaseDatos);
    // A KVO table or query onto a private connection to a company's database.
    void AsignarDatabaseNameAlternativo(TDataSet* Tabla, int CodEmpresa);
    QString DatabaseNameTabla(const QString& NombreTabla);
    static QString DatabaseNameEmpresa(int CodEmpresa);
    static QString GetFullAPPLICATIONNAME(const QString& Prefijo);
    // The application name that tags the company sessions: name, "|", user.
    static QString NombreAplicacionSesion();
    // An OLE DB connection string for a frame connection's name, "?" +
    // catalog or a catalog, on NombreServidor (empty: NombreServidorSQL).
    QString GetADOConnectionString(const QString& NombreDatabase, const QString& NombreServidor);
    // Transactions on a connection (null: Database) and its plain twin.
    bool IniciarTransaccion(TKVODatabase* TransDatabase);
    bool IntentarIniciarTransaccionOK(TKVODatabase* TransDatabase);
    bool IntentarFinalizarTransaccionOK(TKVODatabase* TransDatabase);
    bool FinalizarTransaccion(TKVODatabase* TransDatabase);
    bool FinalizarTransaccionSinCambios(TKVODatabase* TransDatabase);
    bool FinalizarTransaccionSinCambiosSinConfirmar(TKVODatabase* TransDatabase);

    // --- Frame creation and shut-down (GENEINIC_Creacion.cpp) ---
    // The table of user-defined fields (CAMPOUSR of the general database).
    TKVOTable* CamposUsuario = nullptr;
    // Set once FormCreate has run to its end.
    bool FrameCreado = false;
    // Run by the program once the frame is constructed: colours and fonts,
    // temporary files, the two connections (creating missing databases),
    // the exception handler, the map files, CAMPOUSR and the foreign keys.
    // A failure that stops the start-up is told and asks the program to end.
    void FormCreate(TComponent* Sender = nullptr);
    // The main form is closing: a pending transaction is closed and, in
    // administrator mode, the hidden-controls list may go to users.
    void FormCloseMenu(TComponent* Form, TComponent* Sender);
    // True when no transaction was left open; otherwise warns, commits it
    // (or rolls it back after a failed statement) and answers false.
    bool CheckHayTransaccionActivaNOK();
    // The server's "SELECT @@VERSION", runs of blanks made single.
    QString GetVersionSQLServer();

    // --- Database creation, backup and restore (GENEINIC_BaseDatos.cpp) ---
    // Creates the database on a connection of its own to master; false after
    // an error message. Names must be plain identifiers.
    bool CreacionBaseDatosOK(const QString& NombreBD);
    bool CreacionBDEmpresaOK(int CodEmpresa);
    // "<folder>/dbb_<database>_<yyyymmddhhnnss>.bak".
    static QString NombreArchivoBackup(const QString& Carpeta, const QString& NombreBaseDatos);
    // Full backup into a folder (empty: asked; false when cancelled), and
    // its restore; server errors reach the caller.
    bool DoBackupBaseDatos(const QString& NombreBaseDatos, const QString& Carpeta);
    bool DoRestoreBaseDatos(const QString& NombreBaseDatos, const QString& NombreArchivoBackup);

    // --- Activity watch, keypad and internal messaging (GENEINIC_Actividad.cpp) ---
    // Every 15 seconds: ends the program after TiempoForzarTerminacionAplicacion
    // minutes without activity (0 or not a number: at the first tick).
    QTimer* TimerAplicacion = CrearTemporizador(QStringLiteral("TimerAplicacion"), 15000, &TfGENEINIC::TimerAplicacionTimer);
    // One shot, 100 ms after ActivarKeyPad.
    QTimer* TimerKeyPad = CrearTemporizador(QStringLiteral("TimerKeyPad"), 100, &TfGENEINIC::TimerKeyPadTimer);
    void TimerAplicacionTimer(TComponent* Sender);
    void TimerKeyPadTimer(TComponent* Sender);
    // UltimaActividad := now and, when TiempoForzarTerminacionAplicacion is
    // set, the inactivity timer runs (the frame's creation).
    void IniciarControlInactividad();
    // Both only record the activity (UltimaActividad := now).
    static void OnMouseMoveStandard(TComponent* Sender, TShiftState Shift, int X, int Y);
    static void OnKeyUpStandard(TComponent* Sender, int& Key, TShiftState Shift);
    // The two activity handlers on a form that has none of its own.
    static void InstalarManejadoresActividad(TForm* Form);
    // Remembers the form and the options ("Posicion=Derecha", "Arriba",
    // "Abajo"; otherwise centred on the screen) and opens the keypad 100 ms
    // later, unless TecladoNumericoActivado is "NO".
    void ActivarKeyPad(TForm* ParentForm, const QString& Opciones);
    // Frees the keypad when it is visible.
    void DesactivarKeyPad();
    QPointer<TForm> KeyPadParentForm;
    QString KeyPadOpciones;
    // Ctrl+M: with MensajeriaInternaActivada, starts the internal-messaging
    // program (INI "EjecutableMensajeriaInterna" of [Configuración], beside
    // the program) with the user code, the scrambled password (or
    // "Indefinida") and Parametros; a failed start is not reported.
    Q_INVOKABLE void AccesoMensajeriaInterna(const QString& Parametros);

    // --- List, option, range and text dialogs (GENEINIC_Dialogos.cpp) ---
    // The option form over the lines of Datos ("*" marks a preselected
    // line); Parametros: "Titulo", "Formato", "Modo" ("Multiple"),
    // "Opciones" ("MenuOFF", "Ordenada", "AccionCancelarON"), "Descripcion",
    // "Font" ("Normal"). The chosen lines joined by CR LF; when cancelled,
    // "Cancelar" with "AccionCancelarON", else empty.
    QString SeleccionOpciones(const QString& Parametros, const QString& Datos);
    // The text form over Texto ("Titulo", "Formato"); the edited text on OK
    // (lines joined by CR LF), else Texto.
    QString EditarTexto(const QString& Parametros, const QString& Texto);
    // The list form over the "|"-separated rows of Datos ("Titulo",
    // "Formato", "Modo", "NumeroCampos", "DefinicionCampos",
    // "CamposTotalizadores", "Opciones"): the rows kept or picked, one per
    // line ("·" for a line break inside a value).
    QString MantenimientoLista(const QString& Parametros, const QString& Datos);
    // The list form as a From/To grid, one row per field of
    // "DefinicionCampos"; Datos: "desde|hasta|inferior|superior" lines. The
    // lines back on OK; "Cancelar" and Datos when cancelled.
    QString SeleccionDesdeHasta(const QString& Parametros, const QString& Datos);
    // The list exchanger (TfGENEXLIS) over two lists of one item per line
    // ("Titulo", "TituloListaA", "TituloListaB", "Formato" = width,height):
    // on OK both receive the items as the user left them, otherwise they
    // stay as they were.
    void IntercambiarListas(const QString& Parametros, QString& ListaA, QString& ListaB);
    // The option search (TfGENEBOPC) over one option per line ("Titulo",
    // "Formato" = width,height): the option accepted, or empty.
    QString BuscarYSeleccionarOpcion(const QString& Parametros, const QString& Lista);

    // --- Search table of an edit (GENEINIC_DobleClick.cpp) ---
    // The search over the table associated with the edit (asked for the
    // first time); the chosen key, or the text for "TEXTO", fills the edit.
    void OnDblClick(TComponent* Sender);

    // --- Document responsibility (GENEINIC_Responsabilidad.cpp) ---
    // With "ResponsabilidadDocumentalActivada" and a CONFRESP row for the
    // table: the responsibility form (TfGENERESP, by class name) on the
    // table's current record, shown only when it has something to ask.
    Q_INVOKABLE void VisualizarResponsabilidadDocumental(TComponent* Tabla);

    // --- Record viewers and calculator (GENEINIC_Visores.cpp) ---
    // The calculator (fGENECALC) on ValorPorDefecto: the number it holds
    // when it closes; ValorPorDefecto when it shows an error or is missing.
    double Calculadora(double ValorPorDefecto);
    // Every field of the dataset's current record in the field viewer (read only).
    Q_INVOKABLE void VisualizarCamposRegistro(TComponent* Tabla);
    // The record's user-defined fields (CAMPOUSR) in the viewer, saved on "Grabar".
    Q_INVOKABLE void VisualizarCamposUsuarioRegistro(TComponent* Tabla);
    // The record's access history (REGACCES) while the access log is on.
    Q_INVOKABLE void VisualizarHistorialRegistroAccesos(TComponent* Tabla);
    // One record's values in the viewer: Parametros "Titulo", "Opciones",
    // "DefinicionCampos" (name,type,size,attribute,table,values,options;...),
    // Datos one value per line. Name=value lines, empty when cancelled.
    Q_INVOKABLE QString MantenimientoRegistro(const QString& Parametros, const QString& Datos);
    // With access to "Documentación Electrónica": the documents form
    // (fGENEDOCE) on the record of NombreTabla whose key values, joined by
    // "|", are ClaveTabla.
    Q_INVOKABLE void TratamientoDocumentacionElectronica(const QString& NombreTabla, const QString& ClaveTabla);
    // Unless NivelCapturaIncidencias is "Ninguno", the data module records it.
    void GeneracionIncidenciaAplicacion(const QString& Descripcion, const QString& Condiciones, QObject* Sender);

    // --- Side menu, favourites, window menu and menu drawing (GENEINIC_MenuLateral.cpp) ---
    // The side panel of the "Lateral" mode on Form, once: its toolbar and
    // its two group bars, empty and hidden (the favourites bar only when the
    // main form has MainMenu1).
    void CreacionMenuLateral(TForm* Form);
    // "Lateral" mode only: both bars refilled from MainMenu (null: the main
    // form's MainMenu1) and the favourites shown when there are any.
    void RebuildMainMenu(TMainMenu* MainMenu = nullptr);
    // A menu option chosen by its path in the option search, and run.
    Q_INVOKABLE void pbBuscarOpcionMenu(TComponent* Sender);
    // The favourites of this program and company in the list exchanger.
    void ConfigurarFavoritos();
    // One bar from the menu (null bar: found by name on the main form).
    void ConstruirGruposMenu(TMainMenu* MainMenu, TGroupBar* GroupBar);
    void ConstruirFavoritos(TMainMenu* MainMenu, TGroupBar* GroupBar);
    // The favourites bar when it has entries, else the menu bar.
    void MostrarBarraMenuLateral();
    void ConmutarMenuFavoritos();
    // Opens (or closes) every group of the bar shown.
    void ExpandirGruposMenuLateral(bool Expandir);
    void OnClickOpcionMenuLateral(TComponent* Sender);
    // The paths of the options a user may choose, in menu order.
    QStringList ListarOpcionesMenu();
    // The first visible item, depth first, whose path is Ruta ignoring case and accents.
    TMenuItem* BuscarOpcionMenuPorRuta(const QString& Ruta);
    // A menu item's caption path without "&".
    static QString RutaOpcionMenu(TMenuItem* Item);
    // The favourites' section: the program's file name without extension, "_", company.
    static QString SeccionFavoritos();
    static QStringList LeerFavoritos();
    // The window menu rebuilt from the main form's MDI children; one of them shown.
    void OnClickWindowMenu(TComponent* Sender);
    void OnClickWindowMenuSubItem(TComponent* Sender);
    // Styled measuring of a subtree, and the "--" lines drawn.
    void AsignarDrawItem(TMenuItem* MenuItem);
    void OnMeasureMenuItem(TComponent* Sender, int& Width, int& Height);
    void OnDrawMenuItem(TComponent* Sender, TCanvas& ACanvas, const QRect& ARect, bool Selected);
    // Closes a parameter form, or restarts the program when the user wants it.
    void ParametrosFormClose(TForm* AForm);
    // The pictures of the side menu's entries.
    TImageList* ImagenesMenuLateral = nullptr;

    // --- The user's menu entries and personal configuration (GENEINIC_MenuUsuario.cpp) ---
    // The current user's saved queries under "Adicional1" and custom reports
    // under "Informes1" (entries with Tag 100, replaced on every call);
    // CodUsuario is not read. Long menus get column breaks.
    void PersonalizarMenuUsuario(const QString& CodUsuario, const QString& Aplicacion, TMainMenu* MenuPrincipal);
    // A column break at every Filas-th item of a top-level menu longer than Filas.
    static void AsignarSaltosColumna(TMainMenu* Menu, int Filas);
    // A query or report entry: its open window closed, then run afresh.
    void ItemMenuUsuarioOnClick(TComponent* Sender);
    // The custom report designer, for configurators with access to it.
    void ItemConfiguracionInformesPersonalizadosOnClick(TComponent* Sender);
    Q_INVOKABLE void ConfiguracionPersonalManager();

    // --- Spanish identity numbers and ISO 8601 week dates (GENEINIC_Identidad.cpp); no instance needed ---
    // Eight digits and their control letter (a small letter counts as its capital).
    static bool EsDNIValido(const QString& DNI);
    // A letter, seven digits and a control character (characters after the
    // ninth are not looked at): entities by their letter's rule (a letter
    // also for non-residents, province "00"), K, L and M
    // by the DNI letter, X, Y and Z (NIE) by the DNI letter of 0, 1 or 2 and the digits.
    static bool EsCIFValido(const QString& CIF);
    // At least seven digits followed by their control letter, in capitals.
    static bool EsNIFValido(const QString& NIF);
    // The digits of NIF (any other character dropped) and their control
    // letter; empty without digits. Any number of digits.
    static QString CalcularNIF(const QString& NIF);
    // Monday 1 ... Sunday 7.
    static int DiaSemana(TDateTime Fecha);
    // The ISO 8601 week number, 1 to 53.
    static int Semana(TDateTime Fecha);
    // Weekday DiaDeSemana of ISO week Semana of ISO year Ejercicio (no time);
    // out-of-range weeks and weekdays count on from week 1 (week 0 is the
    // previous year's last).
    static TDateTime FechaSemana(int Ejercicio, int Semana, int DiaDeSemana);
    // The ISO week of the date and the year it belongs to.
    static void EjercicioYSemana(TDateTime Fecha, int& ElEjercicio, int& Semana);
    // 52 or 53.
    static int UltimaSemanaEjercicio(int ElEjercicio);

    // --- HTML as plain text, for the detail viewer (GENEINIC_Html.cpp) ---
    // Line breaks for <br> and <hr>, block tags, scripts, styles and other
    // tags dropped, entities decoded, blanks and blank lines collapsed.
    static QString HtmlToText(const QString& Html);

    // --- The web browser window (GENEINIC_Navegador.cpp) ---
    // Shows URL in the browser window, modally, and frees the window when it
    // closes; its address box and buttons only with "Interactivo" in Opciones.
    void ShowWebBrowser(const QString& URL, const QString& Opciones);
    // After the print dialog, prints the browser's page on the printer; a
    // message when the browser has not shown anything yet.
    void ImprimirWebBrowser(TEdgeBrowser* WebBrowser, const QString& Opciones);

    // --- The maker's web service (GENEINIC_ServicioWeb.cpp) ---
    // The answer to a request path and query; this system has no such
    // service, so the answer is always empty.
    QString ObtenerRespuestaWebKVO(const QString& Peticion);

    // --- Installation, help and browser services (GENEINIC_ServiciosAyuda.cpp) ---
    // Library registrations of the other platform: nothing here to register,
    // so each raises Exception "no disponible en esta plataforma".
    void RegistrarLibreriaCAPICOM();
    void RegistrarLibreriaQuorixERPnet();
    // The version's news: "Lo Nuevo de Quorix " + ERP or Trevlo + " " +
    // EtiquetaVersion + ".pdf" of the program's folder, opened with the
    // desktop's default program; a warning when that fails.
    void VerLoNuevoDe(const QString& Parametros);
    // The PDF VerLoNuevoDe opens.
    static QString ArchivoLoNuevoDe();
    // The help video of a speed button: the hint's text in parentheses,
    // blanks as "_", looked up in ListaZAVUVOVDE; only web addresses open.
    void MostrarVideoAyuda(TComponent* Sender);
    // The dashboard entries of the main form's "Aplicacion" menu and, by the
    // user's start state, the dashboard form.
    void AbrirMiDashboard(TComponent* MainMenu);
    // Texto as a page in WebBrowser (through a file in the temporary folder).
    void MostrarTextoEnWebBrowser(const QString& Texto, TEdgeBrowser* WebBrowser);
    void NavegarAPaginaEnBlanco(TEdgeBrowser* WebBrowser);
    // The texts from the root down to Nodo, joined by a backslash.
    static QString DesarrolloCompletoNodo(const QTreeWidgetItem* Nodo);
    // The first node in index order whose text is Texto (case-sensitive); null when none.
    static QTreeWidgetItem* GetNodoTreeView(const TTreeView* TreeView, const QString& Texto);
    // A message hook the program does not install: F1 in "Lateral" mode,
    // Alt+F11, and the access record of the active window.
    void ApplicationOnMessage(const TMensajeAplicacion& Msg, bool& Handled);

    // --- XML reading (GENEINIC_XML.cpp) ---
    // The records below the dotted tag path, one per line ending in CR LF;
    // the three separators, absent from the document, are handed back.
    // Unreadable or malformed XML raises (EFOpenError, EDOMParseError).
    QString GetAtributosEtiquetaXML(const QString& NombreArchivoXML, const QString& TextoXML,
                                    const QString& FullQualyfiedTagName, QString& SeparadorAtributo,
                                    QString& SeparadorCampo, QString& SeparadorCRLF);
    // One value of those records by field, record number or attribute values; empty when not found.
    QString GetValorAtributoXML(const QString& NombreArchivoXML, const QString& TextoXML, const QString& Etiqueta,
                                const QString& Atributo, const QString& MatchCampo, const QString& MatchAtributo,
                                int MatchRegistro);
    // The prefix declared for the namespace URI; empty when none or for a default namespace.
    static QString GetXMLNameSpace(const QString& Texto, const QString& UniversalLocation, const QString& Opciones);
    // The frame's XML document component, made on first use.
    TXMLDocument* XMLDocument();

    // --- Tree views: printing and searching (GENEINIC_Arbol.cpp) ---
    // Asks whether only the visible area goes on paper, then shows the print
    // dialog; the visible area as a picture, or every node as an indented
    // text under the "Titulo" of Parametros.
    void ImprimirTreeView(TTreeView* TreeView, const QString& Parametros);
    // The first node, in index order, whose text equals Texto, else begins
    // with it, else contains it (ignoring case) is selected and scrolled
    // into view; false when none.
    bool BuscarNodoTreeView(TTreeView* TW, const QString& Texto);

    // --- E-mail sending (GENEINIC_Correo.cpp) ---
    // Sends through the channel of ConfiguracionSMTP ("ClienteSMTP=Indy":
    // SMTP; "ClienteSMTP=Outlook": SMTP with Outlook's recipient rules;
    // otherwise the MAPI stand-in, which is not available here). True when
    // sent. A failure's Spanish text goes to ErrorEnvio.
    bool EnviarEMail(QString ConfiguracionSMTP, const QString& EMailDestinatario, const QString& Asunto,
                     const QString& Texto, const QString& ArchivoAdjunto, QString& ErrorEnvio,
                     const QString& OtrosDatos, const QString& Opciones);
    // The same; an SMTP failure is shown as a warning, MAPI codes are dropped.
    bool EnviarEMail(const QString& ConfiguracionSMTP, const QString& EMailDestinatario, const QString& Asunto,
                     const QString& Texto, const QString& ArchivoAdjunto, const QString& OtrosDatos,
                     const QString& Opciones);
    // Mails a printed document (Datos: "Modo", "Destinatario", "CodigoDestinatario",
    // "Documento", "TipoDocumento", "NumeroDocumento", "FechaDocumento",
    // "ArchivoTemporal") to the customer, supplier or employee it belongs to,
    // with the template of EMAILFMT; the attachment is named after the
    // document and deleted after the send. False when no address is given.
    bool EnviarEMail(const QString& Datos, QString& ErrorEnvio, const QString& OtrosDatos, const QString& Opciones);
    // The same; a failure other than a MAPI code is shown as a warning.
    bool EnviarEMail(const QString& Datos, const QString& OtrosDatos, const QString& Opciones);
    // SMTP with the server, port, security and account of the settings: the
    // first address To, the others Cc, EMailDestinatarioCC (else the copy
    // account) Bcc; existing attachments of the "|" list up to the first
    // empty item. False without settings or recipients; a failure's text
    // goes to ErrorEnvio, or is shown as a warning when none is given.
    bool EnviarEMailIndy(const QString& ConfiguracionSMTP, const QString& DireccionEMail, const QString& Asunto,
                         const QString& Texto, const QString& ArchivosAdjuntos, const QString& EMailDestinatarioCC,
                         QString* ErrorEnvio = nullptr);
    // No Outlook here: the message goes by SMTP with the settings' account,
    // Texto as HTML (line breaks as <br/>), the copy address as Bcc.
    bool EnviarEMailOutlook(const QString& ConfiguracionSMTP, const QString& DireccionEMail, const QString& Asunto,
                            const QString& Texto, const QString& ArchivosAdjuntos, const QString& EMailDestinatarioCC,
                            bool EsMasivo, QString* ErrorEnvio = nullptr);
    bool EnviarEMailOutlook(const QString& ConfiguracionSMTP, const QString& DireccionEMail, const QString& Asunto,
                            const QString& Texto, const QString& ArchivosAdjuntos, const QString& EMailDestinatarioCC,
                            const QString& EMailDestinatarioBCC, bool EsMasivo, QString* ErrorEnvio = nullptr);
    // Simple MAPI does not exist here: always -1, as when its logon fails.
    int EnviarEMailMAPI(const QString& Asunto, const QString& Texto, const QString& ArchivosAdjuntos,
                        const QString& NombreRemitente, const QString& EMailRemitente,
                        const QString& NombreDestinatario, const QString& EMailDestinatario,
                        const QString& NombreDestinatarioCC, const QString& EMailDestinatarioCC,
                        const QString& Opciones);
    // A new message to DireccionEMailSoporte in the user's mail program.
    Q_INVOKABLE void EnviarEMailASoporte(TComponent* Sender);

    // --- Word and RTF text, the document tool (GENEINIC_Documentos.cpp) ---
    // The .docx document's text, one line per paragraph, joined by CR LF;
    // other formats and file errors raise.
    static QString GetTextFromWordDocument(const QString& FullPathDocumento);
    // The RTF document's plain text (through unrtf); file errors raise.
    static QString GetTextFromRTFDocument(const QString& FullPathDocumento);
    // The control's page rectangle from margins in "Centimeters" (any other
    // non-empty type: inches) and the printer's measures; an empty type
    // changes nothing. Always true.
    static bool SetRichEditPageRect(TRichEdit* TheRichEdit, long double RTLeftMargin, long double RTRightMargin,
                                    long double RTTopMargin, long double RTBottomMargin,
                                    const QString& MeasurementType);
    // Margins of 3 pixels, scaled.
    static void SetStandardMargins(QWidget* Control);
    // The document tool KVOLEXTDX beside the program, driven by exchange
    // files in the temporary folder (removed afterwards in every case).
    void ReemplazarValoresDocumentoWord(const QString& PathDocumento, const QString& Valores);
    void AbrirDocumentoWord(const QString& PathDocumento, const QString& Valores);
    // TipoDocumento "DOC" or "PDF"; any other type goes with an empty command word.
    void ImprimirDocumentoExt(const QString& PathDocumento, const QString& NombreImpresora,
                              const QString& TipoDocumento);
    // True, with the result file's text in DatosFirma, only when the tool
    // rewrote it with signature data (a second line other than "Error").
    bool VerificarFirmaElectronica(const QString& PathDocumento, QString& DatosFirma);

    // --- PDF services (GENEINIC_PDF.cpp) ---
    // Signs through the outside signer of the INI line "ProgramaFirmaPDF"
    // (a command line; given the source, the destination, the certificate's
    // thumbprint, "True" and the box X1, Y1, X2, Y2 in that order), at the
    // company's PosicionCertificadoFirma with its signing certificate. A
    // failed run, a non-zero exit or any error output is told as a warning
    // (logged when silent) and gives false; no signer set: not available here.
    bool FirmarPDF(const QString& PathPDFOrigen, const QString& PathPDFDestino);
    static bool FirmarPDF(const QString& PathPDFOrigen, const QString& PathPDFDestino,
                          const QString& PosicionCertificadoFirma, const QString& HuellaDigitalCertificado);
    // The PDF printer's registry values under ClaveRegistro (empty: the INI
    // line "ClaveRegistroPDFCreator", else its usual key). Writing: Name=Value
    // lines, empty values skipped; always true. Reading: names separated by
    // ",", answered as Name=Value lines joined by CR LF (empty when missing).
    static bool SetConfigPDFCreator(const QString& Opciones, const QString& ClaveRegistro);
    static QString GetConfigPDFCreator(const QString& Opciones, const QString& ClaveRegistro);
    // Each page of the file as a print job of its own on the printer named
    // (unknown: the default one), or on the one chosen in the print dialog
    // when none is named; a cancelled dialog prints nothing. A file that
    // cannot be loaded raises.
    void ImprimirPDF(const QString& NombreArchivo, const QString& NombreImpresora);
    // --- Report presentation services (GENEINIC_Informes.cpp) ---
    // The company's printing parameters (PARAGENE, refreshed first) applied
    // to a report form: left margin, shaded cells, compression, font. Any
    // error ends it silently.
    void AplicarParametrosQuickReport(TComponent* Sender, TQuickRep* QuickReport);
    // The same with the parameters given.
    static void AplicarParametrosListado(TComponent* Sender, TQuickRep* QuickReport,
                                         const TParametrosListados& Parametros);
    // The page header's before-print event: on the first page the listing's
    // restrictions (MemoRestriccionesListado) show and the band's labels
    // move down below them; on the others the band keeps its designed size.
    static void PageHeaderBeforePrint(TComponent* Sender, bool& PrintBand);
    // A layout (IMPRESO) of the document type and its printer for this
    // computer (QMIMPRES), else the one chosen in the print dialog: the
    // layout code, or code + "|" + printer; "Cancelar" when nothing chosen.
    QString SeleccionarImpreso(const QString& TipoDocumento);

    // --- Voice dictation's mark (GENEINIC_Dictado.cpp) ---
    // The control that receives the dictated text (null once destroyed).
    QPointer<QWidget> DictadoControlObjetivo;
    // Its "Color" before the mark, for controls that publish one.
    TColor DictadoControlColorOriginal = clWindow;
    bool DictadoControlColorGuardado = false;
    // Its palette before the mark: the mark of a control without "Color"
    // goes into the palette, and a style's own background gives way to it.
    QPalette DictadoControlPaletaOriginal;
    bool DictadoControlPaletaPropia = false;
    bool DictadoControlStyleElementsGuardado = false;
    // "ON": the control turns pale rose; any other Modo puts the marked
    // control's colour back and forgets it.
    void MarcarControlDictado(QWidget* Control, const QString& Modo);
private:
    // The entries of Padre's visible sub-items, depth first (GENEINIC_MenuLateral.cpp).
    void AgregarOpcionesGrupo(TMenuItem* Padre, TGroup* Grupo, int Nivel, bool BarraMenu, const QStringList& Favoritos,
                              const QString& Separador);
    // A timer of the frame whose timeout runs Manejador (GENEINIC_Actividad.cpp).
    QTimer* CrearTemporizador(const QString& Nombre, int Intervalo, void (TfGENEINIC::*Manejador)(TComponent*));
    // An MDI child was active when the progress window opened (it may have
    // been closed since).
    bool m_habiaHijoActivo = false;
};

inline TfGENEINIC* fGENEINIC = nullptr;

// --- The application message hook (GENEINIC_ServiciosAyuda.cpp) ---
// A message as the hook sees it: its number, the key (Qt::Key) and the keys held.
struct TMensajeAplicacion {
    unsigned Mensaje = 0;
    int Tecla = 0;
    TShiftState Shift;
};
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
// The request to record an access "Free" of the active window.
constexpr unsigned WM_REGISTRARACCESOLIBRE = 0x8000 + 12321;
// The dashboard's start state ("SituacionInicialMiDashboard"); empty until read.
inline QString SituacionInicialMiDashboard;

// --- The user's menu entries (GENEINIC_MenuUsuario.cpp) ---
// The custom report the report runner (TfGENEUINF) opens, set before it is created.
inline QString InformeSeleccionado;

// --- XML reading (GENEINIC_XML.cpp) ---
// True when every "|"-separated element of Lista occurs in Texto; an empty
// element never does.
bool ContieneElementos(const QString& Texto, const QString& Lista);

// --- E-mail sending (GENEINIC_Correo.cpp) ---
// The maker's support address that EnviarEMailASoporte writes to
// ("DireccionEMailSoporte" of ZAVUVO.INI).
inline QString DireccionEMailSoporte = QStringLiteral("soporte@quorixerp.es");
// The SMTP password may go without TLS ("PermitirClaveSMTPSinTLS=SI").
inline bool PermitirClaveSMTPSinTLS = false;
// A PEM file of the company's own certification authorities for SMTP
// ("ArchivoAutoridadesSMTP"); empty: the system's only.
inline QString ArchivoAutoridadesSMTP;
