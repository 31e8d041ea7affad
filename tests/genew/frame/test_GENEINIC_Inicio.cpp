/*
 * Checks what InicializarAplicacion makes of the command line, the INI file, the registry and the
 * screen width. The tests write the files they need into temporary folders, start the program
 * through Iniciar and compare the global settings, the files left on disk and the messages shown;
 * one of them calls AplicarMagnificacion directly. AvisosAnotados catches the messages, and
 * FechaLeida asks a real connection how it reads a date after a start. The globals outlive each
 * fixture, so what a test leaves in them can reach the next one.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"
#include "platform/os/TRegistro.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the place of the program's dialogs for as long as it lives and keeps the texts instead of
// showing them. The constructor installs the object and remembers the previous one, which the
// destructor puts back, so nested objects must end in reverse order. mensajes is declared first
// and thus already exists when SetDialogos makes the object reachable.
class AvisosAnotados : public TDialogos {
public:
    AvisosAnotados() : m_anteriores(SetDialogos(this)) {}
    ~AvisosAnotados() override { SetDialogos(m_anteriores); }
    void MostrarMensaje(const QString& texto) override { mensajes << texto; }
    QStringList mensajes;

private:
    TDialogos* m_anteriores;
};

// The date a connection opened now reads in a text (as yyyy-mm-dd).
QString FechaLeida(const QString& texto)
{
    // The result depends on the connection options left by the last start, so call this after
    // Iniciar. Style 120 writes year-month-day and ten characters leave out the time: 05/03/2024
    // comes back as 2024-03-05 when the day goes first and as 2024-05-03 when the month does.
    // datos is declared before q, so the query is gone before its folder is deleted.
    QTemporaryDir datos;
    RegisterSqliteProvider();
    TADOQuery q;
    q.SetConnectionString("Provider=SQLite;Initial Catalog=master;Data Source=" + datos.path());
    q.SQL().SetText("SELECT CONVERT(VARCHAR(10), CONVERT(DATETIME, '" + texto + "'), 120)");
    q.Open();
    return q.Fields(0)->AsString();
}

QByteArray Leer(const QString& archivo)
{
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test two separate folders: instalacion is the current folder, where the INI file
// lives, and programa holds the executable's path and the registry file. avisos is the last
// member, hence installed after the folders exist and removed before they go.
class Arranque : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instalacion.isValid());
        ASSERT_TRUE(programa.isValid());
        SetArchivoRegistro(programa.filePath("registro.json"));
        GradoSilencioProceso.clear();
    }
    // Undoes what belongs to the whole process: the registry file, the options of later
    // connections and the style sheet of the one QApplication.
    void TearDown() override
    {
        SetArchivoRegistro(QString());
        SetConnectionSessionOptions(nullptr);
        qApp->setStyleSheet(QString());
    }

    QString Carpeta() const { return instalacion.path() + QLatin1Char('/'); }
    QString Seccion() const { return QStringLiteral("Configuración ") + GetNombreUsuarioWindows(); }

    TEntornoArranque Entorno(const QStringList& parametros = {}, const QString& binario = "quorix") const
    {
        TEntornoArranque entorno;
        entorno.Parametros = parametros;
        entorno.CarpetaActual = instalacion.path();
        // The executable need not exist, but its name counts: ZAVUVO forces the classic interface
        // mode. The width below is what the Auto magnification works from at full screen.
        entorno.ArchivoEjecutable = programa.filePath(binario);
        entorno.AnchoPantalla = 1920;
        return entorno;
    }

    // An INI file of the installation, lines joined by CR LF, in UTF-8.
    void EscribirINI(const QStringList& lineas, const QString& nombre = "ZAVUVO.INI")
    {
        QFile f(instalacion.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((lineas.join("\r\n") + "\r\n").toUtf8());
    }

    void Iniciar(const QStringList& parametros = {}, const QString& opciones = "AnularModalidadCoat=NO",
                 const QString& binario = "quorix")
    {
        InicializarAplicacion(opciones, Entorno(parametros, binario));
    }

    QTemporaryDir instalacion;
    QTemporaryDir programa;
    AvisosAnotados avisos;
};

} // namespace

// The two ways of writing parameters do not mix. By position, the first is skipped, the second is
// the user, the third the encrypted password, and a fourth is ignored. When the first has the form
// key=value, loose ones are ignored, even if the key is unknown, as in X=1. Keys match in either
// case and a repeated one takes its last value, so U=ANA U=LUIS gives LUIS. The rows run in one
// process, so they also prove that values of the previous start are cleared.
TEST_F(Arranque, LineaDeComandos)
{
    ASSERT_TRUE(QDir(instalacion.path()).mkdir("cfg"));
    const QString clave = TfGENEINIC::EncriptarTextoKVO("clave1");
    const QString otroINI = Carpeta() + "cfg/OTRO.INI";
    const struct {
        QStringList parametros;
        QString usuario, claveUsuario, ini, idioma, archivoINI;
    } casos[] = {
        {{}, "", "", "", "", Carpeta() + "ZAVUVO.INI"},
        {{"ZAVUVO", "ANA", clave, "sobra"}, "ANA", "clave1", "", "", Carpeta() + "ZAVUVO.INI"},
        {{"u=ANA"}, "ANA", "", "", "", Carpeta() + "ZAVUVO.INI"},
        {{"U=ANA", "LUIS"}, "ANA", "", "", "", Carpeta() + "ZAVUVO.INI"},
        {{"X=1", "ANA", clave}, "", "", "", "", Carpeta() + "ZAVUVO.INI"},
        {{"U=ANA", "U=LUIS", "p=" + clave, "t=EN", "I=OTRO.INI"}, "LUIS", "clave1", "OTRO.INI", "EN",
         Carpeta() + "OTRO.INI"},
        {{"I=" + otroINI}, "", "", otroINI, "", otroINI},
        {{"I=cfg/OTRO.INI"}, "", "", "cfg/OTRO.INI", "", otroINI},
    };
    for (const auto& c : casos) {
        const QString caso = c.parametros.join(' ');
        Iniciar(c.parametros);
        EXPECT_EQ(CodigoUsuarioParametro, c.usuario) << caso.toStdString();
        EXPECT_EQ(ClaveUsuarioParametro, c.claveUsuario) << caso.toStdString();
        // ArchivoINIParametro keeps the text as typed, while ArchivoINI is the resolved path: an
        // absolute name stays as it is and a relative one starts from the installation folder.
        EXPECT_EQ(ArchivoINIParametro, c.ini) << caso.toStdString();
        EXPECT_EQ(IdiomaParametro, c.idioma) << caso.toStdString();
        EXPECT_EQ(ArchivoINI, c.archivoINI) << caso.toStdString();
    }
    EXPECT_EQ(DirectorioTrabajo, Carpeta());
    EXPECT_EQ(DirectorioEjecutable, programa.path() + "/");
    EXPECT_TRUE(avisos.mensajes.isEmpty()) << avisos.mensajes.join('|').toStdString();
}

TEST_F(Arranque, ReglasDeLosValoresDelINI)
{
    EscribirINI({"[Microsoft SQL Server]",
                 "NombreServidorSQL=SERVIDOR\\SQLEXPRESS",
                 "AliasBaseDatosGeneral=GEN",
                 "CodigoUsuarioSQL=",
                 "ClaveUsuarioSQL=",
                 "PasswordInicioSesion=" + TfGENEINIC::EncriptarTextoKVO("secreta"),
                 "ProviderMSSQL=",
                 "PathBaseDatosGeneral=estructura/",
                 "NombreIntercalacionMSSQL=",
                 "NivelAislamientoTransaccionesMSSQL=",
                 "ReplicacionBDActivada=",
                 "",
                 "[Configuración]",
                 "AutenticacionWindows=si",
                 "ModoAdministradorActivado=SI",
                 "VisualizacionPreviaActivada=",
                 "FormatoFechaSQL=dd/mm/yyyy",
                 "RegistrarAccesoATablas=CLIENTES,ARTICULO",
                 "RetardoGrabacionPDF=abc",
                 "RegistroAccesoHorizonte=x3",
                 "DireccionEMailSoporte= ayuda@distribuidor.es ",
                 "PermitirClaveSMTPSinTLS=SI",
                 "ArchivoAutoridadesSMTP=certificados/ca.pem",
                 "NombreEmpresaInstalacion= Ferreteria Ruiz SL ",
                 "DireccionGeocodificacion= http://127.0.0.1:8080/buscar// ",
                 "DireccionSitioMapas=",
                 "AnularModalidadCoat=NO"});
    Iniciar();
    EXPECT_TRUE(avisos.mensajes.isEmpty());
    EXPECT_EQ(NombreServidorSQL, "SERVIDOR\\SQLEXPRESS") << "a server name is no path";
    EXPECT_EQ(AliasBaseDatosGeneral, "GEN");
    EXPECT_EQ(AliasBaseDatosTemporales, "GEN");
    EXPECT_EQ(CodigoUsuarioSQL, "sa");
    // ClaveUsuarioSQL is empty in this file, so the decrypted PasswordInicioSesion takes its
    // place; the second file has both, and there ClaveUsuarioSQL wins.
    EXPECT_EQ(ClaveUsuarioSQL, "secreta");
    EXPECT_EQ(ProviderMSSQL, "") << "no empty-to-default rule for the provider";
    EXPECT_EQ(PathBaseDatosGeneral, Carpeta() + "estructura/");
    EXPECT_EQ(PathBaseDatosActual, PathBaseDatosGeneral);
    EXPECT_EQ(NombreIntercalacionMSSQL, "SQL_Latin1_General_Cp1_CI_AI");
    EXPECT_EQ(NivelAislamientoTransaccionesMSSQL, "READ UNCOMMITTED");
    EXPECT_EQ(ReplicacionBDActivada, "NO");
    EXPECT_EQ(TipoBaseDatos, "Microsoft SQL Server");
    EXPECT_TRUE(BaseDatosSQL);
    EXPECT_FALSE(AutenticacionWindows) << "only \"SI\" counts";
    EXPECT_TRUE(ModoAdministradorActivado);
    EXPECT_FALSE(VisualizacionPreviaActivada) << "present and empty";
    EXPECT_TRUE(ActivarDescargaAutomatica) << "missing: default SI";
    EXPECT_EQ(FormatoFechaSQLGeneral, "dd/mm/yyyy");
    // The zero date follows the configured pattern when the day goes first; with yyyy-mm-dd, in
    // the second file, it is written month first and not year first.
    EXPECT_EQ(FechaCeroSQL, "30/12/1899 00:00:00");
    EXPECT_EQ(FechaLeida("05/03/2024"), "2024-03-05") << "connections read literals in the installation's format";
    EXPECT_EQ(RegistrarAccesoATablas.Count(), 2);
    EXPECT_EQ(RegistrarAccesoATablas[1], "ARTICULO");
    // The number read is multiplied by 1000, so 7 becomes 7000 in the second file. Text that is no
    // number leaves the default of 5000 here, whereas RegistroAccesoHorizonte falls to 0.
    EXPECT_EQ(RetardoGrabacionPDF, 5000);
    EXPECT_EQ(RegistroAccesoHorizonte, 0);
    EXPECT_EQ(NivelCapturaIncidencias, "Minimo");
    EXPECT_EQ(EnviarIncidenciasAKVO, "NO");
    EXPECT_EQ(NivelAccesoIA, "Ninguno");
    EXPECT_TRUE(DirectorioTemporalWindows.endsWith('/'));
    EXPECT_TRUE(QFileInfo(DirectorioTemporalWindows).isDir());
    EXPECT_EQ(DireccionEMailSoporte, "ayuda@distribuidor.es");
    EXPECT_TRUE(PermitirClaveSMTPSinTLS);
    EXPECT_EQ(ArchivoAutoridadesSMTP, Carpeta() + "certificados/ca.pem");
    EXPECT_EQ(NombreEmpresaInstalacion, "Ferreteria Ruiz SL");
    EXPECT_EQ(DireccionGeocodificacion, "http://127.0.0.1:8080/buscar");
    EXPECT_EQ(DireccionSitioMapas, "https://www.openstreetmap.org") << "present and empty";

    EscribirINI({"[Microsoft SQL Server]", "ClaveUsuarioSQL=" + TfGENEINIC::EncriptarTextoKVO("propia"),
                 "PasswordInicioSesion=" + TfGENEINIC::EncriptarTextoKVO("otra"), "[Configuración]",
                 "FormatoFechaSQL=yyyy-mm-dd", "RetardoGrabacionPDF=7", "RegistroAccesoHorizonte=12",
                 "AnularModalidadCoat=NO"});
    Iniciar();
    EXPECT_EQ(ClaveUsuarioSQL, "propia");
    EXPECT_EQ(ProviderMSSQL, "SQLOLEDB.1");
    EXPECT_EQ(CodigoUsuarioSQL, "sa");
    EXPECT_TRUE(VisualizacionPreviaActivada) << "missing: default SI";
    EXPECT_EQ(FechaCeroSQL, "12/30/1899 00:00:00");
    EXPECT_EQ(RetardoGrabacionPDF, 7000);
    EXPECT_EQ(RegistroAccesoHorizonte, 12);
    EXPECT_TRUE(RegistrarAccesoATablas.IsEmpty());
    // missing: the maker's address, no password without TLS, the system's authorities
    EXPECT_EQ(DireccionEMailSoporte, "soporte@quorixerp.es");
    EXPECT_FALSE(PermitirClaveSMTPSinTLS);
    EXPECT_TRUE(ArchivoAutoridadesSMTP.isEmpty());
    EXPECT_EQ(DireccionGeocodificacion, "https://nominatim.openstreetmap.org");
}

// The SQL date pattern ends up inside date literals: anything but a pattern
// of day, month and year is replaced by the default, with a warning.
TEST_F(Arranque, FormatoDeFechaSQLDelINI)
{
    // usado equals leido for the accepted patterns; a difference means the value was rejected. The
    // separator may be a slash, a hyphen or a dot and the year may have two or four digits, but a
    // time part, a day repeated in place of the month, or quotes send the value to mm/dd/yyyy.
    const struct {
        const char* leido;
        const char* usado;
    } casos[] = {
        {"dd/mm/yyyy", "dd/mm/yyyy"},
        {"yyyy-mm-dd", "yyyy-mm-dd"},
        {"dd.mm.yy", "dd.mm.yy"},
        {"dd/mm/yyyy\"'; DROP TABLE X; --\"", "mm/dd/yyyy"},
        {"dd/mm/yyyy hh:nn", "mm/dd/yyyy"},
        {"dd/dd/yyyy", "mm/dd/yyyy"},
        {"'dd'/mm/yyyy", "mm/dd/yyyy"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leido);
        EscribirINI({"[Configuración]", QString("FormatoFechaSQL=") + c.leido, "AnularModalidadCoat=NO"});
        // avisos lives for the whole test, so the warning of the previous row must go before this
        // start.
        avisos.mensajes.clear();
        Iniciar();
        EXPECT_EQ(FormatoFechaSQLGeneral, c.usado);
        const QStringList esperados = QString(c.leido) == c.usado
            ? QStringList()
            : QStringList{QString("El formato de fecha SQL «%1» del archivo de configuración no es válido. Se usa "
                                  "mm/dd/yyyy.")
                              .arg(c.leido)};
        EXPECT_EQ(avisos.mensajes, esperados);
    }
}

// The user's own section comes first, and a key that is empty or missing there falls back to the
// general section. The diagnostic options do not fall back: DiagnosticoPswMSSQL=NO stands in the
// general section and the result is still SI, whereas DiagnosticoAgenteMSSQL=NO, in the user's
// section, is obeyed.
TEST_F(Arranque, SeccionDelUsuarioYSuRespaldo)
{
    EscribirINI({"[Configuración]",
                 "MagnificacionAplicacion=150% (144dpi)",
                 "DimensionesVentanaPrincipal=HD 1280x720",
                 "ModalidadInterfazOperativa=Tabulada",
                 "AnularModalidadCoat=NO",
                 "DiagnosticoPswMSSQL=NO",
                 "",
                 "[" + Seccion() + "]",
                 "MagnificacionAplicacion=",
                 "ModalidadInterfazOperativa=Lateral",
                 "AspectoAplicacion=Oscuro",
                 "Notificaciones_v26_Wexo=Otra,Tema",
                 "DiagnosticoAgenteMSSQL=NO"});
    Iniciar();
    EXPECT_EQ(MagnificacionAplicacion, "150% (144dpi)") << "empty in the user's section";
    EXPECT_EQ(DimensionesVentanaPrincipal, "HD 1280x720") << "missing in the user's section";
    EXPECT_EQ(ModalidadInterfazOperativa, "Lateral");
    EXPECT_EQ(AspectoAplicacion, "Oscuro");
    EXPECT_EQ(NotificacionesVersion, "Otra,Tema");
    EXPECT_EQ(OpcionesDiagnostico, "DiagnosticoConfiguracionRegistro=SI\r\nDiagnosticoComprobacionDLLs=SI\r\n"
                                   "DiagnosticoRealizacionBackupBD=SI\r\nDiagnosticoAgenteMSSQL=NO\r\n"
                                   "DiagnosticoPswMSSQL=SI");
    EXPECT_EQ(DPIAplicacion, 144);
    EXPECT_EQ(DPIFormularios, 96);

    // The executable's name forces the classic interface mode.
    Iniciar({}, "AnularModalidadCoat=NO", "ZAVUVO");
    EXPECT_EQ(ModalidadInterfazOperativa, "Clasica");
}

// The styled mode shows as Coat in ModosAplicacion, and SI in either the INI or the options turns
// it off. With the mode on, an empty look, evo+ and Clasico become Windows, while Oscuro is kept
// if the notifications hold the exact item Tema; an empty list or Temas gives Donostia. With the
// mode off, Oscuro becomes Windows and Basic stays.
TEST_F(Arranque, EstiloYModoEstilizado)
{
    const struct {
        const char* aspecto;
        const char* notificaciones;
        const char* anular; // the INI value
        const char* opciones;
        const char* esperado;
        bool estilizado;
    } casos[] = {
        {"", "Tema", "NO", "", "Windows", true},
        {"evo+", "Tema,", "NO", "", "Windows", true},
        {"Clasico", "A,Tema", "NO", "", "Windows", true},
        {"Oscuro", "Tema", "NO", "", "Oscuro", true},
        {"Oscuro", "", "NO", "", "Donostia", true},
        {"Oscuro", "Temas", "NO", "", "Donostia", true},
        {"Oscuro", "Tema", "SI", "", "Windows", false},
        {"Basic", "Tema", "SI", "", "Basic", false},
        {"Oscuro", "Tema", "NO", "AnularModalidadCoat=SI", "Windows", false},
    };
    for (const auto& c : casos) {
        EscribirINI({"[Configuración]", "AnularModalidadCoat=" + QString(c.anular),
                     "MagnificacionAplicacion=150% (144dpi)", "[" + Seccion() + "]",
                     "AspectoAplicacion=" + QString(c.aspecto),
                     "Notificaciones_v26_Wexo=" + QString(c.notificaciones)});
        // No row expects 77, so the check fails if the start leaves the resolution untouched: it
        // must become 144, from the label, in styled mode and 96 without it.
        DPIAplicacion = 77;
        Iniciar({}, c.opciones);
        const std::string caso = std::string(c.aspecto) + "/" + c.notificaciones + "/" + c.anular + "/" + c.opciones;
        EXPECT_EQ(AspectoAplicacion, c.esperado) << caso;
        EXPECT_EQ(ModosAplicacion.contains("Coat"), c.estilizado) << caso;
        EXPECT_EQ(DPIAplicacion, c.estilizado ? 144 : 96) << caso;
    }
}

// The order of the runs matters. The first has the styled mode off and must leave no file; the
// second finds none and writes the initial keys; the third must read them back and leave the bytes
// unchanged.
TEST_F(Arranque, PrimeraEjecucionEscribeUnaSolaVez)
{
    const QString archivo = Carpeta() + "ZAVUVO.INI";
    Iniciar({}, "AnularModalidadCoat=SI");
    EXPECT_FALSE(QFile::exists(archivo)) << "styled mode forced off: nothing to write";

    Iniciar();
    EXPECT_TRUE(avisos.mensajes.isEmpty());
    const QByteArray escrito = Leer(archivo);
    EXPECT_EQ(escrito, QStringLiteral("[Configuración]\r\nAnularModalidadCoat=NO\r\nAspectoAplicacion=Donostia\r\n"
                                      "MagnificacionAplicacion=Auto\r\nDimensionesVentanaPrincipal=FullScreen\r\n"
                                      "ModalidadInterfazOperativa=Lateral\r\n")
                           .toUtf8());
    struct stat datos {};
    ASSERT_EQ(::stat(QFile::encodeName(archivo).constData(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 07777, mode_t(0660));
    EXPECT_EQ(AnularModalidadCoat, "NO");
    EXPECT_EQ(AspectoAplicacion, "Donostia");
    EXPECT_EQ(MagnificacionAplicacion, "Auto");
    EXPECT_EQ(DimensionesVentanaPrincipal, "FullScreen");
    // The file already says Lateral, but that value takes effect from the next start, checked
    // below.
    EXPECT_EQ(ModalidadInterfazOperativa, "Tabulada") << "this run";
    EXPECT_EQ(DPIAplicacion, 120) << "Auto at full screen on 1920 pixels";

    Iniciar();
    EXPECT_EQ(Leer(archivo), escrito) << "written once";
    EXPECT_EQ(ModalidadInterfazOperativa, "Lateral");
    EXPECT_EQ(AspectoAplicacion, "Donostia");
}

// A folder with the INI's name exists but cannot be read as a file, which gives one warning; a
// file that is simply absent gives none. The command line is still obeyed. The values differ from
// those of missing keys in a readable file: CodigoUsuarioSQL is empty and not sa, and
// VisualizacionPreviaActivada is false and not true.
TEST_F(Arranque, ArchivoINIIlegible)
{
    ASSERT_TRUE(QDir(instalacion.path()).mkdir("CARPETA.INI"));
    Iniciar({"I=CARPETA.INI", "P=" + TfGENEINIC::EncriptarTextoKVO("clave")});
    ASSERT_EQ(avisos.mensajes.size(), 1);
    EXPECT_EQ(avisos.mensajes[0], "No ha sido posible leer los parámetros del archivo " + Carpeta()
                                      + "CARPETA.INI. Se utilizarán los parámetros por defecto.");
    EXPECT_EQ(ClaveUsuarioParametro, "clave");
    EXPECT_EQ(NombreIntercalacionMSSQL, "SQL_Latin1_General_Cp1_CI_AI");
    EXPECT_EQ(NivelAislamientoTransaccionesMSSQL, "READ UNCOMMITTED");
    EXPECT_EQ(ReplicacionBDActivada, "NO");
    EXPECT_EQ(CodigoUsuarioSQL, "");
    EXPECT_FALSE(VisualizacionPreviaActivada);
    EXPECT_FALSE(BaseDatosSQL);
    EXPECT_EQ(ListaMagnificaciones.split(',').value(1), "100% (96dpi)");
    EXPECT_EQ(DPIAplicacion, 96);
    EXPECT_EQ(FechaLeida("05/03/2024"), "2024-05-03");
}

TEST_F(Arranque, InstalacionNuevaDelMotorEmbebido)
{
    const QString archivo = Carpeta() + "ZAVUVO.INI";
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORIX_FIXTURES "/../../installation/ZAVUVO.INI"), archivo));
    const QByteArray original = Leer(archivo);
    Iniciar();
    EXPECT_TRUE(avisos.mensajes.isEmpty());
    EXPECT_EQ(ProviderMSSQL, "SQLite");
    // With the SQLite provider the server name is a folder path under the installation; in the
    // rules test, with another provider, the same key is left as written.
    EXPECT_EQ(NombreServidorSQL, Carpeta() + "data") << "the data folder beside the INI file";
    EXPECT_EQ(AliasBaseDatosGeneral, "QUORIXGEN");
    EXPECT_EQ(AliasBaseDatosModelo, "QUORIXEMP");
    EXPECT_FALSE(AliasBaseDatosModelo.startsWith(AliasBaseDatosGeneral));
    EXPECT_EQ(CodigoUsuarioSQL, "sa");
    EXPECT_EQ(PathBaseDatosGeneral, Carpeta());
    EXPECT_EQ(FormatoFechaSQLGeneral, "mm/dd/yyyy");
    EXPECT_EQ(FechaLeida("05/03/2024"), "2024-05-03");
    EXPECT_EQ(ClaveCifradoTextos, ClaveCifradoTextosDefecto);
    EXPECT_TRUE(VisualizacionPreviaActivada);
    // The first run adds its keys at the end of "Configuración" and touches nothing else.
    const QByteArray despues = Leer(archivo);
    // This must hold before the next check, since mid() cuts at the old length and would compare
    // the wrong bytes if anything earlier had changed.
    ASSERT_TRUE(despues.startsWith(original));
    EXPECT_EQ(despues.mid(original.size()),
              "AnularModalidadCoat=NO\r\nAspectoAplicacion=Donostia\r\nMagnificacionAplicacion=Auto\r\n"
              "DimensionesVentanaPrincipal=FullScreen\r\nModalidadInterfazOperativa=Lateral\r\n");
}

// The encryption key is itself an INI setting and must be in force before the passwords are
// decrypted. In this file it stands after the SQL password, and the command-line password does not
// come from the file at all, so decoding each one on arrival would use the wrong key.
TEST_F(Arranque, ClaveDeCifradoDeLaInstalacion)
{
    ClaveCifradoTextos = "abcdef";
    const QString sql = TfGENEINIC::EncriptarTextoKVO("sqlpass");
    const QString linea = TfGENEINIC::EncriptarTextoKVO("mipass");
    // Back to the default, so that the start has to find the other key in the file. The next check
    // makes sure the two keys give different texts; otherwise the test would pass without using
    // the key.
    ClaveCifradoTextos = ClaveCifradoTextosDefecto;
    ASSERT_NE(sql, TfGENEINIC::EncriptarTextoKVO("sqlpass"));

    EscribirINI({"[Microsoft SQL Server]", "ClaveUsuarioSQL=" + sql, "[Configuración]", "ClaveCifradoTextos=abcdef",
                 "AnularModalidadCoat=NO"});
    Iniciar({"U=ANA", "P=" + linea});
    EXPECT_EQ(ClaveUsuarioSQL, "sqlpass");
    EXPECT_EQ(ClaveUsuarioParametro, "mipass");
    // TearDown does not touch this global; left changed, it would alter the texts that later tests
    // encrypt.
    ClaveCifradoTextos = ClaveCifradoTextosDefecto;
}

// The percentages start at the system resolution, 96 when the registry holds no AppliedDPI, and
// climb 12 per item. The step does not grow with the system, so at 120 the 200% item reads 120 +
// 96 = 216 and not 240.
TEST_F(Arranque, EtiquetasDeMagnificacion)
{
    Iniciar();
    EXPECT_EQ(DPISistema, 96);
    EXPECT_EQ(ListaMagnificaciones, "Auto,100% (96dpi),112% (108dpi),125% (120dpi),137% (132dpi),150% (144dpi),"
                                    "162% (156dpi),175% (168dpi),187% (180dpi),200% (192dpi)");
    for (const int dpi : {120, 144}) {
        TRegistro registro;
        ASSERT_TRUE(registro.AbrirClave("HKEY_CURRENT_USER", "\\Control Panel\\Desktop\\WindowMetrics\\", true));
        registro.GrabarEntero("AppliedDPI", dpi);
        Iniciar();
        EXPECT_EQ(DPISistema, dpi);
        const QStringList etiquetas = ListaMagnificaciones.split(',');
        EXPECT_EQ(etiquetas[1], QString("100% (%1dpi)").arg(dpi));
        EXPECT_EQ(etiquetas[2], QString("112% (%1dpi)").arg(dpi + 12));
        EXPECT_EQ(etiquetas[9], QString("200% (%1dpi)").arg(dpi + 96));
    }
}

// With Auto the result comes from the size in the dimensions label, or from the screen width for
// FullScreen; a label with no usable size counts as 1280x720, which gives 96. FullScreen also
// scales with the system: a width of 1920 gives 120 at 96 and 240 at 192. An explicit "150%
// (144dpi)" gives its own 144 and ignores window and screen. All this needs Coat in
// ModosAplicacion.
TEST_F(Arranque, AplicarMagnificacion)
{
    const struct {
        const char* magnificacion;
        const char* dimensiones;
        int ancho;
        int dpiSistema;
        int esperado;
    } casos[] = {
        {"Auto", "HD 1280x720", 1920, 96, 96},
        {"Auto", "VGA 640x480", 1920, 96, 60},
        {"Auto", "FHD 1920x1080", 1920, 96, 156},
        {"Auto", "WXGA+ 1440x900", 1920, 96, 132},
        {"Auto", "Rara", 1920, 96, 96},       // no size: 1280x720
        {"Auto", "Marco 16x56", 1920, 96, 96}, // no room inside the frame: 1280x720
        {"Auto", "FullScreen", 1920, 96, 120},
        {"Auto", "FullScreen", 1366, 96, 108},
        {"Auto", "FullScreen", 1024, 96, 96},
        {"Auto", "FullScreen", 2560, 96, 132},
        {"Auto", "FullScreen", 1920, 192, 240},
        {"150% (144dpi)", "FullScreen", 1024, 96, 144},
        {"150% (144dpi)", "VGA 640x480", 2560, 96, 144},
        {"125%", "FullScreen", 1920, 120, 120},
    };
    for (const auto& c : casos) {
        ModosAplicacion = "ADO,evo,Coat";
        DPISistema = c.dpiSistema;
        DPIFormularios = 96;
        AplicarMagnificacion(c.magnificacion, c.dimensiones, c.ancho);
        EXPECT_EQ(DPIAplicacion, c.esperado) << c.magnificacion << " " << c.dimensiones << " " << c.ancho;
        EXPECT_EQ(DPIFormularios, c.dpiSistema);
    }
    ModosAplicacion = "ADO,evo,";
    DPIAplicacion = 77;
    AplicarMagnificacion("150% (144dpi)", "FullScreen", 1920);
    EXPECT_EQ(DPIAplicacion, 77) << "not in styled mode";
    // The last row of the table left the system at 120; both globals go back to 96 for the tests
    // that follow.
    DPISistema = 96;
    DPIFormularios = 96;
}

TEST_F(Arranque, HojaDeEstiloYArchivoDeAyuda)
{
    ASSERT_TRUE(QDir(programa.path()).mkdir("Styles"));
    QFile paleta(programa.filePath("Styles/Oscuro.estilo"));
    ASSERT_TRUE(paleta.open(QIODevice::WriteOnly));
    paleta.write("[Estilo]\nNombre=Oscuro\n");
    paleta.close();
    const QByteArray hoja = "QWidget { color: #202020; }";
    QFile estilo(programa.filePath("Styles/Oscuro.qss"));
    ASSERT_TRUE(estilo.open(QIODevice::WriteOnly));
    estilo.write(hoja);
    estilo.close();
    ASSERT_TRUE(QDir(instalacion.path()).mkdir("tmp"));
    EscribirINI({"[Configuración]", "AnularModalidadCoat=NO", "DirectorioTemporalWindows=tmp",
                 "[" + Seccion() + "]", "AspectoAplicacion=Oscuro", "Notificaciones_v26_Wexo=Tema"});

    // Without a help file beside the program, the program's own path.
    Iniciar();
    EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8(hoja));
    // The folder named is shared: the program's files go to a private one inside it.
    const QString privada = Carpeta() + "tmp/quorix-" + QString::number(::geteuid()) + "/";
    EXPECT_EQ(DirectorioTemporalWindows, privada);
    struct stat datos {};
    ASSERT_EQ(::stat(QFile::encodeName(privada).constData(), &datos), 0);
    EXPECT_EQ(datos.st_mode & 07777, mode_t(0700)) << "only its owner enters";
    EXPECT_EQ(ArchivoAyudaAplicacion, programa.filePath("ZAVUVO.CHM"));

    QFile ayuda(programa.filePath("ZAVUVO.CHM"));
    ASSERT_TRUE(ayuda.open(QIODevice::WriteOnly));
    ayuda.write("ITSF");
    ayuda.close();
    Iniciar();
    EXPECT_EQ(ArchivoAyudaAplicacion, privada + "ZAVUVO.CHM");
    EXPECT_EQ(Leer(ArchivoAyudaAplicacion), "ITSF");

    // A style without a file leaves the look as it is.
    qApp->setStyleSheet(QString());
    EscribirINI({"[Configuración]", "AnularModalidadCoat=NO", "[" + Seccion() + "]", "AspectoAplicacion=Claro",
                 "Notificaciones_v26_Wexo=Tema"});
    Iniciar();
    EXPECT_EQ(AspectoAplicacion, "Claro");
    // The sheet is empty because it was cleared before this start; otherwise the one from Oscuro
    // would still be in place. The look keeps the name Claro even with no file for it.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}
