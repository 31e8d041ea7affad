/*
 * Fills the program's global settings at start-up from defaults, the command line and an INI file,
 * then sets the look and the DPI of the forms. InicializarAplicacion drives it in a fixed order:
 * reset, folders, system DPI, command line, INI path, INI values, session options, help file,
 * style, magnification. Later steps read globals written by earlier ones, so the order matters. A
 * failure while reading the INI brings a warning, and the start-up goes on with what is already
 * set. AplicarMagnificacion can also be called on its own with another choice.
 */
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "platform/db/TADOConnection.h"
#include "platform/os/ArchivoINI.h"
#include "platform/os/CarpetaTemporal.h"
#include "platform/os/Sistema.h"
#include "platform/os/TRegistro.h"
#include "platform/rtl/TStringList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString SeccionSQL = QStringLiteral("Microsoft SQL Server");
const QString SeccionConfiguracion = QStringLiteral("Configuración");

// Programs of the suite that always run in the classic interface mode.
const QStringList ProgramasModalidadClasica = {QStringLiteral("ZAVUVO.EXE"), QStringLiteral("QuorixERP.EXE"),
                                               QStringLiteral("Trevlo.EXE"), QStringLiteral("QuorixTPV.EXE"),
                                               QStringLiteral("QuorixCRM.EXE")};

// Folders are joined to file names by plain concatenation, so they need the final slash. An empty
// folder stays empty, because a slash alone would turn it into the root.
QString ConBarraFinal(const QString& carpeta)
{
    return carpeta.isEmpty() || carpeta.endsWith(QLatin1Char('/')) ? carpeta : carpeta + QLatin1Char('/');
}

// Every variable the start-up fills goes back to its initial value first.
void ValoresIniciales()
{
    RegistrarAccesoATablas.Clear();
    NombreEquipoActual.clear();
    PlataformaWindows.clear();
    ModosAplicacion = QStringLiteral("ADO,evo,Coat");
    ArchivoAyudaAplicacion.clear();
    DPISistema = 96;
    // Has to return to 96 because AplicarMagnificacion overwrites it, and InicializarAplicacion
    // takes it as the system DPI when the registry has none.
    DPIFormularios = 96;
    DPIAplicacion = 96;
    ListaMagnificaciones = ListaMagnificacionesInicial;
    ArchivoINI.clear();
    // Back to the default key, so that one taken from an earlier INI is not used for an
    // installation that names none.
    ClaveCifradoTextos = ClaveCifradoTextosDefecto;

    NombreServidorSQL.clear();
    AliasBaseDatosGeneral.clear();
    AliasBaseDatosModelo.clear();
    CodigoUsuarioSQL.clear();
    ClaveUsuarioSQL.clear();
    AutenticacionWindows = false;
    ProviderMSSQL.clear();
    TipoBaseDatos.clear();
    PathBaseDatosGeneral.clear();
    PathBaseDatosActual.clear();
    NombreIntercalacionMSSQL = QStringLiteral("SQL_Latin1_General_Cp1_CI_AI");
    AliasBaseDatosTemporales.clear();
    DirectorioTemporalWindows.clear();
    NivelAislamientoTransaccionesMSSQL = QStringLiteral("READ UNCOMMITTED");
    FormatoFechaSQLGeneral = QStringLiteral("mm/dd/yyyy");
    FechaCeroSQL = QStringLiteral("12/30/1899 00:00:00");
    ReplicacionBDActivada = QStringLiteral("NO");
    // Stays false unless LeerParametrosINI gets past the connection settings.
    BaseDatosSQL = false;

    // These values stand when the INI cannot be read, and some differ from the defaults for a key
    // missing in a readable INI: preview and automatic download are off here but SI there, and the
    // PDF delay is 0 here but 5000 there.
    VisualizarLogoEmpresaEnMenu = false;
    DesactivarFechaHoraEnListados = false;
    NivelCapturaIncidencias.clear();
    TiempoForzarTerminacionAplicacion.clear();
    ModoAdministradorActivado = false;
    ModoControlesNoVisiblesActivado = false;
    RegistroAccesosActivado = false;
    RegistrarAccesoATodasTablas = false;
    RegistroAccesoHorizonte = 0;
    ResponsabilidadDocumentalActivada = false;
    AccesoWebLocalHost = false;
    DesactivarIndicesPorUsuarioEnBusquedas = false;
    MensajeriaInternaActivada = false;
    VisualizacionPreviaActivada = false;
    BusquedaClasicaActivada = false;
    EnviarIncidenciasAKVO.clear();
    DesactivarDiagnostico = false;
    ActivarDescargaAutomatica = false;
    MonitorizarActividadUsuario = false;
    CarpetaFTPClienteWebKVO.clear();
    URLAccesoMenuWebDistribuidor.clear();
    RetardoGrabacionPDF = 0;
    AspectoAplicacion.clear();
    NotificacionesVersion.clear();
    MagnificacionAplicacion.clear();
    DimensionesVentanaPrincipal.clear();
    ModalidadInterfazOperativa.clear();
    AnularModalidadCoat.clear();
    OpcionesDiagnostico.clear();
    ModoDemo.clear();
    PolicyRules.clear();
    NivelAccesoIA.clear();
    NombreEmpresaInstalacion.clear();
}

// The session DPI kept in the registry; 0 when there is none.
int DPIRegistro()
{
    // A missing key, a missing value and a registry error all end in 0, so the caller has a single
    // case to handle.
    try {
        TRegistro registro;
        if (registro.AbrirClave(QStringLiteral("HKEY_CURRENT_USER"),
                                QStringLiteral("\\Control Panel\\Desktop\\WindowMetrics\\"), false)
            && registro.ExisteValor(QStringLiteral("AppliedDPI")))
            return registro.LeerEntero(QStringLiteral("AppliedDPI"));
    } catch (const Exception&) {
    }
    return 0;
}

// Adds to each percentage the DPI it stands for, counted from its position i in the list;
// AplicarMagnificacion later reads that number back from the chosen label. The division is
// integral: at 144 DPI the step is 12, so i = 3 gives 24 + 144 = 168, while at 192 DPI it is 24
// and i = 3 gives 240. It needs DPISistema set, and starts from the unlabelled list so that labels
// do not pile up.
void EtiquetarMagnificaciones()
{
    QStringList elementos = ListaMagnificacionesInicial.split(QLatin1Char(','));
    for (int i = 0; i < elementos.size(); ++i)
        if (elementos[i].contains(QLatin1Char('%')))
            elementos[i] += QStringLiteral(" (") + QString::number((DPISistema / 96) * 12 * (i - 1) + DPISistema)
                            + QStringLiteral("dpi)");
    ListaMagnificaciones = elementos.join(QLatin1Char(','));
}

// "U=", "P=", "I=", "T=" anywhere, or the user and the password as the
// second and third parameters. The password stays scrambled here.
void LeerLineaComandos(const QStringList& parametros, QString& claveCifrada)
{
    CodigoUsuarioParametro.clear();
    ClaveUsuarioParametro.clear();
    ArchivoINIParametro.clear();
    IdiomaParametro.clear();
    claveCifrada.clear();
    bool conPrefijos = false;
    // A single argument with "=" as its second character switches the whole line to prefixes, and
    // positions no longer count.
    for (const QString& p : parametros)
        if (p.size() >= 2 && p[1] == u'=')
            conPrefijos = true;
    if (!conPrefijos) {
        // The list comes without the program name, so index 1 is the second argument. value()
        // gives an empty string when the line is shorter.
        CodigoUsuarioParametro = parametros.value(1);
        claveCifrada = parametros.value(2);
        return;
    }
    for (const QString& p : parametros) {
        // The prefix is taken in either case, so "u=Ana" works, but the value keeps its own case.
        // A repeated prefix keeps the last value, and arguments with no known prefix are ignored.
        const QString prefijo = p.left(2).toUpper();
        const QString valor = p.mid(2);
        if (prefijo == QLatin1String("U="))
            CodigoUsuarioParametro = valor;
        else if (prefijo == QLatin1String("P="))
            claveCifrada = valor;
        else if (prefijo == QLatin1String("I="))
            ArchivoINIParametro = valor;
        else if (prefijo == QLatin1String("T="))
            IdiomaParametro = valor;
    }
}

// Needs the command line read and DirectorioTrabajo set with its final slash. With "/datos/" as
// the working folder, "I=tienda.ini" gives "/datos/tienda.ini"; a value with a slash is resolved
// as a path against that folder instead.
QString RutaArchivoINI()
{
    if (ArchivoINIParametro.isEmpty())
        return DirectorioTrabajo + QStringLiteral("ZAVUVO.INI");
    if (ArchivoINIParametro.contains(QLatin1Char('/')))
        return TArchivoINI::RutaAbsoluta(ArchivoINIParametro, DirectorioTrabajo);
    return DirectorioTrabajo + ArchivoINIParametro;
}

// The reading rules of the start-up over one INI file.
class TLecturaINI {
public:
    // Keeps a reference to the INI, which must outlive this object. The user section is named
    // after the system user, as in "Configuración ana".
    explicit TLecturaINI(TArchivoINI& ini)
        : m_ini(ini), m_seccionUsuario(QStringLiteral("Configuración ") + GetNombreUsuarioWindows())
    {
    }
    const QString& SeccionUsuario() const { return m_seccionUsuario; }

    QString Texto(const QString& seccion, const QString& clave, const QString& defecto = QString()) const
    {
        return m_ini.LeerTexto(seccion, clave, defecto);
    }
    // The default also for an empty value.
    QString TextoNoVacio(const QString& seccion, const QString& clave, const QString& defecto) const
    {
        const QString valor = Texto(seccion, clave, defecto);
        return valor.isEmpty() ? defecto : valor;
    }
    // Exactly "SI" counts as true; "si", "1" or an empty value are false. The key is looked up in
    // the general section, even for a setting about the SQL connection.
    bool Indicador(const QString& clave, const QString& defecto) const
    {
        return Texto(SeccionConfiguracion, clave, defecto) == QLatin1String("SI");
    }
    // The user's own value, else the installation's.
    QString Usuario(const QString& clave, const QString& defecto) const
    {
        // An empty value in the user section counts as absent. The default is passed to the second
        // reading alone, so it cannot hide the installation's value.
        const QString valor = Texto(m_seccionUsuario, clave);
        return valor.isEmpty() ? Texto(SeccionConfiguracion, clave, defecto) : valor;
    }

private:
    TArchivoINI& m_ini;
    QString m_seccionUsuario;
};

// The date pattern is written into the date literals of statements: only
// day, month and year with their separators, nothing that could end a literal.
bool EsFormatoFechaSQL(const QString& Formato)
{
    static const QRegularExpression patron(QStringLiteral("^[dmy]{1,4}[/.\\- ][dmy]{1,4}[/.\\- ][dmy]{1,4}$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The pattern alone would accept "dd/dd/yyyy", so the three letters are also looked for one by
    // one. "dd-mm-yyyy" passes; "ddmmyyyy" fails for lack of separators.
    const QString f = Formato.toLower();
    return patron.match(Formato).hasMatch() && f.contains(u'd') && f.contains(u'm') && f.contains(u'y');
}

// Needs ValoresIniciales run, DirectorioTrabajo set and ClaveCifradoTextos already taken from the
// same INI, since passwords are decoded here. It can also write to the INI, when the installation
// has no look yet. An exception leaves the variables not yet reached at their initial values.
void LeerParametrosINI(TArchivoINI& ini, const QString& Opciones, const QString& ejecutable)
{
    const TLecturaINI lectura(ini);
    const QString& M = SeccionSQL;
    const QString& C = SeccionConfiguracion;

    NombreServidorSQL = lectura.Texto(M, QStringLiteral("NombreServidorSQL"));
    AliasBaseDatosGeneral = lectura.Texto(M, QStringLiteral("AliasBaseDatosGeneral"));
    AliasBaseDatosModelo = lectura.Texto(M, QStringLiteral("AliasBaseDatosModelo"));
    CodigoUsuarioSQL = lectura.TextoNoVacio(M, QStringLiteral("CodigoUsuarioSQL"), QStringLiteral("sa"));
    ClaveUsuarioSQL = DesencriptarTextoKVO(lectura.Texto(M, QStringLiteral("ClaveUsuarioSQL")));
    // The second key is a fallback, tried when the first is absent or decodes to nothing.
    if (ClaveUsuarioSQL.isEmpty())
        ClaveUsuarioSQL = DesencriptarTextoKVO(lectura.Texto(M, QStringLiteral("PasswordInicioSesion")));
    AutenticacionWindows = lectura.Indicador(QStringLiteral("AutenticacionWindows"), QStringLiteral("NO"));
    ProviderMSSQL = lectura.Texto(M, QStringLiteral("ProviderMSSQL"), QStringLiteral("SQLOLEDB.1"));
    // On the embedded engine the server is the data folder.
    if (ProviderMSSQL.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        NombreServidorSQL = TArchivoINI::RutaAbsoluta(NombreServidorSQL, DirectorioTrabajo);
    TipoBaseDatos = QStringLiteral("Microsoft SQL Server");
    PathBaseDatosGeneral = ini.LeerRuta(M, QStringLiteral("PathBaseDatosGeneral"), DirectorioTrabajo);
    PathBaseDatosActual = PathBaseDatosGeneral;
    NombreIntercalacionMSSQL = lectura.TextoNoVacio(M, QStringLiteral("NombreIntercalacionMSSQL"),
                                                    QStringLiteral("SQL_Latin1_General_Cp1_CI_AI"));
    AliasBaseDatosTemporales = AliasBaseDatosGeneral;
    DirectorioTemporalWindows = ini.LeerRuta(C, QStringLiteral("DirectorioTemporalWindows"), DirectorioTrabajo);
    // A shared folder named there holds this user's private one, as the system's does.
    try {
        DirectorioTemporalWindows = CrearCarpetaTemporalPrivada(DirectorioTemporalWindows);
    } catch (const std::exception&) {
        // The configured folder could not be used, so the default temporary folder takes its
        // place. A failure here as well would end the reading of the INI.
        DirectorioTemporalWindows = GetDirectorioTemporal();
    }
    NivelAislamientoTransaccionesMSSQL = lectura.TextoNoVacio(M, QStringLiteral("NivelAislamientoTransaccionesMSSQL"),
                                                              QStringLiteral("READ UNCOMMITTED"));
    FormatoFechaSQLGeneral = lectura.TextoNoVacio(C, QStringLiteral("FormatoFechaSQL"), QStringLiteral("mm/dd/yyyy"));
    if (!EsFormatoFechaSQL(FormatoFechaSQLGeneral)) {
        // The rejected pattern is shown before it is replaced, so the message names what the INI
        // really holds.
        MensajeAviso(QStringLiteral("El formato de fecha SQL «") + FormatoFechaSQLGeneral +
                     QStringLiteral("» del archivo de configuración no es válido. Se usa mm/dd/yyyy."));
        FormatoFechaSQLGeneral = QStringLiteral("mm/dd/yyyy");
    }
    // This is day 0 of TDateTime, 30 December 1899, written day first when the format is exactly
    // "dd/mm/yyyy".
    FechaCeroSQL = FormatoFechaSQLGeneral == QLatin1String("dd/mm/yyyy") ? QStringLiteral("30/12/1899 00:00:00")
                                                                          : QStringLiteral("12/30/1899 00:00:00");
    ReplicacionBDActivada = lectura.TextoNoVacio(M, QStringLiteral("ReplicacionBDActivada"), QStringLiteral("NO"));
    // From here on the connection settings are complete; a failure further down does not undo
    // this.
    BaseDatosSQL = true;

    VisualizarLogoEmpresaEnMenu = lectura.Indicador(QStringLiteral("VisualizarLogoEmpresaEnMenu"), QStringLiteral("NO"));
    DesactivarFechaHoraEnListados = lectura.Indicador(QStringLiteral("DesactivarFechaHoraEnListados"), QStringLiteral("NO"));
    NivelCapturaIncidencias = lectura.Texto(C, QStringLiteral("NivelCapturaIncidencias"), QStringLiteral("Minimo"));
    TiempoForzarTerminacionAplicacion = lectura.Texto(C, QStringLiteral("TiempoForzarTerminacionAplicacion"));
    ModoAdministradorActivado = lectura.Indicador(QStringLiteral("ModoAdministradorActivado"), QStringLiteral("NO"));
    ModoControlesNoVisiblesActivado = lectura.Indicador(QStringLiteral("ModoControlesNoVisiblesActivado"),
                                                        QStringLiteral("NO"));
    RegistroAccesosActivado = lectura.Indicador(QStringLiteral("RegistroAccesosActivado"), QStringLiteral("NO"));
    RegistrarAccesoATodasTablas = lectura.Indicador(QStringLiteral("RegistrarAccesoATodasTablas"), QStringLiteral("NO"));
    // Text that is not a number gives 0.
    RegistroAccesoHorizonte = lectura.Texto(C, QStringLiteral("RegistroAccesoHorizonte"), QStringLiteral("0")).toInt();
    ResponsabilidadDocumentalActivada = lectura.Indicador(QStringLiteral("ResponsabilidadDocumentalActivada"),
                                                          QStringLiteral("NO"));
    AccesoWebLocalHost = lectura.Indicador(QStringLiteral("AccesoWebLocalHost"), QStringLiteral("NO"));
    DesactivarIndicesPorUsuarioEnBusquedas = lectura.Indicador(QStringLiteral("DesactivarIndicesPorUsuarioEnBusquedas"),
                                                               QStringLiteral("NO"));
    // The INI holds the tables on one line with commas; as line breaks they become separate
    // entries, so "CLIENTE,ARTICULO" gives two.
    RegistrarAccesoATablas.SetText(
        lectura.Texto(C, QStringLiteral("RegistrarAccesoATablas")).replace(QLatin1Char(','), CRLF));
    MensajeriaInternaActivada = lectura.Indicador(QStringLiteral("MensajeriaInternaActivada"), QStringLiteral("NO"));
    VisualizacionPreviaActivada = lectura.Indicador(QStringLiteral("VisualizacionPreviaActivada"), QStringLiteral("SI"));
    BusquedaClasicaActivada = lectura.Indicador(QStringLiteral("BusquedaClasicaActivada"), QStringLiteral("NO"));
    EnviarIncidenciasAKVO = lectura.Texto(C, QStringLiteral("EnviarIncidenciasAKVO"), QStringLiteral("NO"));
    DesactivarDiagnostico = lectura.Indicador(QStringLiteral("DesactivarDiagnostico"), QStringLiteral("NO"));
    ActivarDescargaAutomatica = lectura.Indicador(QStringLiteral("ActivarDescargaAutomatica"), QStringLiteral("SI"));
    MonitorizarActividadUsuario = lectura.Indicador(QStringLiteral("MonitorizarActividadUsuario"), QStringLiteral("NO"));
    CarpetaFTPClienteWebKVO = lectura.Texto(C, QStringLiteral("CarpetaFTPClienteWebKVO"));
    URLAccesoMenuWebDistribuidor = lectura.Texto(C, QStringLiteral("URLAccesoMenuWebDistribuidor"));
    // E-mail: the support address and the SMTP sender's safety rules.
    DireccionEMailSoporte = lectura.TextoNoVacio(C, QStringLiteral("DireccionEMailSoporte"),
                                                 QStringLiteral("soporte@quorixerp.es")).trimmed();
    PermitirClaveSMTPSinTLS = lectura.Indicador(QStringLiteral("PermitirClaveSMTPSinTLS"), QStringLiteral("NO"));
    ArchivoAutoridadesSMTP = ini.LeerRuta(C, QStringLiteral("ArchivoAutoridadesSMTP"), DirectorioTrabajo);
    // The AI assistant's API address; a local stand-in may take its place.
    DireccionAPIOpenAI = lectura.TextoNoVacio(C, QStringLiteral("DireccionAPIOpenAI"),
                                              QStringLiteral("https://api.openai.com")).trimmed();
    while (DireccionAPIOpenAI.endsWith(QLatin1Char('/')))
        DireccionAPIOpenAI.chop(1);
    // The AI page's maps: geocoding service and map site; local stand-ins may take their place.
    DireccionGeocodificacion = lectura.TextoNoVacio(C, QStringLiteral("DireccionGeocodificacion"),
                                                    QStringLiteral("https://nominatim.openstreetmap.org")).trimmed();
    DireccionSitioMapas = lectura.TextoNoVacio(C, QStringLiteral("DireccionSitioMapas"),
                                               QStringLiteral("https://www.openstreetmap.org")).trimmed();
    // The same trimming as above, for both addresses in place through their pointers.
    for (QString* direccion : {&DireccionGeocodificacion, &DireccionSitioMapas})
        while (direccion->endsWith(QLatin1Char('/')))
            direccion->chop(1);
    bool numero = false;
    // Read as 64 bits so that a number too large for an int still parses and can be clamped.
    const qint64 segundos = lectura.Texto(C, QStringLiteral("RetardoGrabacionPDF")).toLongLong(&numero);
    // Seconds become milliseconds: a missing or unreadable value counts as 5 and gives 5000, while
    // "0" gives 0. Clamping to INT_MAX / 1000 = 2147483 before multiplying keeps the product
    // within an int.
    RetardoGrabacionPDF = int(std::clamp<qint64>(numero ? segundos : 5, INT_MIN / 1000, INT_MAX / 1000)) * 1000;

    // Look: style, and the new theme imposed until its notice has been given for this version.
    AspectoAplicacion = lectura.Usuario(QStringLiteral("AspectoAplicacion"), QString());
    // An empty look and these four names all become "Windows", for which InicializarAplicacion
    // loads no style.
    if (AspectoAplicacion.isEmpty() || AspectoAplicacion == QLatin1String("Clasico")
        || AspectoAplicacion == QLatin1String("Windows") || AspectoAplicacion == QLatin1String("evo")
        || AspectoAplicacion == QLatin1String("evo+"))
        AspectoAplicacion = QStringLiteral("Windows");
    // Dots and blanks become underscores to form the key: a label "8.1 R2" would give
    // "Notificaciones_v8_1_R2". A new version label thus starts with no notices recorded.
    QString version = EtiquetaVersion;
    version.replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
    NotificacionesVersion = lectura.Texto(lectura.SeccionUsuario(), QStringLiteral("Notificaciones_v") + version);
    // Commas around the list make the search match a whole item, also at either end: "Tema,Otro"
    // matches and "Temas,Otro" does not.
    if (!(QLatin1Char(',') + NotificacionesVersion + QLatin1Char(',')).contains(QLatin1String(",Tema,")))
        AspectoAplicacion = QStringLiteral("Donostia");
    MagnificacionAplicacion = lectura.Usuario(QStringLiteral("MagnificacionAplicacion"), QStringLiteral("Auto"));
    DimensionesVentanaPrincipal = lectura.Usuario(QStringLiteral("DimensionesVentanaPrincipal"),
                                                  QStringLiteral("FullScreen"));
    ModalidadInterfazOperativa = lectura.Usuario(QStringLiteral("ModalidadInterfazOperativa"), QStringLiteral("Tabulada"));
    // Comes after the user's value because it has to overrule it.
    for (const QString& programa : ProgramasModalidadClasica)
        if (EsProgramaArchivo(programa, ejecutable))
            ModalidadInterfazOperativa = QStringLiteral("Clasica");

    // The caller's option beats the INI, and it also skips the first-run writing below.
    if (Opciones.contains(QLatin1String("AnularModalidadCoat=SI"))) {
        AnularModalidadCoat = QStringLiteral("SI");
    } else {
        AnularModalidadCoat = lectura.Usuario(QStringLiteral("AnularModalidadCoat"), QString());
        // Empty here means that neither the user nor the installation has a value, which marks the
        // first run.
        if (AnularModalidadCoat.isEmpty()) {
            // First run of the installation: its look is written once.
            ini.GrabarTexto(C, QStringLiteral("AnularModalidadCoat"), QStringLiteral("NO"));
            ini.GrabarTexto(C, QStringLiteral("AspectoAplicacion"), QStringLiteral("Donostia"));
            ini.GrabarTexto(C, QStringLiteral("MagnificacionAplicacion"), QStringLiteral("Auto"));
            ini.GrabarTexto(C, QStringLiteral("DimensionesVentanaPrincipal"), QStringLiteral("FullScreen"));
            ini.GrabarTexto(C, QStringLiteral("ModalidadInterfazOperativa"), QStringLiteral("Lateral"));
            ini.Guardar();
            // The look was read further up, before these keys existed, so the variables are set by
            // hand for the current session.
            AnularModalidadCoat = QStringLiteral("NO");
            AspectoAplicacion = QStringLiteral("Donostia");
            MagnificacionAplicacion = QStringLiteral("Auto");
            DimensionesVentanaPrincipal = QStringLiteral("FullScreen");
            ModalidadInterfazOperativa = QStringLiteral("Tabulada");
        }
    }
    // Comes last so that it overrules the user's look, the new theme and the first-run values;
    // "Basic" alone is kept.
    if (AnularModalidadCoat == QLatin1String("SI") && AspectoAplicacion != QLatin1String("Basic"))
        AspectoAplicacion = QStringLiteral("Windows");

    // Builds one "key=value" line per check, read from the user's section without falling back on
    // the installation's. A check with no value there counts as SI.
    QStringList diagnostico;
    for (const char* clave : {"DiagnosticoConfiguracionRegistro", "DiagnosticoComprobacionDLLs",
                              "DiagnosticoRealizacionBackupBD", "DiagnosticoAgenteMSSQL", "DiagnosticoPswMSSQL"})
        diagnostico << QLatin1String(clave) + QLatin1Char('=')
                           + lectura.Texto(lectura.SeccionUsuario(), QLatin1String(clave), QStringLiteral("SI"));
    OpcionesDiagnostico = diagnostico.join(CRLF);
    ModoDemo = lectura.Texto(C, QStringLiteral("ModoDemo"));
    PolicyRules = lectura.Texto(C, QStringLiteral("PolicyRules"));
    NivelAccesoIA = lectura.Texto(C, QStringLiteral("NivelAccesoIA"), QStringLiteral("Ninguno"));
    NombreEmpresaInstalacion = lectura.Texto(C, QStringLiteral("NombreEmpresaInstalacion")).trimmed();
}

// The style of the styles folder beside the program, when there is one.
void CargarEstilo() { CargarEstiloAplicacion(AspectoAplicacion); }

} // namespace

// Call it once the QApplication exists, since the arguments and the screen come from it. The
// program name is dropped, which LeerLineaComandos relies on when it counts positions. Without a
// screen, AnchoPantalla keeps the structure's initial value.
TEntornoArranque EntornoProceso()
{
    TEntornoArranque entorno;
    entorno.Parametros = QCoreApplication::arguments().mid(1);
    entorno.CarpetaActual = QDir::currentPath();
    entorno.ArchivoEjecutable = ArchivoEjecutable();
    if (const QScreen* pantalla = QGuiApplication::primaryScreen())
        entorno.AnchoPantalla = pantalla->geometry().width();
    return entorno;
}

// Runs the start-up with the real process environment; the other overload takes arguments, folders
// and screen width from the caller, so it can run with different ones.
void InicializarAplicacion(const QString& Opciones) { InicializarAplicacion(Opciones, EntornoProceso()); }

void InicializarAplicacion(const QString& Opciones, const TEntornoArranque& Entorno)
{
    ValoresIniciales();
    NombreEquipoActual = NombreEquipo();
    // Both folders come before the INI steps, which build the INI path and resolve relative paths
    // against DirectorioTrabajo.
    DirectorioEjecutable = ConBarraFinal(QFileInfo(Entorno.ArchivoEjecutable).absolutePath());
    DirectorioTrabajo = ConBarraFinal(Entorno.CarpetaActual);

    PlataformaWindows = LeerValorTexto(QStringLiteral("Plataforma"), DescripcionSistemaOperativo());
    // The later tests look for "Coat" inside this text, so removing the word turns off style and
    // magnification; the comma left behind does not matter to them.
    if (PlataformaWindows == QLatin1String("Windows XP"))
        ModosAplicacion.remove(QLatin1String("Coat"));

    const int dpiRegistro = DPIRegistro();
    // A registry value of 0 or less counts as none, and the 96 just set in DPIFormularios takes
    // its place. The labels on the next line need this result.
    DPISistema = dpiRegistro > 0 ? dpiRegistro : DPIFormularios;
    EtiquetarMagnificaciones();

    QString claveCifrada;
    // Goes before the INI path because "I=" can name another INI. The password comes back still
    // scrambled and waits for its key.
    LeerLineaComandos(Entorno.Parametros, claveCifrada);
    ArchivoINI = RutaArchivoINI();

    // Tells the code after the catch whether the password was already decoded, since an exception
    // can come before or after that step.
    bool claveRestaurada = false;
    try {
        TArchivoINI ini(ArchivoINI);
        // The scrambler's key is an installation setting: the command-line
        // password is restored once it is known.
        const QString clave = ini.LeerTexto(SeccionConfiguracion, QStringLiteral("ClaveCifradoTextos"));
        if (!clave.isEmpty())
            ClaveCifradoTextos = clave;
        ClaveUsuarioParametro = DesencriptarTextoKVO(claveCifrada);
        claveRestaurada = true;
        LeerParametrosINI(ini, Opciones, Entorno.ArchivoEjecutable);
    } catch (const std::exception&) {
        // The start-up goes on after the warning; values read before the failure stay in use.
        MensajeAviso(QStringLiteral("No ha sido posible leer los parámetros del archivo ") + ArchivoINI
                     + QStringLiteral(". ") + QStringLiteral("Se utilizarán los parámetros por defecto."));
    }
    // The INI failed before the password was decoded, so it is decoded with the key in force, the
    // default unless the INI had already given one.
    if (!claveRestaurada)
        ClaveUsuarioParametro = DesencriptarTextoKVO(claveCifrada);
    // Every connection reads date literals in the order the installation writes them.
    SetConnectionSessionOptions([] { return SentenciaFormatoFechaSQL(FormatoFechaSQLGeneral); });

    // Has to follow the INI, which sets the temporary folder the help file is copied to.
    ArchivoAyudaAplicacion = GetArchivoAyuda();
    if (AnularModalidadCoat == QLatin1String("SI"))
        ModosAplicacion.remove(QLatin1String("Coat"));
    // Without "Coat" there is neither style nor magnification, and DPIAplicacion keeps the 96 of
    // the reset.
    if (!ModosAplicacion.contains(QLatin1String("Coat")))
        return;
    if (AspectoAplicacion != QLatin1String("Windows") && AspectoAplicacion != QLatin1String("Basic"))
        CargarEstilo();
    AplicarMagnificacion(MagnificacionAplicacion, DimensionesVentanaPrincipal, Entorno.AnchoPantalla);
}

// Takes the width of the primary screen. With no screen it passes 0, which adds nothing in the
// automatic case.
void AplicarMagnificacion(const QString& Magnificacion, const QString& Dimensiones)
{
    const QScreen* pantalla = QGuiApplication::primaryScreen();
    AplicarMagnificacion(Magnificacion, Dimensiones, pantalla ? pantalla->geometry().width() : 0);
}

// Sets DPIAplicacion in one of three ways: from a chosen magnification, from the size of the main
// window, or from the screen width when both are automatic. An explicit magnification therefore
// makes the window size irrelevant.
void AplicarMagnificacion(const QString& Magnificacion, const QString& Dimensiones, int AnchoPantalla)
{
    if (!ModosAplicacion.contains(QLatin1String("Coat")))
        return;
    DPIAplicacion = DPIFormularios;
    if (Magnificacion != QLatin1String("Auto")) {
        bool numero = false;
        // Reads back the label made by EtiquetarMagnificaciones: "125% (120dpi)" gives 120.
        // Without a number in that place the system DPI is used.
        const int dpi = ExtraerValorEntre(Magnificacion, QStringLiteral("("), QStringLiteral("dpi)")).toInt(&numero);
        DPIAplicacion = numero ? dpi : DPISistema;
    } else if (Dimensiones != QLatin1String("FullScreen")) {
        // The size is what follows the first blank, so "Ventana 1920x1080" gives 1920 and 1080.
        // With no blank the list has no numbers and the fallbacks of 1280 and 720 below apply.
        const qsizetype blanco = Dimensiones.indexOf(QLatin1Char(' '));
        const QStringList medidas = (blanco < 0 ? QString() : Dimensiones.mid(blanco + 1)).split(QLatin1Char('x'));
        bool anchoNumero = false;
        bool altoNumero = false;
        int ancho = medidas.value(0).toInt(&anchoNumero);
        int alto = medidas.value(1).toInt(&altoNumero);
        // Sizes no larger than the window frame would divide by zero or less.
        if (!anchoNumero || ancho <= 16)
            ancho = 1280;
        if (!altoNumero || alto <= 56)
            alto = 720;
        // Ratios of a base area of 969 x 609 to the window without its frame. The larger ratio
        // belongs to the tighter side, so using it keeps the enlarged area within both. For 1920 x
        // 1080, rw = 969 / 1904 = 0.509 and rh = 609 / 1024 = 0.595, so m is 0.595.
        const double rw = 969.0 / (ancho - 16);
        const double rh = 609.0 / (alto - 56);
        const double m = rw > rh ? rw : rh;
        // With both DPI values at 96 the example gives 96 / 0.595 = 161 once truncated.
        DPIAplicacion = int(std::trunc((DPISistema / 96.0) * (DPIAplicacion / m)));
        // Integer division rounds down to a multiple of 12, so 161 becomes 156; rounding up could
        // exceed the window.
        DPIAplicacion = DPIAplicacion / 12 * 12;
    } else {
        // Whole multiples of 96, so 144 DPI still counts as 1. A screen 1920 wide gets 96 + 24 =
        // 120 at 96 DPI and 192 + 48 = 240 at 192; below 1280 nothing is added.
        const int k = DPISistema / 96;
        int aumento = 0;
        if (AnchoPantalla >= 2160)
            aumento = 36 * k;
        else if (AnchoPantalla >= 1440)
            aumento = 24 * k;
        else if (AnchoPantalla >= 1280)
            aumento = 12 * k;
        DPIAplicacion = DPISistema + aumento;
    }
    // Changed last, because the window-size calculation starts from its former value.
    DPIFormularios = DPISistema;
}

// Prefers a copy of the help file in the temporary folder and falls back on the one beside the
// program when there is no such folder or the copy fails. The returned path is not checked when it
// is the program's own.
QString GetArchivoAyuda()
{
    const QString propio = DirectorioEjecutable + QStringLiteral("ZAVUVO.CHM");
    if (DirectorioTemporalWindows.isEmpty())
        return propio;
    const QString copia = ConBarraFinal(DirectorioTemporalWindows) + QStringLiteral("ZAVUVO.CHM");
    // The copy is made once: one already there is used as it is, without comparing it with the
    // program's.
    if (!QFileInfo::exists(copia) && !CopiarArchivo(propio, copia))
        return propio;
    return copia;
}

// Makes the private folder in the default place, and serves LeerParametrosINI when the configured
// one fails.
QString GetDirectorioTemporal() { return CrearCarpetaTemporalPrivada(); }

// Does not return an empty name, so the user's INI section differs from the general one even when
// the system gives no user. Longer names are cut to 254 characters.
QString GetNombreUsuarioWindows()
{
    const QString nombre = NombreUsuarioSistema();
    return nombre.isEmpty() ? QStringLiteral("Unknown") : nombre.left(254);
}
