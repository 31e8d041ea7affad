/*
 * Builds a plain-text report of installation problems and shows it if there is anything to tell.
 * DiagnosticoInstalacionOK passes its option groups to Informe, which joins the lines of the
 * helpers whose group is named in the options and whose user switch allows the check. Each helper
 * returns an empty string when it finds nothing, so an empty report means success. The report has
 * two parts, client libraries first and the database server second, each with its own heading.
 * Settings come from the user's options and the INI file, and several checks branch on whether the
 * embedded engine is in use.
 */
#include "manager/GENEDIAG.h"

#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "platform/db/odbc/OdbcConnectionString.h"
#include "platform/rtl/NumConv.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Titulo = QStringLiteral("Diagnóstico de la Instalación");

// The user's switch of a check ("SI"/"NO"), empty when not set.
QString Interruptor(const QString& Nombre) { return LeerValorTexto(Nombre, OpcionesDiagnostico).trimmed(); }

// The provider name is compared without regard to case, so "sqlite" counts as the embedded engine
// as well.
bool MotorIncorporado() { return ProviderMSSQL.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0; }

// A missing key gives the empty default, so callers can't tell an absent setting from an empty one
// and treat both as not configured.
QString ValorINI(const QString& Clave) { return TModuloDatos::LeerValorArchivoINI(ArchivoINI, Clave, QString()); }

// The client libraries the suite needs: on this system, the SQL Server
// driver of the ODBC driver manager (only a server installation uses it).
QString AnomaliasLibrerias()
{
    // The embedded engine needs no driver, so the lookup is tried only for a server installation,
    // and an empty driver name is what counts as not registered.
    if (MotorIncorporado() || !FreeTdsDriver().isEmpty())
        return QString();
    return QStringLiteral(" - ") +
           QStringLiteral("La librería FreeTDS (controlador ODBC de SQL Server) no está registrada en este equipo.") +
           CRLF;
}

// Has three outcomes: no service name configured gives advice on where to set it, "Externo" skips
// the check, and any other name leads to a query for a running agent process.
QString LineasAgente()
{
    const QString servicio = ValorINI(QStringLiteral("NombreServicioAgenteMSSQL"));
    if (servicio.isEmpty())
        return QStringLiteral("- No tiene configurado el sistema de alerta sobre la actividad del Agente de SQL Server ") +
               QStringLiteral("(Gestor de Aplicaciones/Configuración/Configuración de Sistema/Microsoft SQL Server)") +
               CRLF;
    if (servicio == QLatin1String("Externo"))
        return QString();
    // The query runs in silent mode and reports failure inside its result text, so the text has to
    // be tested for the "Error." prefix before it can be taken as rows.
    const QString resultado = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT * FROM master.dbo.sysprocesses WHERE program_name LIKE '%agent%generic%'"),
        QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa"));
    const bool error = resultado.startsWith(QLatin1String("Error."));
    if (!resultado.isEmpty() && !error)
        return QString();
    QString lineas = QStringLiteral("- El servicio de Agente de SQL Server no está iniciado. ") +
                     QStringLiteral("Este servicio es necesario para realizar copias de seguridad periódicas.") + CRLF;
    // A failed query also ends up here, because the agent could not be confirmed; its error text
    // is added in brackets so the reader can tell this from an agent that is merely stopped.
    if (error)
        lineas += u'(' + resultado + u')' + CRLF;
    return lineas;
}

// What a password keeps from outside programs on a server, the data
// folder's permissions keep on the embedded engine.
QString LineasClave()
{
    if (!MotorIncorporado())
        return ClaveUsuarioSQL.isEmpty()
                   ? QStringLiteral("- No hay definida una contraseña para MS SQL Server. ") +
                         QStringLiteral("Una contraseña evitará accesos no deseados a los datos del sistema desde una "
                                        "aplicación externa.") +
                         CRLF
                   : QString();
    const QFileInfo carpeta(NombreServidorSQL);
    // One permission bit for other users is enough to produce the line: a folder with mode 0755 is
    // reported, one with 0750 is not. Group permissions are not looked at, and a name that isn't
    // an existing folder gives no line.
    if (NombreServidorSQL.isEmpty() || !carpeta.isDir() ||
        !(carpeta.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)))
        return QString();
    return QStringLiteral("- La carpeta de datos ") + NombreServidorSQL +
           QStringLiteral(" es accesible para otros usuarios del equipo. ") +
           QStringLiteral("Restringir su acceso evitará accesos no deseados a los datos del sistema desde una "
                          "aplicación externa.") +
           CRLF;
}

} // namespace

TfGENEDIAG::TfGENEDIAG(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fGENEDIAG"));
    SetCaption(Titulo);
    // Only a holder: freed when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    OnActivate = [this](TComponent* s) { FormActivate(s); };
    // The first living instance holds the global pointer. A later one leaves it alone, and the
    // destructor clears it only if it points to the object being destroyed.
    if (!fGENEDIAG)
        fGENEDIAG = this;
}

TfGENEDIAG::~TfGENEDIAG()
{
    if (fGENEDIAG == this)
        fGENEDIAG = nullptr;
}

void TfGENEDIAG::FormActivate(TComponent*) { repaint(); }

void TfGENEDIAG::RegistrarBrowser(const QString&) {}

QString TfGENEDIAG::LineasCopiasSeguridad(const QString& Carpeta, const QString& BasesDatos, TDateTime Hoy)
{
    QString lineas;
    // The cast drops the time of day, so ages are measured from midnight and the result doesn't
    // depend on the hour at which the check runs.
    const TDateTime hoy = static_cast<int>(Hoy);
    for (const QString& base : BasesDatos.split(u'·', Qt::SkipEmptyParts)) {
        const QString nombre = base.trimmed();
        if (nombre.isEmpty())
            continue;
        // The newest copy: with none the age counts from day zero.
        TDateTime ultima = 0;
        // Subfolders are searched too, and the age comes from the file's modification time, not
        // from any date in its name.
        QDirIterator it(Carpeta, {nombre + QStringLiteral("_*.bak")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ultima = qMax(ultima, QDateTimeToDateTime(it.fileInfo().lastModified()));
        }
        const double dias = hoy - ultima;
        // With today as day 45000, a copy from 44999.75 (yesterday at 18:00) is 0.25 days old and
        // passes, while one from 44998.75 is 1.25 days old and is reported. With no copy at all
        // the age is the full 45000.
        if (dias > 1)
            lineas += QStringLiteral("- La base de datos ") + nombre +
                      QStringLiteral(" no tiene copia de seguridad desde hace ") + FloatToStr(dias) +
                      QStringLiteral(" días.") + CRLF;
    }
    return lineas;
}

QString TfGENEDIAG::Informe(const QString& Opciones)
{
    // The registry values and the clock synchronisation of the
    // "Configuracion" group have no counterpart on this system.
    QString anomalias;
    if (Opciones.contains(QLatin1String("RegistroDLL")) &&
        Interruptor(QStringLiteral("DiagnosticoComprobacionDLLs")) == QLatin1String("SI"))
        anomalias += AnomaliasLibrerias();
    QString informe;
    if (!anomalias.isEmpty())
        informe = QStringLiteral("Las siguientes anomalías han sido detectadas en el Registro de Windows:") + CRLF +
                  CRLF + anomalias;

    if (Opciones.contains(QLatin1String("MotorBaseDatos"))) {
        QString lineas;
        const QString carpeta = ValorINI(QStringLiteral("UbicacionArchivosCopia"));
        // Without a configured copy folder the check is skipped; otherwise each database would be
        // reported as never copied.
        if (Interruptor(QStringLiteral("DiagnosticoRealizacionBackupBD")) == QLatin1String("SI") && !carpeta.isEmpty())
            lineas += LineasCopiasSeguridad(carpeta, ValorINI(QStringLiteral("BasesDatos")), Date());
        // The embedded engine has no agent: its copies are not the server's jobs.
        if (!MotorIncorporado() && !VersionSQLServer.contains(QLatin1String("Express Edition")) &&
            Interruptor(QStringLiteral("DiagnosticoAgenteMSSQL")) == QLatin1String("SI"))
            lineas += LineasAgente();
        // This switch works the other way round from the others: only an explicit "NO" turns the
        // check off, so a user who never set it still gets it. The others need an explicit "SI".
        if (Interruptor(QStringLiteral("DiagnosticoPswMSSQL")) != QLatin1String("NO"))
            lineas += LineasClave();
        if (!lineas.isEmpty()) {
            // The blank line is added only when the library part came first, so a report with the
            // server part alone starts at its heading.
            if (!informe.isEmpty())
                informe += CRLF + CRLF;
            informe += QStringLiteral("Las siguientes anomalías han sido detectadas en Microsoft SQL Server ") +
                       QStringLiteral("y deben ser reconfiguradas manualmente: ") + CRLF + CRLF + lineas;
        }
    }
    return informe;
}

bool TfGENEDIAG::DiagnosticoInstalacionOK(const QString& Opciones)
{
    const QString informe = Informe(Opciones);
    if (informe.isEmpty())
        return true;
    MostrarDetalle(informe, Titulo, QString());
    return false;
}
