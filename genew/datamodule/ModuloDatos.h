#pragma once
// The central data module. Its services that work without an instance (the
// frame calls them before the module is created) are static.
#include "platform/component/TComponent.h"
#include "platform/db/TADOQuery.h" // parameter direction and field types
#include "platform/rtl/DateTime.h" // calendar scale (ModuloDatos_Formularios.cpp)
#include "platform/rtl/TStringList.h"
#include "platform/rtl/Variant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class TField; // form configuration
class TADOConnection; // SQL statements (ModuloDatos_SQL.cpp)
class TADOQuery;
class TKVOQuery;
class TDataSet;  // catalogue and positions
class TKVOTable;
class TKVOQuery;
class TKVODataSource;
class TKVODBGrid; // grid columns
class TDBGrid;
class TPrintDialog; // the shared standard dialogs
class TPrinterSetupDialog;
class TOpenDialog;
class TSaveDialog;
class TFontDialog;
class TColorDialog;
class TStringGrid; // control and form services (ModuloDatos_Controles.cpp, ModuloDatos_Formularios.cpp)
class TForm;
class TCanvas;
class QRect;
class QSslCertificate; // certificate lists (ModuloDatos_Correo.cpp)
class TMediaPlayer;    // audio recorder (ModuloDatos_Audio.cpp)
class TImage;          // stored pictures (ModuloDatos_BLOBTAB.cpp)
class TQuickRep;       // reports (ModuloDatos_Informes.cpp)
class TOutline;
struct TConfiguracionAudio;

class TModuloDatos : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TModuloDatos(TComponent* owner = nullptr);
    ~TModuloDatos() override;

    // --- The module's components, created with it (ModuloDatos.cpp) ---
    TKVOTable* ParamGenerales = nullptr;   // PARAGENE, company database
    TKVOTable* Usuario = nullptr;          // USUARIO, general database
    TKVOTable* IncAplicacion = nullptr;    // INCAPLIC, general database
    TKVOTable* Empresa = nullptr;          // EMPRESA, general database
    TKVODataSource* DSEmpresa = nullptr;
    TKVOTable* Responsabilidad = nullptr;  // RESPDOC
    TKVOTable* GATablas = nullptr;         // GRANTAB
    TKVOTable* GAnalisis = nullptr;        // GRANALIS
    TKVOTable* RegistroAccesos = nullptr;  // REGACCES
    TKVOTable* Moneda = nullptr;           // MONEDA
    TKVODataSource* DSMoneda = nullptr;
    TKVOTable* QR_Export_Table = nullptr;
    TKVOTable* QR_Export_LTable = nullptr;
    TKVODataSource* DSQR_Export_Table = nullptr;
    TKVOQuery* Query1 = nullptr;
    // Standard dialogs shared by every unit.
    TPrintDialog* PrintDialog1 = nullptr;
    TPrinterSetupDialog* PrinterSetupDialog1 = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TSaveDialog* SaveDialog1 = nullptr;
    TFontDialog* FontDialog1 = nullptr;
    TColorDialog* ColorDialog1 = nullptr;

    // --- Lifecycle, general parameters and currencies (ModuloDatos.cpp, ModuloDatos_Parametros.cpp) ---
    // Run by the constructor and the destructor.
    void ModuloDatosCreate();
    void ModuloDatosDestroy();
    // The steps of the creation that read the databases.
    void CrearConBaseDatos();
    // Caches of other services, created with the module.
    std::unique_ptr<TStringList> BufferDatabaseTXT;
    std::unique_ptr<TStringList> BufferGeneral;
    bool EsEliminacionMultiple = false;
    // Changed grid layouts, and the flag that is up while the list is busy.
    std::unique_ptr<TStringList> ListaRejillasCambiadas;
    bool HayQueEsperarALaListaRejillasCambiadas = false;
    // VAT and surcharge rates of the company: [0] is 0, [1..5] Iva1..Iva5 / Recargo1..Recargo5.
    std::array<double, 6> PorcentajeIVA{};
    std::array<double, 6> PorcentajeRgo{};
    // The logged-in user's operator code (OPERARIO).
    int CodigoOperario = 0;
    QString OrganismoTributarioDemo;
    // The installation's administrator code (INI "Configuración") given to
    // the row created in an empty USUARIO table.
    static inline const QString ClaveINIUsuarioAdministrador = QStringLiteral("CodigoUsuarioAdministrador");
    static inline const QString CodigoUsuarioAdministradorDefecto = QStringLiteral("ADMIN");
    static QString CodigoUsuarioAdministrador();
    // The running binary's path: under the manager's names the company block
    // is skipped. Null: the process's own.
    using TArchivoEjecutablePrograma = QString (*)();
    static inline TArchivoEjecutablePrograma ArchivoEjecutablePrograma = nullptr;
    // That path: ArchivoEjecutablePrograma's, else the process's own.
    static QString EjecutablePrograma();
    static bool EsProgramaGestor();
    // The company selection of the copy-records form: the codes chosen, in
    // order. Null (that form not present): no company is chosen.
    using TSeleccionarEmpresasAConsolidar = QList<int> (*)();
    static inline TSeleccionarEmpresasAConsolidar SeleccionarEmpresasAConsolidar = nullptr;
    // Runs a form's or module's creation step as OnCreate does: a failure is
    // shown (through the frame when there is one) and the object stays.
    static void EjecutarCreacion(QObject* Sender, const std::function<void()>& Creacion);

    void ParamGeneralesAfterPost(TDataSet* DataSet);
    void ParamGeneralesCalcFields(TDataSet* DataSet);
    // Opens the table (created when missing), unfiltered, on its primary
    // index and without range; true when open.
    static bool AbrirEIniciarTablaOK(TKVOTable* Tabla);
    // The currency's columns; 0 or empty when not found.
    int DecimalesMoneda(int CodigoMoneda);
    double CambioMoneda(int CodigoMoneda);
    QString AbreviaturaMoneda(int CodigoMoneda);
    QString DescripcionMoneda(int CodigoMoneda);
    // Decimals of prices (template 2 of PlantillaNumericaExt): at least 2.
    int DecimalesPrecio();
    // Valor at the rate (0 counts as 1), rounded to DecimalesMonedaBase or
    // "DecimalesMoneda=n" of Opciones; "SinRedondeo" leaves it unrounded.
    double ValorAlCambio(double Valor, double Cambio, const QString& Opciones);
    // The amount text in template 3, keeping a trailing "D" and "H".
    static QString ConversionAMonedaAlternativa(const QString& Valor);
    static QString ConversionAMonedaAlternativa(const QString& Valor, const QString& Modo);
    static void CrearListaEmpresasAConsolidar();
    // Every query and named table of Componente onto company CodEmpresa's
    // database (0: the current one); the tables reopened. False after an error.
    static bool CambiarBaseDatosForm(TComponent* Componente, int CodEmpresa);
    static int CodigoOperarioCalendarios(int CodigoOperario);
    // "CIF=...\r\nRazonSocial=..." of the accounting company of an invoice.
    QString GetDatosEmpresaContable(int NumeroFactura);
    // The value of a general parameter ("" while PARAGENE is closed).
    QString ParamGeneral(const QString& Columna) const;

    // --- Translations and stored texts (ModuloDatos_Traducciones.cpp, ModuloDatos_Textos.cpp) ---
    // ClaveTexto (a Spanish text) in language Idioma (empty: IdiomaAplicacion)
    // from TXIDIOMA of the general database: directly, through a "\X"
    // template, else word by word; then every "$" + name of Valores
    // (Name=Value lines) replaced by its value. Texts beginning "QR" or "LB"
    // are never translated; without a language or a connected general
    // database only the values are put in. A text that comes back as itself
    // is cached as its own translation.
    static QString GetMsgIdioma(const QString& ClaveTexto, const QString& Valores, const QString& Idioma);
    // The same without caching a miss; "BuscarEnBD" in Opciones skips the cache.
    static QString GetMsgIdiomaRecursivo(const QString& ClaveTexto, const QString& Valores, const QString& Idioma,
                                         const QString& Opciones);
    // Each element of a ";"-list translated; Campos itself when that gives nothing.
    static QString GetCamposIdioma(const QString& Campos, const QString& Idioma);
    // The section of a notice text that follows the line Tipo (from the top
    // when there is none) up to the next "Aviso de"/"Observaciones de" line, trimmed.
    static QString ExtraerAviso(const QString& Tipo, const QString& TextoAviso);
    // Shows that section, if any, in the detail viewer titled Tipo (less a final ":").
    static void MostrarAviso(const QString& Tipo, const QString& TextoAviso);
    // The frame's progress window with its title and message translated (a
    // message with "..." keeps its text up to a second "..." untranslated).
    static void MensajeProgreso(const QString& Funcion, const QString& Titulo, const QString& Mensaje,
                                const QString& Valor);
    // The stored text of TEXTO (company database); a "Plantilla" comes back
    // filled in by the user. Without a code or a row the record search picks one.
    static QString GetTextoFromTEXTO(const QString& Codigo);
    // The generic one-record entry dialog (the frame's MantenimientoRegistro):
    // the entered Name=Value lines, empty when cancelled. Null: the frame's,
    // called by name.
    using TMantenimientoRegistro = QString (*)(const QString& Parametros, const QString& Datos);
    static inline TMantenimientoRegistro ServicioMantenimientoRegistro = nullptr;

    // --- What the form configuration uses (ModuloDatos_Formularios.cpp) ---
    // The name as used in SQL: unchanged with "dbo." in it, or for a working
    // table when AliasBaseDatosTemporales holds "\" or ":"; else "dbo." + name.
    static QString NombreTablaReal(const QString& NombreTabla);
    // Text handlers of time and date fields: a bare hour gets ":00:00" (an
    // empty text "00:00:00"); the zero date and dates of 1899 show nothing
    // (a time of day shows only its time).
    static void SetTextHora(TField* Sender, const QString& Text);
    static void GetTextHora(TField* Sender, QString& Text, bool DisplayText);
    static void GetTextFecha(TField* Sender, QString& Text, bool DisplayText);

    // --- Login, users and rights (ModuloDatos_Usuarios.cpp) ---
    // Table USUARIO of the general database. Rights and settings other than
    // the user's own search keys come from the profile row (the user's
    // CodigoUsuarioPerfil, else his own). "Silencio" in Opciones (also
    // "Silenciosa") quiets the category checks, "Silenciosa" the access check.
    // The login of the program run: true when it succeeded; CodUsuario gets
    // the code as stored. Sets CodigoUsuarioActual, ClaveAccesoUsuarioActual
    // and ListaCamposNoVisiblesUsuario. An administrator without password
    // sets one first ("P=", or typed twice); an old plain one is rehashed.
    bool AccesoAutorizado(QString& CodUsuario);
    bool AccesoEmpresaAutorizado(const QString& CodUsuario, int CodigoEmpresa);
    // "Total", "Solo Lectura" or "Ninguno" (told unless "Silenciosa").
    QString TipoAccesoPrograma(const QString& CodUsuario, const QString& TituloPrograma, const QString& Opciones);
    bool AccesoProgramaAutorizado(const QString& CodUsuario, const QString& TituloPrograma, const QString& Opciones);
    bool EsProgramaDeActivacionInicial(const QString& CodUsuario, const QString& TituloPrograma);
    bool EsUsuarioAdministrador(const QString& CodUsuario, const QString& Opciones);
    // Administrators count as configurators.
    bool EsUsuarioConfigurador(const QString& CodUsuario, const QString& Opciones);
    bool EsProcesoAutorizado(const QString& CodUsuario, const QString& IdProceso);
    bool EsTablaAccesible(const QString& CodUsuario, const QString& NombreTabla);
    // A saved query of FILTRO (company database) limited by its "UsuariosAutorizados=".
    bool EsConsultaSQLAutorizada(const QString& Descripcion, const QString& CodUsuario);
    // The current user's index number for the table; -1 when none.
    int IndiceBusquedaUsuario(const QString& NombreTabla);
    // By ListaCamposNoVisiblesUsuario, fixed at login.
    static bool EsCampoNoVisibleUsuarioActual(const QString& NombreCampo);
    // The profile code, else CodUsuario.
    static QString GetCodigoUsuarioPerfil(const QString& CodUsuario);
    // The "UsuariosAutorizados=" line (codes joined by ",") of a saved
    // query's or report's Instrucciones: an empty or missing list admits
    // every user; otherwise the user's own code or profile code must be one
    // of its entries (case ignored). Perfil caches the profile code across
    // calls: read here the first time it is needed.
    static bool EsUsuarioAutorizado(const QString& Instrucciones, const QString& CodUsuario,
                                    std::optional<QString>* Perfil = nullptr);
    // A key of the user's configuration (or one of the memo columns
    // Empresas, Favoritos, ProgramasActivos, ProgramasNoAccesibles,
    // ProgramasSoloLectura by name). Before the module's Usuario table
    // exists the read answers ValorPorDefecto and the write does nothing;
    // an empty Valor removes the key's line.
    static QString LeerConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                            const QString& ValorPorDefecto);
    static void GrabarConfiguracionUsuario(const QString& CodUsuario, const QString& NombreVariable,
                                           const QString& Valor);
    // The stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<hash>"
    // (Base64), a new random salt each time; empty for an empty password.
    static QString GenerarHashClaveAcceso(const QString& Clave);
    // Constant-time check of a typed password against the stored form; a
    // stored text not in that form is an old password kept as typed.
    static bool ClaveAccesoCoincide(const QString& ClaveTecleada, const QString& ClaveAlmacenada);

    // --- INI files (ModuloDatos_INI.cpp); an empty file name is ArchivoINI ---
    // The value of the first line "NombreCampo=..." anywhere in the file;
    // ValorPorDefecto when missing or empty (an unreadable file is empty).
    static QString LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreCampo,
                                       const QString& ValorPorDefecto);
    // The key of the section; ValorPorDefecto when missing or empty.
    static QString LeerValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                       const QString& NombreCampo, const QString& ValorPorDefecto);
    // Writes the key (a new section after an empty line; a new file holds
    // the section and the key). Raises the file's error when it cannot be written.
    static void GrabarValorArchivoINI(const QString& NombreArchivoINI, const QString& NombreSeccion,
                                      const QString& NombreCampo, const QString& Valor);
    // Every section line preceded by an empty line; no empty line at the start.
    static QString NormalizarArchivoINI(const QString& Datos);
    // One Name=Value line of the Instrucciones memo of a row of NombreTabla
    // (key "CodigoOperario" for PERSONAL, "Codigo" otherwise) on Database:
    // its value (empty when absent or on error), or the line set and the
    // memo written back.
    static QString GetValorInstruccionTabla(const QString& NombreTabla, int ClaveTabla, const QString& NombreCampo);
    static void SetValorInstruccionTabla(const QString& NombreTabla, int ClaveTabla, const QString& NombreCampo,
                                         const QString& Valor);

    // --- SQL statements (ModuloDatos_SQL.cpp) ---
    // Runs one statement on the frame's connection NombreDatabase ("Database"
    // or empty, "DatabaseGeneral", "DatabaseAlt"; "master" is the company's),
    // or on the database of that name ("?" + catalog: a private connection).
    // A SELECT or WITH (any statement with "Query" in Opciones) answers its
    // rows: fields joined by "|", rows by CR LF, no final CR LF unless
    // "NoEliminarUltimoCRLF"; others answer the empty text. A failure answers
    // "Error. No es posible ejecutar la sentencia SQL. Motivo: " and the
    // engine's text, shown to the user unless "Silenciosa". With
    // "SoloLectura" the engine refuses a statement that would write, and no
    // missing table is created. Raises nothing.
    static QString EjecutarSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDatabase,
                                        const QString& Opciones);
    // The statement cache (ModuloDatos_SQL.cpp): with BufferActivado set, or
    // "BufferActivado" in Opciones, a statement run before on the same
    // database answers from Buffer (the caller's list, at most 20000 lines).
    bool BufferActivado = false;
    QString EjecutarSentenciaSQLBuffer(const QString& SentenciaSQL, TStringList& Buffer, const QString& NombreDatabase,
                                       const QString& Opciones);
    // The same as EjecutarSentenciaSQL.
    static QString EjecutarSentenciaADOSQL(const QString& SentenciaSQL, const QString& NombreDatabase,
                                           const QString& Opciones);
    // On a plain ADO query: ADOConnectionLocal, else the frame's
    // ADOConnection ("Database", empty) or ADOConnectionAlt ("DatabaseAlt"),
    // else a connection of its own to that database ("ServerName=" in
    // Opciones picks the server). Only a SELECT answers rows ("|" between
    // fields); no missing-table retry.
    static QString EjecutarSentenciaADOSQL(TADOConnection* ADOConnectionLocal, const QString& SentenciaSQL,
                                           const QString& NombreDatabase, const QString& Opciones);
    // Opens ("Open" in Modo) or executes ("ExecSQL") the caller's query, by
    // its text when Modo names neither; it stays open. A missing table is
    // created and the query run again. False after a failure, which is shown
    // unless "Silencio" and marks an open transaction as failed.
    static bool EjecutarQuery(TKVOQuery* Query, const QString& Modo);
    // The same for a plain ADO query (no connection: the frame's
    // ADOConnection); "TimeOut=n" in Modo bounds it, and a time-out asks
    // whether to go on without a limit.
    static bool EjecutarQuery(TADOQuery* Query, const QString& Modo);
    // One parameter of a plain ADO query.
    static void CrearParametro(TADOQuery* Query, const QString& Nombre, TParameterDirection Direccion,
                               TFieldType Tipo, int Tamano);
    // The query's parameters from its text (defaults in brackets removed
    // from it), with the "|"-separated values: "$" text, "#" a whole or real
    // number, "&" a date; "*" gets none.
    static void AsignaParametrosQuery(TKVOQuery* Query, const QString& Valores);
    // An INSERT from the lines "table", "Name=Value"...: empty names or values
    // are left out, each value is one string literal. True when it ran.
    static bool InsertSQL(const QString& ListaParametros, const QString& NombreDatabase, const QString& Opciones);
    static bool InsertADOSQL(const QString& ListaParametros, const QString& NombreDatabase, const QString& Opciones);
    // Runs the statement with NombreVariable replaced by ValorInicial, then by
    // the next values while the key is taken ("MaxIteraciones=n", 100 by
    // default); the value used, or the error text.
    static QString DoInsertarRegistro(const QString& SentenciaSQL, const QString& NombreVariable, int ValorInicial,
                                      const QString& Opciones);
    // The parameters (":$name", ":#name", ":&name(default)", ":*name") of a
    // user's statement, one per line; "ConValoresPorDefecto" keeps the brackets.
    static QString GetParametrosSentenciaSQL(const QString& SentenciaSQL, const QString& Opciones);

    // --- Incidents (ModuloDatos_Incidencias.cpp) ---
    // Records an incident of the application in the general database;
    // nothing with NivelCapturaIncidencias "Ninguno". An incident that cannot
    // be stored shows a warning and the caller goes on.
    static void GeneracionIncidenciaAplicacion(const QString& Descripcion, const QString& Condiciones,
                                               QObject* Sender);
    // The technical service's request for a stored incident row: the path
    // and the row's values, each URL-encoded.
    static QString PeticionNotificacionIncidencia(TDataSet* Incidencia);

    // --- Access log, activity log and server processes (ModuloDatos_Accesos.cpp) ---
    // With MonitorizarActividadUsuario: one line for the form in the Windows
    // user's ".log" of DirectorioTrabajo (at most 101 lines; an action with
    // "Start" restarts the file and logs its second comma item). Never reports.
    static void RegistrarAccesoAPrograma(TForm* Form, const QString& Accion);
    // With ArchivoLog set: one line in LineasLog, which is saved to it.
    static void RegistrarLog(const QString& Datos);
    // Deletes the REGACCES rows older than RegistroAccesoHorizonte weeks.
    static void LimpiarHistorialRegistroAccesos();
    // From the server's process list, on the company connection: results
    // of EjecutarSentenciaSQL; counts are 0 for a failed query.
    static QString GetNombreUsuariosRed();
    static QString GetNombreUsuariosAplicacion();
    static int GetNumeroUsuariosActivos();
    // Empty CodUsuario: the sessions of every user.
    static int GetNumeroSesionesActivas(const QString& CodUsuario);
    static int GetNumeroInstanciasAplicacion(const QString& Aplicacion);
    // Screen dots per inch.
    static int GetResolucionH();
    static int GetResolucionV();
    // Descriptions of the saved queries (Tipo "ConsultasSQL") or reports of
    // FILTRO that the user may run in one of the comma list Aplicacion,
    // each followed by CR LF; every one when both are empty.
    static QString GetFormatosPersonalizados(const QString& CodUsuario, const QString& Aplicacion,
                                             const QString& Tipo);

    // --- Tables created on demand (ModuloDatos_CreacionTablas.cpp) ---
    // The part after the last "." of a table name (the whole name without one).
    static QString NombreTablaOriginal(const QString& NombreTabla);
    // The registered short name (table NOMBTTEM of the general database) of
    // working table NInstancia of a form or data module: at most 20 characters.
    static QString NombreTablaTemporal(QObject* Sender, int NInstancia);
    // Creates, from the structure files, the tables named after FROM, JOIN,
    // UPDATE, INTO and DELETE FROM that the target database lacks; true when
    // the last creation attempted succeeded or none was needed.
    static bool CreacionTablasSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDataBase);

    // --- Table catalogue and working tables (ModuloDatos_Catalogo.cpp) ---
    // True only when the company database answers the name back (an error
    // text is no table).
    static bool ExisteTabla(const QString& NombreTabla);
    static bool EsTablaVacia(TDataSet* Tabla);
    // "Table", "Trigger", "Function", "Stored Procedure", "View" or "Other".
    static QString TipoObjetoSQLServer(const QString& NombreObjeto, const QString& NombreDatabase);
    static QString GetCommonFields(const QString& NombreTabla1, const QString& NombreTabla2,
                                   const QString& CamposAExcluir);
    static QString ListaCamposTabla(const QString& NombreTabla, const QString& Condiciones);
    static QString GetClausulaSELECTTabla(const QString& NombreTabla, const QString& Opciones);
    // "WHERE ..." of From/To conditions, "Cancelar" or empty. Without
    // "SinInterfaz" the values come from the range dialog.
    static QString GetClausulaWHERETabla(const QString& NombreTabla, QString& ValoresDesdeHasta,
                                         const QString& InstruccionesCampos, const QString& Opciones);
    // The range dialog: Parametros are "Titulo=" and "DefinicionCampos="
    // lines, Valores one "From|To" line per field; the answer is the values
    // or "Cancelar" and a line break. Null: a plain From/To dialog.
    using TSeleccionDesdeHasta = QString (*)(const QString& Parametros, const QString& Valores);
    static inline TSeleccionDesdeHasta SeleccionDesdeHasta = nullptr;
    static QString GetMainSQLTable(const QString& SentenciaSQL);
    static QString GetServerDateTime(const QString& Opciones);
    static QString IndexNameReal(TKVOTable* Tabla, const QString& Sufijo);
    static bool CambiarIndiceTabla(TKVOTable* Tabla, const QString& Indice);
    static void RefrescarTabla(TDataSet* Tabla, const QString& Modo);
    static void VaciarTabla(TKVOTable* Tabla);
    static void InicializarDatosTemporales(TKVOTable* Tabla);
    // Copies the opened query's rows into this module's working table and
    // reopens the query on it.
    void VolcarQueryEnTablaTemporal(TKVOQuery* Query);

    // --- Record positions and navigation (ModuloDatos_Posiciones.cpp) ---
    // Primary-key values as texts, each followed by ";".
    static QString PosicionActual(TDataSet* Tabla);
    static QString PosicionUltima(TKVOTable* Tabla);
    // Key array of the current record; Null without key fields.
    static Variant GetPosicion(TDataSet* Tabla);
    static bool GotoPosicion(TDataSet* Tabla, const Variant& Posicion);
    // Index name, first and last key texts, then the primary-key values.
    static Variant MarcarPosicion(TKVOTable* Tabla);
    static bool IrAPosicion(TKVOTable* Tabla, const Variant& Marca);
    static QString NombreCamposIndice(const QString& NombreTabla, const QString& NombreIndice);
    static QString NombreCamposIndice(TKVOTable* Tabla, const QString& NombreIndice);
    static int NumeroCamposIndice(const QString& NombreTabla, const QString& NombreIndice);
    static int NumeroCamposIndice(TKVOTable* Tabla, const QString& NombreIndice);
    static QString NombreCamposTabla(const QString& NombreTabla, const QString& Opciones);
    static int IndiceCampo(TDataSet* Tabla, const QString& Campo);
    static void SituarCursorEnUltimoRegistro(TKVOTable* Tabla);
    // "Primero", "Ultimo", "Siguiente", "Anterior", "Actual" (also
    // "Anterior=valor", "Actual=valor"); an end marker or empty.
    static QString NavegarDataSet(TKVOQuery* Query, const QString& Accion, const QString& Opciones);
    // Parametros: table|Name=Value|...
    static bool BuscarEnQuery(TKVOQuery* Query, const QString& Parametros, const QString& Opciones);

    // --- Numbering series, line counters, table locks, command queue (ModuloDatos_Series.cpp) ---
    // The next value of the table's last primary-key field among the records
    // that share the current record's other key values: the highest one
    // (within ValorMin..ValorMax, -1 being no bound) plus Incremento. A text
    // counter counts its numeric values only; a failed read counts as 0.
    static int ContadorLinea(TKVOTable* Tabla, int Incremento, int ValorMin, int ValorMax);
    // The highest value of the table's first primary-key field plus Incremento.
    static int ContadorLinea(const QString& NombreTabla, int Incremento);
    // The series of a document number (dbo.fnQuorix_GetSerie); 0 when none or on error.
    static int GetSerie(int NumeroDocumento, const QString& FuncionSerie);
    // The code followed by zeros and by nines up to the series' digits; series
    // 0 covers 0..999999999. Bounds that do not fit stay 0.
    static void GetRangoSerie(int CodigoSerie, int& MinValue, int& MaxValue);
    // SERIE's Funcion of the series (the result text).
    static QString GetFuncionSerie(int CodigoSerie);
    // Codes of the other series whose number ranges overlap this one, joined by ",".
    static QString GetSerieSolapada(const QString& CodigoSerie);
    static QString GetSerieSolapada(const QString& CodigoSerie, int NumeroDigitos);
    // A named lock shared by the programs of the company database (a row of
    // LOCKTAB), one per program: taken again while held it does nothing;
    // another program asking for it waits up to the command time-out of the
    // frame's ADOConnection and then gets an EDatabaseError.
    void LockTableON(const QString& Funcion);
    void LockTableOFF();
    // Open, on the lock's row, while the lock is held.
    TADOQuery* LockTable = nullptr;
    // Queues a command for the server's queue manager (QMANAGER): its Id as
    // text, or "Error". Empty Fecha: today; empty or "Auto" Hora: now.
    QString InsertarComando(const QString& Comando, const QString& Funcion, const QString& Parametros,
                            const QString& Origen, const QString& Fecha, const QString& Hora,
                            const QString& IdInstanciaQM);
    struct TBloqueoLockTable;
    std::shared_ptr<TBloqueoLockTable> BloqueoLockTable;

    // --- Associated rows of a record (ModuloDatos_Eliminacion.cpp) ---
    // The company's print control (a general parameter, read as text).
    static inline QString ParamGeneralesControlImpresionGeneral;
    // "SI": the user-defined fields are asked after every post.
    static inline QString ParamGeneralesSolicitarCamposUsuario;
    // Deletes the rows other tables keep about the table's current record;
    // each failure is warned about and the next table still runs. True when all ran.
    static bool EliminarRegistrosAsociados(TKVOTable* Tabla);
    // Deletes every active record of the dataset after the confirmations
    // (MensajeConfirmacion a third one when given); records that cannot go
    // stay, their messages offered at the end. True when all went or the
    // user declined.
    bool EliminacionMultipleRegistros(TDataSet* Tabla, const QString& MensajeConfirmacion = QString());
    // The rows of the query's table chosen by a WHERE clause of the range
    // dialog, deleted through the query.
    bool EliminacionMultipleRegistros(TKVOQuery* Tabla);

    // --- Filling a new record from another (ModuloDatos_Duplicacion.cpp) ---
    // The record at the position (key values each followed by ";") gives
    // every field that is not of the primary key to the table's current
    // record, as text; keys of 1 to 6 fields. Failures are silent.
    static void AgregarConDuplicacion(TKVOTable* Tabla, const QString& PosicionRegistroDuplicacion);
    // The same for a query on one table (named after FROM): the columns
    // after the key ones, into the query's fields of the same name.
    static void AgregarConDuplicacion(TKVOQuery* Tabla, const QString& PosicionRegistroDuplicacion);
    // The same for the one field Campo (keys of 1 to 5 fields).
    static void DuplicarValorCampo(TKVOTable* Tabla, const QString& Campo, const QString& PosicionRegistroDuplicacion);
    // The header record and its lines (each line table ranged by the caller
    // to the header's lines) copied under a new key: the key values asked
    // of the user, or given as ValorPorDefecto (";"-separated,
    // "$ValorEnBlanco$" an empty value). Empty when done, "Cancelada" when
    // cancelled or a value is refused, "Error: " and the reason when the new
    // header cannot be posted. Lines that cannot be posted are left out.
    QString DuplicarCabecerasLineas(TKVOTable* TablaCabecera, TKVOTable* TablaLineas);
    QString DuplicarCabecerasLineas(TKVOTable* TablaCabecera, TKVOTable* TablaLineas, const QString& ValorPorDefecto);
    QString DuplicarCabecerasLineasX(TKVOTable* TablaCabecera, const QList<TKVOTable*>& TablaLineas);
    QString DuplicarCabecerasLineasX(TKVOTable* TablaCabecera, const QList<TKVOTable*>& TablaLineas,
                                     const QString& ValorPorDefecto);
    // The same on queries: the tables are those named in their SQL, and the
    // new rows are written with INSERT statements.
    QString DuplicarCabecerasLineas(TKVOQuery* TablaCabecera, TKVOQuery* TablaLineas);
    QString DuplicarCabecerasLineas(TKVOQuery* TablaCabecera, TKVOQuery* TablaLineas, const QString& ValorPorDefecto);
    QString DuplicarCabecerasLineasX(TKVOQuery* TablaCabecera, const QList<TKVOQuery*>& TablaLineas);
    QString DuplicarCabecerasLineasX(TKVOQuery* TablaCabecera, const QList<TKVOQuery*>& TablaLineas,
                                     const QString& ValorPorDefecto);
    // Origen and Destino: a table name line, then "Name=Value" lines ("·" a
    // line break). Inserts into Destino's table the columns of Origen that
    // the table has, each valued from Destino when it names it; the SQL
    // result text.
    static QString DuplicarRegistro(const QString& Origen, const QString& Destino);
    // "Name=value" of each field of the current record (time fields as
    // their time of day); Null without fields.
    static Variant GuardaValoresAnterioresRegistro(TDataSet* Tabla);
    // True when one of Campos (";"-list) differs from the snapshot, when
    // there is no snapshot or while the dataset inserts.
    static bool HaCambiadoValorCampo(TDataSet* Tabla, const QString& Campos, const Variant& DatosAnteriores);
    static QString ValorAnteriorCampo(const QString& NombreCampo, const Variant& DatosAnteriores);
    // Posts the record with Campo's number, raising the number while it
    // is taken (a primary-key violation), and tells the number given.
    static void GrabarRegistroSeguro(TDataSet* Tabla, const QString& Campo);
    // Sender a grid whose selected field is Campo: its text must be in the
    // pick list of the field's column; a data-aware combo box: its text
    // must be one of its items. Otherwise warned about and false.
    static bool ValidacionPickList(QObject* Sender, TField* Campo);
    // A table, column or database name usable as it stands in SQL: plain
    // identifiers, at most three joined by ".".
    static bool EsIdentificadorSQL(const QString& Nombre);

private:
    static QStringList PedirNuevaClave(TDataSet* TablaCabecera, int NumeroCampos, const QString* ValorPorDefecto,
                                       const std::function<int()>& Propuesta, bool& Aceptada);
    QString DuplicarCabecerasLineasConsultas(TKVOQuery* TablaCabecera, const QList<TKVOQuery*>& TablaLineas,
                                             const QString* ValorPorDefecto);
    QString DuplicarCabecerasLineasTablas(TKVOTable* TablaCabecera, const QList<TKVOTable*>& TablaLineas,
                                          const QString* ValorPorDefecto);

public:

    // --- The record clipboard (ModuloDatos_Portapapeles.cpp) ---
    // The current record's values, each followed by "|" (a "|" in a value
    // becomes a blank; time fields as their time of day), kept in
    // BufferRegistroCopiado and answered; empty for an empty dataset.
    static QString CopiarRegistroAlBuffer(TDataSet* DataSet);
    // Each field takes the clipboard element at its position (missing ones
    // empty it); "SinIndices" leaves the fields of the current index alone;
    // a field that refuses its value is skipped. The record is not posted.
    static void PegarRegistroDelBuffer(TDataSet* DataSet, const QString& Opciones);
    // "Name=value|" of each field with a value ("FormatoINI": one line each,
    // line breaks in a value as "·"; "SoloCamposTabla": no calculated
    // fields), kept in BufferRegistroCopiado and answered.
    static QString CopiarRegistroAlBufferConNombres(TDataSet* DataSet, const QString& Opciones);
    // Fields of the same name copied as text (only those of the ";"-list
    // Campos when given); "NoCopiarBlancos" skips empty values.
    static void CopiaCamposCoincidentes(TDataSet* TablaOrigen, TDataSet* TablaDestino, const QString& Campos,
                                        const QString& Opciones);
    // The origin's rows (its range and filter) copied by SQL to the table of
    // the same structure: Modo "Agregar" (missing rows only), "Sustituir"
    // (rows on both sides) or "Agregar/Sustituir" (all, replacing). Rows go
    // in by the columns both tables have. The result is empty when all went
    // well, else the cause (the SQL service has told it already).
    static QString CopiarRegistros(TKVOTable* TablaOrigen, TKVOTable* TablaDestino, const QString& Modo);

    // --- Search tables of controls (ModuloDatos_Busquedas.cpp) ---
    // BUSQUEDA.TXT of the installation folder: "control=table" lines. The
    // table of a control; empty when none (or no file).
    static QString GetTablaBusqueda(const QString& NombreControl);
    // Stores the control's table; a failed save is warned about. Answers
    // the empty text.
    static QString SetTablaBusqueda(const QString& NombreControl, const QString& NombreTabla);

    // --- Grid columns (ModuloDatos_Rejillas.cpp) ---
    // Width of the visible columns, their lines and the indicator.
    static int GeTKVODBGridColumnsSize(TKVODBGrid* DBGrid);
    // Widens the last visible column to fill the grid's client width
    // ("AjustarScrollBar" leaves room for a vertical scroll bar).
    static void AjustarUltimaColumna(TKVODBGrid* Grid, const QString& Opciones);
    // Sizes the columns to the grid's width in proportion to their fields'
    // display widths, from the column after "ColumnaInicial:" in Opciones
    // (0 by default); a column without a field leaves the grid as it was.
    static void RedimensionarDBGrid(TDBGrid* DBGrid, const QString& Opciones);
    // Ctrl+G: the same with no options.
    Q_INVOKABLE void RedimensionarDBGrid(TComponent* DBGrid);

    // --- Clearing the value behind a control (ModuloDatos_Controles.cpp) ---
    // Ctrl+I: a lookup combo box, a data-aware combo box or edit, a plain
    // image or edit, or a grid's lookup column is emptied.
    Q_INVOKABLE void InicializaCampoControl(TComponent* Ctrl);
    // The combo's key and field: 0 for an integer field, otherwise an
    // empty text (failures ignored).
    static void InicializaDBLookUpComboBox(TComponent* Combo);
    // A browsing dataset is put in edit (a refusal ends quietly); numbers
    // and date-times get 0, strings and memos an empty text, blobs are cleared.
    static void InicializaValorCampo(TField* Campo);

    // --- Grid layouts kept in FILTRO (ModuloDatos_Rejillas.cpp) ---
    // A layout row: NombreTabla = form name + "." + grid name, empty
    // Descripcion, Filtro = "Font=..." CR LF "Campos=field,width,title|...".
    // Asks, then saves the grid's layout when its columns were moved since
    // the last save. FILTRO that cannot be opened ends in a silent EAbort.
    void GuardarConfiguracionGrid(const QString& NombreForm, TKVODBGrid* ElGrid);
    // Arms the column-moved handler and rebuilds the columns from the saved
    // layout (design columns it does not name go at the end).
    void AplicarConfiguracionGrid(const QString& NombreForm, TKVODBGrid* ElGrid);
    // Forgets the saved layout: the design one returns next time.
    void EliminarConfiguracionGrid(const QString& NombreForm, TKVODBGrid* ElGrid);
    // OnColumnMoved of the grids: their key joins ListaRejillasCambiadas.
    void GuardarRejillaCambiada(TComponent* Sender, int FromIndex, int ToIndex);
    // The layout of the current columns with display format and visibility
    // (items joined by "$SEPARADOR$"), and the columns rebuilt from it.
    static QString GetConfiguracionGrid(TDBGrid* ElGrid);
    static void SetConfiguracionGrid(TDBGrid* ElGrid, const QString& ConfiguracionGrid);
    // One "title key,field,width" line per column; then the current user's
    // hidden fields are hidden.
    static void AgregarColumnasDBGrid(const QString& ParametrosColumnas, TDBGrid* DBGrid);
    // The first column of the field shown unless the user may not see the
    // field; hidden.
    static void OcultarColumnaNoVisibleUsuario(const QString& NombreCampo, TDBGrid* Grid);
    static void OcultarColumna(const QString& NombreCampo, TDBGrid* Grid);

private:
    // Removes the key from ListaRejillasCambiadas; true when it was there.
    bool QuitarRejillaCambiada(const QString& Clave);

public:
    // --- Controls, fields and forms (ModuloDatos_Controles.cpp, ModuloDatos_Formularios.cpp) ---
    // "Desactivado": read-only look, no tab stop; "Activado": editable.
    static void CambiarEstadoDBEdit(TComponent* Sender, const QString& NuevoEstado);
    // A date-time field whose name holds "Hora".
    static bool EsCampoHora(const TField* Campo);
    // Shows nothing for 0.
    static void GetTextInteger(TField* Sender, QString& Text, bool DisplayText);
    static void VaciarStringGrid(TStringGrid* StringGrid);
    // The distinct values of the first of Campos (";"-separated) in the
    // company's table, each followed by the separator (CR LF, or the
    // "Separador=" of Opciones), then the fixed values not already there.
    QString ListaParaComboBox(const QString& NombreTabla, const QString& Campos, const QString& ValoresFijos,
                              const QString& FiltroWhere, const QString& Opciones);
    // Datos: the values of the calculated fields in field order; ListaFiltros
    // "field;operator;value" lines (=, >=, <=). A Null number becomes 0 in Datos.
    static bool FiltrarCamposCalculadosOK(TDataSet* DataSet, Variant& Datos, const TStringList& ListaFiltros);
    // A Filter or a FiltroUsuario that is not empty.
    static bool TieneFiltros(TKVOTable* Tabla);
    // The caption path of a menu item, its top level left out.
    static QString ExtraerCaptiondeArbol(TComponent* Sender);
    // The main form's MDI child named NombreForm (up to a "_") shown or
    // restored, else a new form of the registered class Clase ("Create":
    // always a new one, the old one closed). False, with a warning, when the
    // class is not in this program.
    static bool LlamarPrograma(const QString& Clase, TForm*& Form, const QString& NombreForm, const QString& Opciones);
    // True when an MDI child of the main form has that name.
    static bool FormActivado(const QString& NombreForm);
    // Closes an open MDI child and waits "Delay=" milliseconds (500).
    static QString CerrarForm(TForm* F, const QString& Opciones);
    // Day, week and month scale of the horizon over Rect ("Dias",
    // "Semanas", "Meses", "Hoy" and their "Cabecera ..."/"Linea ..." options).
    static void DibujaDatosDiasCanvas(TCanvas& Canvas, const QRect& Rect, TDateTime FechaInicioHorizonte,
                                      TDateTime FechaFinalHorizonte, const QString& Opciones);
    // The x offset of Fecha over Ancho pixels split into the horizon's days.
    static int DesplazamientoFechaHorizonte(TDateTime Fecha, TDateTime FechaInicioHorizonte,
                                            TDateTime FechaFinalHorizonte, int Ancho);

    // --- Records by table name and document responsibility (ModuloDatos_Responsabilidad.cpp) ---
    // True when the table (schema added; general tables in the general
    // database) has a row whose primary-key values are those of Posicion
    // (";"-separated); "ClaveParcial" leaves out the empty values.
    static bool ExisteRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Opciones);
    // Every column named in Campos (";"-separated, all when empty) of the
    // row whose primary key is Posicion (an empty value also matches NULL,
    // a d/m/y value is a date), as texts; Null when none or on error.
    static Variant MirarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Campos);
    // RESPDOC of a record: one text per name of Campos (each followed by
    // ";"; empty: every column and the three operator names), the names
    // "NombreRealizadoPor", "NombreAprobadoPor", "NombreRegistradoPor"
    // giving the operator's name. A key ending in "|" is also found without
    // it. Null without a row or on error.
    static Variant MirarRegistroResponsabilidad(const QString& NombreTabla, const QString& ClaveTabla,
                                                const QString& Campos);
    // The destination record gets the source record's operators and dates
    // (not its registration date), through Responsabilidad.
    void AsignaResponsabilidadDocumental(const QString& NombreTablaOrigen, const QString& ClaveTablaOrigen,
                                         const QString& NombreTablaDestino, const QString& ClaveTablaDestino);

    // --- Records by position and key (ModuloDatos_Registros.cpp) ---
    // Positions are primary-key values joined by ";" in key order; field
    // and value lists are joined by ";" and end at the first empty name.
    // Services that take a table read and write through a private table or
    // query of theirs and leave the caller's where it was, except
    // LocalizarRegistro, which moves it, and EditarRegistro, which refreshes
    // it. Their "SinTabla" twins take a table name (schema added; general
    // tables in the general database).
    // The component's table (a table's name, a query's table after FROM) has
    // a row at that position; no table name gives false.
    static bool ExisteRegistro(TDataSet* Tabla, const QString& Posicion);
    // A row whose fields of the index (name or suffix, e.g. "Clave2") hold
    // the values of Posicion, in the index's order; any failure gives false.
    static bool ExisteRegistroSinTablaIndiceAlt(const QString& NombreTabla, const QString& Posicion,
                                                const QString& Indice);
    // Locate on the fields of Campos with the values at the same places of
    // Posicion (a single field takes the whole text). The table version
    // moves the caller's table; the twin only tests. Errors give false.
    static bool LocalizarRegistro(TKVOTable* Tabla, const QString& Posicion, const QString& Campos);
    static bool LocalizarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Campos);
    // The texts of the named fields (every field when Campos is empty) of the
    // record at the position (a key of at most 4 fields); a last value
    // "Ant:n" gives the record before n when it shares the other key values.
    // Time fields (datetime named "...Hora...") read in the time format.
    // Null when no record qualifies or on error.
    static Variant MirarRegistro(TKVOTable* Tabla, const QString& Posicion, const QString& Campos);
    // Campos of the first row, in the order of CamposPosicion, whose fields
    // of CamposPosicion equal ValoresPosicion; memo line breaks read as "·";
    // one more empty element ends the array. Null when none or on error.
    static Variant ConsultarRegistro(TKVOTable* Tabla, const QString& CamposPosicion, const QString& ValoresPosicion,
                                     const QString& Campos);
    static Variant ConsultarRegistroSinTabla(const QString& NombreTabla, const QString& CamposPosicion,
                                             const QString& ValoresPosicion, const QString& Campos);
    // Writes the values (as texts) into the record at the position (a key of
    // at most 6 fields) and refreshes the caller's table. A missing record
    // or an empty position is no failure: false only when writing failed.
    static bool EditarRegistro(TKVOTable* Tabla, const QString& Posicion, const QString& Campos,
                               const QString& Valores);
    static bool EditarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion, const QString& Campos,
                                       const QString& Valores);
    // Deletes the record at the position (a key of at most 5 fields); false
    // only when the deletion failed.
    static bool EliminarRegistro(TKVOTable* Tabla, const QString& Posicion);
    static bool EliminarRegistroSinTabla(const QString& NombreTabla, const QString& Posicion);
    // SUM of Columna over the rows whose fields equal the non-empty values
    // (empty Campos: the fields of the table's current index); 0 on error.
    // Read through a query of its own, so no caller's query is closed.
    static double SumaColumnaTabla(TKVOTable* Tabla, const QString& Campos, const QString& Valores,
                                   const QString& Columna);
    static double SumaColumnaTablaSinTabla(const QString& NombreTabla, const QString& Campos, const QString& Valores,
                                           const QString& Columna);
    // Document lines (the last key field is the line number): the lines of
    // the bookmarked line's document from it on move up by one, so that its
    // number is free. A failure shows a warning and gives false; lines
    // already moved stay moved.
    static bool InsertaLineaTablaOK(TKVOTable* Tabla, const QByteArray& Posicion);

    // --- Tax identifiers and bank accounts (ModuloDatos_Validacion.cpp) ---
    // Only the form is checked here (the frame checks control characters).
    // Not empty and without "-".
    static bool EsCIFCorrecto(const QString& CIF);
    // Without "." and blanks.
    static QString NormalizarDNI(const QString& DNI);
    // A letter, 7 digits and a letter; 8 digits and a letter; or a letter and 8 digits (any case).
    static bool EsDocumentoNacionalValido(const QString& Id);
    // The DNI letter of the number (number mod 23); EConvertError below 0.
    static QChar CalcularLetraNIF(int NumeroDNI);
    // An EU VAT number (Spain's excluded) by its prefix's lengths and characters, once normalised.
    static bool ValidaNIFComunitarioPorLongitud(const QString& AVat);
    // ISO 7064 MOD 97-10 check digits of Dato + Pais + "00" (digits and
    // capitals A-Z only, else EConvertError): two digits.
    static QString DigitosControlSEPA(const QString& Dato, const QString& Pais);
    // Pais, check digits and the 20-digit account; empty for anything else.
    static QString CalculaIBAN(const QString& CCC, const QString& Pais);
    // PaisISO, check digits of CIF, Sufijo, CIF.
    static QString CalculaIdentificadorAcreedorSEPA(const QString& PaisISO, const QString& Sufijo, const QString& CIF);
    // The Spanish IBAN, and "|" and the BIC when CodigosBIC.TXT (beside the
    // executable, "bank;...;BIC" lines) knows the bank.
    static QString GetInternationalBankId(const QString& CodigoEntidad, const QString& CodigoSucursal,
                                          const QString& DigitosControl, const QString& NumeroCuenta);
    // CodigoPaisISO of PAIS (company database); Codigo itself when none.
    static QString GetCodigoPaisISO(const QString& Codigo);
    // "A".."Z" as "10".."35"; any other character unchanged.
    static QString ValorCaracterMod97(QChar Caracter);
    // Character classes of the VAT check: ASCII digits, and digits or capitals A-Z.
    static bool SoloDigitos(const QString& Texto);
    static bool SoloDigitosYMayusculas(const QString& Texto);
    static bool EnteroEnLista(int Valor, const QList<int>& Lista);
    // Trimmed, in capitals, without blanks, "-" and ".".
    static QString NormalizarNIFComunitario(const QString& AVat);

    // --- Amounts in words (ModuloDatos_Letras.cpp) ---
    // The amount in capitals (masculine) with "EUROS"/"EURO" and, when it
    // has cents, "CON", the cents and "CENTS"/"CENT". The currency code takes
    // no part. EConvertError from one thousand million up.
    static QString ImporteEnLetrasConMoneda(double Importe, int CodigoMoneda);

    // --- The audio recorder on a media player (ModuloDatos_Audio.cpp) ---
    // Record mode: Play, Pause, Stop and Record visible, only Record enabled,
    // no automatic enabling. "PlayOnly" in Opciones: Play and Pause only,
    // enabled by the player. Either way the recorder and player programs and
    // the device come from the INI file.
    static void SetAudioRecorder(TMediaPlayer* MediaPlayer, const QString& Opciones);
    // Before a recording: only Stop enabled; the working file written anew
    // as ArchivoGrabacionInicial and opened, for the player's own Record.
    static void StartAudioRecorder(TMediaPlayer* MediaPlayer);
    // After a recording: saved as NombreArchivo (the player's file from
    // then on), the working file deleted, Play, Pause and Record enabled.
    static void EndAudioRecorder(TMediaPlayer* MediaPlayer, const QString& NombreArchivo);
    // The working file: "RecordTemp_" + user code + ".wav" in the temporary folder.
    static QString ArchivoGrabacionAudio();
    // A WAV file of one silent sample (PCM, mono, 8 bits, 22,050 per
    // second): 60 bytes and CR LF.
    static QByteArray ArchivoGrabacionInicial();
    // "Configuración" keys ProgramaGrabacionAudio, ProgramaReproduccionAudio
    // and DispositivoAudio; arecord, aplay and the default device when unset.
    static TConfiguracionAudio ConfiguracionAudio();

    // --- E-mail settings and texts, certificates (ModuloDatos_Correo.cpp) ---
    // The SMTP settings: "Key=Value" lines joined by CR LF, every key of the
    // set in its order (empty ones too). They are the user's when any key
    // of the set is set there (the receipt keys then default to "NO"), else
    // the lines of the company's CfgCorreoElectronico. "Masivo" in Opciones
    // takes the bulk set. The passwords come back in clear: for the mail
    // sender only, never to be shown or logged.
    QString GetCfgCorreoElectronico(const QString& CodUsuario, const QString& Opciones) const;
    // The protected form of an SMTP password, for whoever stores one (the
    // user's configuration stores it so by itself).
    static QString ProtegerClaveCorreo(const QString& Clave);
    // Subject and body of the mail that sends a document; every "$Name$" of
    // Variables (Name=Value lines) is put in.
    QString GetAsuntoEMailEnvioDocs(const QString& Variables) const;
    QString GetTextoEMailEnvioDocs(const QString& Variables) const;
    // "(" + the current company's name + ")".
    static QString GetFirmaAsuntoEMailPorDefecto();
    QString GetFirmaTextoEMailPorDefecto() const;
    // The key of the user's INI section ("Configuración " + system user),
    // else the general parameter. The signing one is "Demo" when ModoDemo
    // holds "TicketBAIDemo".
    QString GetTipoUbicacionCertificadoFirmaElectronica() const;
    QString GetHuellaDigitalCertificadoFirmaElectronica() const;
    QString GetHuellaDigitalCertificadoOrganismoTributario() const;
    QString GetHuellaDigitalCertificadoTransporte() const;
    // The index in ACertificateList of the store's certificate with that
    // thumbprint, matched by serial number (the store's byte order, then
    // reversed); -1 when the list has none. Exception "Error al obtener el
    // certificado digital. " + the reason when the store does not give it.
    static int GetIndiceCertificadoDigital(const QList<QSslCertificate>& ACertificateList,
                                           const QString& HuellaDigital);

    // --- Web pages, e-mail client, CRM view, dashboard tool (ModuloDatos_Web.cpp) ---
    // A new mail to the address in the user's mail program.
    static void AbrirCorreoElectronico(const QString& Direccion);
    // The web page in the user's browser. The address comes from record
    // data: only http and https open (a bare host gets "http://"); a local
    // path or any other scheme opens nothing and is told.
    static void AbrirPaginaWeb(const QString& Direccion);
    // The CRM web application at Url for that recipient (empty: every one),
    // in a modal browser window.
    static void AbrirURLWebCRM(const QString& Url, const QString& CodigoDestinatario);
    // Runs the dashboard tool (Lumidash/Lumidash of the executable's folder)
    // with Parametros (split as a command line, no shell) and a parameter
    // file, waiting until it ends. The file holds the user, the scrambled
    // access key, the company and Configuracion: it is private to the user
    // and removed once the tool has ended.
    static void MostrarDashboardLD(const QString& Parametros, const QString& Configuracion);

    // --- Analysis groups (ModuloDatos_GruposAnalisis.cpp) ---
    // Profiles come from the general parameter PerfilesCategoriasGA
    // ("Profile=category,category" lines); GRANALIS holds the groups and
    // GRANTAB the groups of each record (table without qualifiers, key
    // values joined by ";").
    // The categories of the profiles (","-separated), one per line; a
    // profile whose list equals another's adds nothing.
    QString ListaCategoriasGAPerfil(const QString& Perfil) const;
    // "(CategoriaGrupo = 'x') OR (...)" over the profile's categories.
    QString FiltroGrupoAnalisis(const QString& Perfil) const;
    QString CategoriaGrupoPorDefecto(const QString& Perfil) const;
    // The profiles holding the category, each followed by ",".
    QString PerfilDeCategoria(const QString& CategoriaGrupo) const;
    // The tables of those profiles, each followed by ",".
    QString TablaDeCategoria(const QString& CategoriaGrupo) const;
    // The key field of the category's first profile; empty without one.
    QString CampoClaveDeCategoria(const QString& CategoriaGrupo) const;
    // The From/To dialog over the profile's categories: "category|From|To"
    // lines that have a From or a To (no final line break); also kept in
    // the frame's SeleccionGruposAnalisis.
    QString SeleccionGruposAnalisis(const QString& PerfilCategoriasGA, const QString& ValoresIniciales,
                                    const QString& Opciones);
    // JOIN and WHERE parts restricting a query to the selected ranges;
    // ConexionTablaCampo: "TABLE=column" items joined by ",". Connections
    // whose names are not plain identifiers are refused with a warning.
    void AsignaCondicionesSQLGA(const QString& GruposAnalisisSeleccionados, const QString& ConexionTablaCampo,
                                QString& SentenciaJOIN, QString& SentenciaWHERE) const;
    // Whether the record (key ValorCampoDeReferencia) passes the ranges;
    // Origen "Filtro" reads through GATablas and GAnalisis.
    bool CumpleCondicionesRangoGA(const QString& NombreTabla, const QString& ValorCampoDeReferencia,
                                  const QString& RangoGruposAnalisis, const QString& Origen);
    // The record's codes joined by "," (one for a single category, every
    // one for "Todas"); "Verbose": "category|code|description" rows.
    static QString GrupoAnalisisDelDato(const QString& NombreTabla, const QString& CategoriaGrupo,
                                        const QString& ClaveTabla, const QString& Opciones);
    // The user picks the record's groups among those of the "Proceso"
    // profile; the codes stored, joined by ",".
    QString SeleccionarYAsignarGruposAnalisis(const QString& NombreTabla, const QString& ClaveTabla,
                                              const QString& Opciones);
    // The groups selected in ElGrid (fields GrupoAnalisis, CategoriaGA)
    // copied to, or removed from, the table's records as filtered, after
    // the user confirms. The copy leaves the current record alone.
    static void CopiarGAEnTabla(TKVOTable* Tabla, TDBGrid* ElGrid);
    static void EliminarGADeTabla(TKVOTable* Tabla, TDBGrid* ElGrid);
    // Saved range selections of PathBaseDatosActual ("ETIQRECE.TXT" for
    // "Etiqueta Recepcion", else "RANGOSTD.TXT"): edited, or emptied
    // ("Inicializar") / added to ("Agregar"); the file's content back.
    static QString MantenimientoSeleccionRangos(const QString& Identificacion, const QString& Parametros,
                                                const QString& ValoresIniciales);
    static QString GestionSeleccionRangos(const QString& Identificacion, const QString& Accion, const QString& Datos);
    // An account shorter than PARACONT's DigitosCuentas; false on any error.
    static bool EsGrupo(const QString& CodigoCuenta);
    // The frame's list and option dialogs (Parametros, Datos -> answer).
    // Null: the frame's MantenimientoLista and SeleccionOpciones.
    using TDialogoGruposAnalisis = QString (*)(const QString& Parametros, const QString& Datos);
    static inline TDialogoGruposAnalisis DialogoMantenimientoLista = nullptr;
    static inline TDialogoGruposAnalisis DialogoSeleccionOpciones = nullptr;

    // --- Data set exports and imports (ModuloDatos_Exportacion.cpp) ---
    // DataSetLin (may be null) follows DataSetCab through a master/detail
    // link: its rows go after each header row. Options by containment:
    // "SinDialogo", "ConDelimitadorStd", "SeparadorASCII=x,", "SeparadorCRLF=x,",
    // "ConFormatoCampos", "SinFormatoCampos", "Nuevo" (import), "Silenciosa"
    // (Excel). Failures are told, never raised.
    // Delimited text in Windows-1252, one record per CR LF line.
    void ExportarRegistros(TDataSet* DataSetCab, TDataSet* DataSetLin, const QString& NombreFicheroPorDefecto,
                           const QString& Opciones);
    // Reads such a file back; the name the open dialog holds afterwards.
    QString ImportarRegistros(TDataSet* DataSetCab, TDataSet* DataSetLin, const QString& NombreFicheroPorDefecto,
                              const QString& Opciones);
    // One sheet of an .xlsx workbook.
    void ExportarRegistrosAExcel(TDataSet* DataSetCab, TDataSet* DataSetLin, const QString& NombreFichero,
                                 const QString& Opciones);
    // The errors of the import under way (null between imports).
    std::unique_ptr<TStringList> ListaErrores;

    // --- Printing texts (ModuloDatos_Impresion.cpp) ---
    // Texto under its upper-cased Titulo on the printer the print dialog
    // left chosen (the default one until then), page by page, no dialog.
    // "Margen=n" in Opciones: n empty lines above the title and n blanks on
    // each side of every line. A failure is a warning, never an exception.
    static void ImprimirTexto(const QString& Texto, const QString& Titulo, const QString& Opciones);
    // The lines ImprimirTexto prints.
    static QStringList LineasImprimirTexto(const QString& Texto, const QString& Titulo, const QString& Opciones);

    // --- Reports on paper and in PDF files (ModuloDatos_Informes.cpp) ---
    // With ImpresoraPorDefecto: on the first installed printer whose name
    // contains it, which becomes the report's and the program's (no match:
    // nothing prints); else directly when the company's
    // SolicitarDialogoImpresora is "NO", otherwise after DialogoImpresoraQR.
    // The device's duplex, colour and paper source go with the report.
    // True when the report went to a printer.
    bool ImprimirQR(TQuickRep* QuickRep, const QString& ImpresoraPorDefecto);
    // The print dialog; accepted, the report takes its printer, copies,
    // orientation, page range and duplex.
    bool DialogoImpresoraQR(TQuickRep* QuickRep);
    // The report as a PDF file, its folder made when missing, under the
    // progress window; the listing's restrictions print on its first page
    // header. A failure is a warning and false.
    static bool ExportarQR(TQuickRep* QuickRep, const QString& NombreArchivo);
    // The tree as text after the print dialog: "LISTADO DE " and the title
    // upper-cased, an empty line, each item indented ten blanks a level.
    bool ListarOutline(TOutline* Outline, const QString& Titulo);
    static QStringList LineasListarOutline(const TOutline& Outline, const QString& Titulo);
    // The deepest level of the tree's items; 0 for an empty tree.
    static int MaxNivelOutline(const TOutline* Outline);
    // Every item without children is named "hoja", then every item so
    // named goes, its children with it.
    static void EliminaHojasOutline(TOutline* Outline);
    // The RTF file after the print dialog, with margins of an inch, in a job
    // titled with its name; true when it went to the printer.
    bool ImprimirDocumentoRTF(const QString& FullPathDocumento, const QString& Opciones);
    static void ImprimirDocumentoMSWord(const QString& Documento) { Q_UNUSED(Documento); }
    // The name printed in listing headers: the current company's.
    static QString NombreLicenciaListados();
    // The chart window over both texts, modal.
    static void VisualizarGrafico(const QString& Parametros, const QString& Datos);

    // --- The programmable listing designer's ways in (ModuloDatos_ListadoProgramable.cpp) ---
    // Each stops with a warning while the program has no designer (TfGENECPRO).
    // A table as it is; a query through ListadoProgramableDataSet; other data
    // sets are left alone.
    void ListadoProgramableTabla(TDataSet* DataSet);
    // The table read as a data set under the name NombreTablaAlt.
    void ListadoProgramableTablaLogica(TKVOTable* Tabla, const QString& NombreTablaAlt);
    // Any data set, copied into a working table that is dropped afterwards;
    // more than 1000 rows are asked about first. An empty TituloListado of a
    // query: "Listado programable de la tabla " and the table after FROM.
    void ListadoProgramableDataSet(TDataSet* DataSet, const QString& NombreTablaAlt, const QString& TituloListado);

    // --- Stored objects of records and their electronic documentation (ModuloDatos_BLOBTAB.cpp) ---
    // BLOBTAB keeps a record's objects by table (unqualified), record key
    // text (the key values joined by "|") and object name; DOCUTRON its
    // links. Every write is followed by an UPDATE that changes nothing, so
    // the table's update trigger runs for the row.
    // The document form of the record (the frame's service).
    static void DocumentacionElectronica(const QString& Tabla, const QString& Clave);
    // A link or a stored object (a failing statement also answers true).
    static bool TieneDocumentacionElectronica(const QString& Tabla, const QString& Clave);
    // The picture of Tabla's current record (its key text from the primary
    // index), written through Blobtab, open on that record's picture row:
    // the row is replaced by one loaded from the file Archivo (up to a NUL),
    // or just removed when Archivo is empty. A data-bound image Foto is
    // bound to Blobtab's Objeto and writes it when the row is posted.
    static void SetFotoEnBLOBTAB(TDataSet* Tabla, TDataSet* Blobtab, QObject* Foto, const QString& Archivo);
    // The same by table name and key text, through a query of its own.
    static void SetFotoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, TImage* Foto,
                                 const QString& Path);
    static void SetFotoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, TImage* Foto,
                                 const QChar* Buffer);
    // Stores the file as the object, replacing one of the same name. The
    // file is read first: one that cannot be read raises EFOpenError and
    // leaves the previous object.
    static bool SetArchivoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, const QString& IdObjeto,
                                    const QString& TipoObjeto, const QString& PathArchivo, const QString& Nombre,
                                    const QString& Descripcion);
    static QString GetTipoObjetoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla,
                                          const QString& IdObjeto);
    // Writes the object to PathArchivoPorDefecto, else to the module's
    // temporary name in DirectorioTemporalWindows with TipoObjeto in lower
    // case as extension (only when it is letters and digits); the path, or
    // empty without an object. "CATALOGO.dbo.TABLA" reads that catalog's
    // BLOBTAB. EFCreateError when the file cannot be written.
    static QString GetArchivoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla,
                                       const QString& IdObjeto, const QString& PathArchivoPorDefecto);
    // The stored picture (BMP, JPEG or PNG) into Imagen; empty when there
    // is none or it cannot be read. No file stays behind.
    static void GetFotoEnBLOBTAB(const QString& NombreTabla, const QString& ClaveTabla, const QString& IdObjeto,
                                 TImage* Imagen);
    // The record's Word document ("DocumentoWord", keyed by the record's key
    // text): extracted, or made from a template the user picks (after a
    // "SI") and filled with the values of the header's fields and of every
    // line ("Linea=" lines); opened in the document tool and stored back.
    // The working copy is removed afterwards.
    void CreacionRevisionDocumentoWord(TKVOTable* TablaCabecera, TKVOTable* TablaLineas);

    // --- Record editors (ModuloDatos_EditoresRegistro.cpp, GENERINI.cpp) ---
    // One row of the table in the field viewer: a new one ("Insertar", also
    // when Modo is empty) or the one whose key is Clave ("Editar"; values
    // ";"-separated in index order, at most 5). CamposASolicitar: field
    // names separated by ";" ("TABLA>Campo" offers a lookup in TABLA);
    // ValoresPorDefecto: their values, ";"-separated (in "Editar" the row's
    // when empty). A value a field refuses is told and skipped. True when
    // the row was saved; never raises.
    static bool MantenerRegistroSinTabla(const QString& NombreTabla, const QString& Clave,
                                         const QString& CamposASolicitar, const QString& ValoresPorDefecto,
                                         const QString& Modo, const QString& NombreBaseDatos);
    // The INI-record editor over instruction lines.
    static QString MantenerRegistroInstrucciones(const QString& LineasInstrucciones, const QString& ValoresPorDefecto);
    // Name=Value lines in the INI-record editor: the default lines give the
    // rows, with the values of LineasRegistroINI (other lines of it are
    // dropped). OpcionesLineas: name=option lines (see TfGENERINI);
    // Parametros: "Formato=left,top,width,height", "Descripcion=",
    // "Accion=CancelacionEfectiva". The edited lines; after a cancel the
    // merged ones, or "Cancelada" with that action. Each line ends in CR LF.
    static QString EditarRegistroINI(const QString& LineasRegistroINIPorDefecto, const QString& LineasRegistroINI,
                                     const QString& Titulo, const QString& TituloColumnas,
                                     const QString& OpcionesLineas, const QString& Parametros);
    // The default lines with the values LineasRegistroINI gives their names.
    static QStringList LineasRegistroINIMezcladas(const QString& LineasPorDefecto, const QString& Lineas);
};

inline TModuloDatos* ModuloDatos = nullptr;

// The last analysis-group range selection, for the listings' restrictions
// (ModuloDatos_GruposAnalisis.cpp).
inline QString SeleccionGruposAnalisis;

// The translation cache: lines of a Spanish text, "=" and its translation
// into the language of the run (the frame creates it empty).
inline TStringList CacheTraducciones;

// The lookups behind GetMsgIdioma (ModuloDatos_Traducciones.cpp).
// A text's translation from the cache or TXIDIOMA (a text that is already a
// translation in the cache answers itself); empty when there is none.
// "BuscarEnBD" in Opciones asks the table even for a cached text.
QString BuscarTraduccion(const QString& Texto, const QString& Idioma, const QString& Opciones);
// The translation through a TXIDIOMA key with "\X1", "\X2"... markers whose
// words match the text's; empty when no such template fits.
QString TraducirPlantillaConMarcadores(const QString& Texto, const QString& Idioma);
// Modo "Directo": every Separador on a line of its own; "Inverso": undone.
QString SepararPorLineas(const QString& Texto, const QString& Separador, const QString& Modo);
// The lines of TEXTO template Codigo filled in by the user, each its label,
// ": " and the value typed; empty when cancelled.
QString RellenarTextoDeTEXTO(const QString& Codigo);

// The number in Spanish words, rounded to cents, each word followed by a
// blank ("cer0 " for zero, "con" before the cents): lower case and
// masculine, or capitals and feminine with "FEMENINO" in Opciones.
// EConvertError from one thousand million up (ModuloDatos_Letras.cpp).
QString NumeroEnLetras(const QString& Opciones, double Valor);

// The pairs of characters of a hexadecimal text in reverse order; an odd
// leading character goes last (ModuloDatos_Correo.cpp).
QString InvertirParesHex(const QString& Texto);
