#pragma once
// The frame's unit variables that the common routines and the data-access
// components read. They live down here so that reading them never links
// upwards; the frame's start-up fills them (INI file, command line, login).
// Folders end in "/".
#include "platform/rtl/TStringList.h"

#include <QString>

// Folders: installation (current folder at start), executable, temporary files, structure files.
inline QString DirectorioTrabajo;
inline QString DirectorioEjecutable;
inline QString DirectorioTemporalWindows;
inline QString PathBaseDatosGeneral;

// SQL dates: literal pattern, empty-date literal, pattern of the table opened last (data access).
inline QString FormatoFechaSQLGeneral = QStringLiteral("mm/dd/yyyy");
inline QString FechaCeroSQL = QStringLiteral("12/30/1899 00:00:00");
inline QString FormatoFechaSQLActivo;

// Databases: name of the general database.
inline QString AliasBaseDatosGeneral;

// Interface: active language (empty when none), side-menu shift in pixels.
inline QString IdiomaAplicacion;
inline int DesplazamientoMenuLateral = 0;

// Silent mode of the running process ("Silenciosa" means silent) and its message log.
inline QString GradoSilencioProceso;
inline QString MensajeProceso;

// Current user and company (company 0: none chosen yet).
inline QString CodigoUsuarioActual;
inline int CodigoEmpresaActual = 0;
// Name of the current company (e-mail signatures); whoever chooses the company sets it.
inline QString NombreEmpresaActual;
// The company that owns the installation, printed by the layouts.
inline QString NombreEmpresaInstalacion;
// Login: the password as typed or received (memory only, never shown or
// logged) and the comma list of the user's hidden-field entries.
inline QString ClaveAccesoUsuarioActual;
inline QString ListaCamposNoVisiblesUsuario;

// Version label of the program (INI keys and names carry it).
inline const QString EtiquetaVersion = QStringLiteral("26 Wexo");

// Start-up: host, operating system, application modes ("Coat": styled mode), help file.
inline QString NombreEquipoActual;
inline QString PlataformaWindows;
inline QString ModosAplicacion = QStringLiteral("ADO,evo,Coat");
inline QString ArchivoAyudaAplicacion;

// Command line: user, password (unscrambled), INI file and language, as given.
inline QString CodigoUsuarioParametro;
inline QString ClaveUsuarioParametro;
inline QString ArchivoINIParametro;
inline QString IdiomaParametro;

// INI file in use, and the key of the text scrambler (setting ClaveCifradoTextos of "Configuración").
inline QString ArchivoINI;
inline const QString ClaveCifradoTextosDefecto = QStringLiteral("wexkvo");
inline QString ClaveCifradoTextos = ClaveCifradoTextosDefecto;

// Database server and connections (the password is kept unscrambled, in memory only).
inline QString NombreServidorSQL;
inline QString AliasBaseDatosModelo;
inline QString AliasBaseDatosTemporales;
inline QString PathBaseDatosActual;
inline QString CodigoUsuarioSQL;
inline QString ClaveUsuarioSQL;
inline bool AutenticacionWindows = false;
inline QString ProviderMSSQL;
inline QString NombreIntercalacionMSSQL = QStringLiteral("SQL_Latin1_General_Cp1_CI_AI");
inline QString NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ UNCOMMITTED");
inline QString ReplicacionBDActivada = QStringLiteral("NO");
inline QString TipoBaseDatos;
inline bool BaseDatosSQL = false;

// Installation switches of the INI file (flags are true only for "SI").
inline bool VisualizarLogoEmpresaEnMenu = false;
inline bool DesactivarFechaHoraEnListados = false;
inline QString NivelCapturaIncidencias;
inline QString TiempoForzarTerminacionAplicacion;
inline bool ModoAdministradorActivado = false;
inline bool ModoControlesNoVisiblesActivado = false;
inline bool RegistroAccesosActivado = false;
inline bool RegistrarAccesoATodasTablas = false;
inline int RegistroAccesoHorizonte = 0;
inline bool ResponsabilidadDocumentalActivada = false;
inline bool AccesoWebLocalHost = false;
inline bool DesactivarIndicesPorUsuarioEnBusquedas = false;
inline TStringList RegistrarAccesoATablas;
inline bool MensajeriaInternaActivada = false;
inline bool VisualizacionPreviaActivada = false;
inline bool BusquedaClasicaActivada = false;
inline QString EnviarIncidenciasAKVO;
inline bool DesactivarDiagnostico = false;
inline bool ActivarDescargaAutomatica = false;
inline bool MonitorizarActividadUsuario = false;
inline QString CarpetaFTPClienteWebKVO;
inline QString URLAccesoMenuWebDistribuidor;
inline int RetardoGrabacionPDF = 0; // milliseconds
inline QString OpcionesDiagnostico;
inline QString ModoDemo;
inline QString PolicyRules;
inline QString NivelAccesoIA;

// Look: style, notices given for this version, magnification, window size, interface mode, styled-mode switch.
inline QString AspectoAplicacion;
inline QString NotificacionesVersion;
inline QString MagnificacionAplicacion;
inline QString DimensionesVentanaPrincipal;
inline QString ModalidadInterfazOperativa;
inline QString AnularModalidadCoat;

// Resolution: session DPI, DPI of the forms before the frame scales them, design DPI, target DPI; choice lists.
inline int DPISistema = 96;
inline int DPIFormularios = 96;
inline const int DPIDiseno = 96;
inline int DPIAplicacion = 96;
inline const QString ListaMagnificacionesInicial = QStringLiteral("Auto,100%,112%,125%,137%,150%,162%,175%,187%,200%");
inline QString ListaMagnificaciones = ListaMagnificacionesInicial;
inline const QString ListaDimensionesVentana = QStringLiteral(
    "FullScreen,VGA 640x480,SVGA 800x600,XGA 1024x768,HD 1280x720,WXGA 1280x768,WXGA 1360x768,SXGA 1280x1024,"
    "WXGA+ 1440x900,WSXGA 1600x1024,UXGA 1600x1200,FHD 1920x1080,QHD 2560x1440,4KUHD 2560x1440");
inline const QString ListaModalidadesInterfaz = QStringLiteral("Auto,Tabulada,Lateral,Clasica");

// Tables created on demand: the server process id of the general connection
// (read at start-up; names the working tables of this session).
inline int IdSesionSQL = 0;

// Connections and transactions of the frame (GENEINIC_Conexiones.cpp): an
// open transaction of IniciarTransaccion, a statement that failed inside it
// (it makes IntentarFinalizarTransaccionOK roll back), the compatibility
// level of the company database, the collation of TXIDIOMA in the general
// database, and the server's version text (empty until read).
inline bool TransaccionActiva = false;
inline bool CambiosEnTransaccion = false;
inline QString NivelCompatibilidadBD;
inline QString IntercalacionBaseDatosGeneral;
inline QString VersionSQLServer;

// The company's base currency (MONEDA row of CodigoMonedaBase; 0, 1 and
// empty texts when missing), and the companies chosen for consolidation
// (codes as texts), all filled by the data module.
inline int DecimalesMonedaBase = 0;
inline double CambioMonedaBase = 1;
inline QString AbreviaturaMonedaBase;
inline QString DescripcionMonedaBase;
inline TStringList ListaEmpresas;

// The record clipboard of the run (copy and paste of whole records).
inline QString BufferRegistroCopiado;

// The data module's activity log (ModuloDatos_Accesos.cpp): its file (no
// setting gives it a value; empty: off) and the lines written this run.
inline QString ArchivoLog;
inline TStringList LineasLog;

// How the print-layout maintenance opens: "Contexto" when a layout-code
// control opened it for its own layout (Ctrl+P); the layout form reads it.
inline QString ModoAperturaImpresos;

// The OpenAI API's base address (setting DireccionAPIOpenAI of ZAVUVO.INI).
inline QString DireccionAPIOpenAI = QStringLiteral("https://api.openai.com");

// The AI page's maps: the geocoding service's and the map site's base
// addresses (settings DireccionGeocodificacion and DireccionSitioMapas).
inline QString DireccionGeocodificacion = QStringLiteral("https://nominatim.openstreetmap.org");
inline QString DireccionSitioMapas = QStringLiteral("https://www.openstreetmap.org");
