// Creation of databases, and full backups of a company database and their restore.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ExceptionText.h"

#include <QRegularExpression>
#include <memory>

namespace {

// Creates databases and makes or restores full backups by building SQL text and running it over
// separate connections to master or msdb. Database names used as identifiers pass through
// NombreEntreCorchetes, which throws unless they are plain identifiers; names and paths used as
// string values pass through this function, which doubles single quotes, so a'b becomes 'a''b'.
// Creation catches a failure, shows it and returns false. Backup and restore let exceptions reach
// their caller and return false when the file dialog does.
QString Literal(const QString& Texto)
{
    // QString::replace edits the string in place, so the doubling works on a copy.
    QString t = Texto;
    return u'\'' + t.replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

// Database and collation names come from settings and callers: only plain
// identifiers are let into a statement, and then bracketed.
bool EsIdentificador(const QString& Nombre)
{
    // One letter or underscore plus up to 127 more characters gives 128, the longest name SQL
    // Server takes. KVO12 passes; 12KVO, a-b and an empty name do not.
    static const QRegularExpression re(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_@#$]{0,127}$"));
    return re.match(Nombre).hasMatch();
}

// The pattern lets no closing bracket through, so the name needs no further escaping between the
// brackets. The throw comes before a statement with that name exists.
QString NombreEntreCorchetes(const QString& Nombre)
{
    if (!EsIdentificador(Nombre))
        throw EDatabaseError(QStringLiteral("El nombre de base de datos «%1» no es válido.").arg(Nombre));
    return u'[' + Nombre + u']';
}

// The major version in a server's @@VERSION text ("Microsoft SQL Server 2019
// (RTM) - 15.0.2000.5 ..." gives 15); 0 when the text is not a SQL Server's.
int VersionPrincipal(const QString& Version)
{
    // The number is taken after the first " - " that leads to digits, a point and a digit, so the
    // year in the product name is passed over. The Azure alternative covers servers whose text
    // lacks the word Server.
    static const QRegularExpression re(QStringLiteral("^\\s*Microsoft SQL (?:Server|Azure)\\b.*?\\s-\\s+(\\d+)\\.\\d"));
    const QRegularExpressionMatch m = re.match(Version);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// SELECT @@VERSION on that connection, blanks collapsed as the frame keeps it.
QString VersionServidor(TADOConnection& Conexion)
{
    // The query borrows the caller's connection, which must reach the server in question. With no
    // row the result is an empty text, which VersionPrincipal turns into 0.
    TADOQuery consulta;
    consulta.SetConnection(&Conexion);
    consulta.SQL().SetText(QStringLiteral("SELECT @@VERSION"));
    consulta.Open();
    return SustituirHastaEstable(QStringLiteral("  "), QStringLiteral(" "),
                                 consulta.Eof() ? QString() : consulta.Fields(0)->AsString());
}

// The statement that sets the compatibility level of a new database. Servers
// from 2014 on (version 12) refuse level 90 and take 100 at the lowest.
QString SentenciaNivelCompatibilidad(const QString& NombreBD, const QString& Version)
{
    // Version 15 takes this branch. Version 10, or 0 for a text that was not recognised, goes on
    // to the stored procedure below, which older servers also understand.
    if (VersionPrincipal(Version) >= 12)
        return QStringLiteral("ALTER DATABASE ") + NombreEntreCorchetes(NombreBD) +
               QStringLiteral(" SET COMPATIBILITY_LEVEL = 100");
    // 80 is the highest level SQL Server 2000 has, so it cannot be given 90.
    const QString nivel =
        Version.contains(QLatin1String("Microsoft SQL Server 2000")) ? QStringLiteral("80") : QStringLiteral("90");
    // The procedure receives the name as a string value, hence Literal here and brackets in the
    // ALTER DATABASE form.
    return QStringLiteral("EXEC sp_dbcmptlevel ") + Literal(NombreBD) + QStringLiteral(", ") + nivel;
}

// A query on msdb through a connection of its own, with no time-out.
std::unique_ptr<TADOQuery> ConsultaMsdb(TfGENEINIC& Marco)
{
    auto consulta = std::make_unique<TADOQuery>();
    // Working from msdb keeps this session out of the database being handled; a restore fails
    // while a session is using its target.
    consulta->SetConnectionString(Marco.GetADOConnectionString(QStringLiteral("msdb"), QString()));
    consulta->SetCommandTimeout(0);
    return consulta;
}

// Closes the progress window on every way out.
struct Progreso {
    TfGENEINIC& Marco;
    // Declare the guard after the "ON" message: from there it sends "OFF" on a normal return and
    // also while an exception unwinds.
    ~Progreso() { Marco.MensajeProgreso(QStringLiteral("OFF"), QString(), QString()); }
};

} // namespace

// Works in two stages with different messages: the first connects and creates, the second
// configures. A false from the second stage means that the database exists but its settings were
// not completed.
bool TfGENEINIC::CreacionBaseDatosOK(const QString& NombreBD)
{
    const QString fallo = QStringLiteral("¡Imposible crear la base de datos ") + NombreBD + QStringLiteral("!. Motivo:");
    const QString falloConfiguracion =
        QStringLiteral("¡Error configurando la base de datos ") + NombreBD + QStringLiteral("!. Motivo:");
    // A connection of its own on master: the company connection keeps its database.
    TADOConnection master;
    master.SetLoginPrompt(false);
    master.SetCommandTimeout(0);
    // Declared outside the first try because the second stage uses the bracketed name again.
    QString nombre;
    try {
        // The check runs inside the try so that a bad name ends in the error message and a false,
        // like a server failure.
        nombre = NombreEntreCorchetes(NombreBD);
        // COLLATE takes a bare word, neither quoted nor bracketed, so the pattern check is what
        // keeps other text out of the statement.
        if (!EsIdentificador(NombreIntercalacionMSSQL))
            throw EDatabaseError(QStringLiteral("La intercalación «%1» no es válida.").arg(NombreIntercalacionMSSQL));
        // The leading ? makes GetADOConnectionString use the rest, master, as the catalogue
        // exactly as written.
        master.SetConnectionString(GetADOConnectionString(QStringLiteral("?master"), QString()));
        master.Open();
        master.Execute(QStringLiteral("CREATE DATABASE ") + nombre + QStringLiteral("  COLLATE ") +
                       NombreIntercalacionMSSQL);
    } catch (const std::exception& e) {
        MensajeError(fallo + MotivoDe(e));
        return false;
    }
    try {
        // At start-up the frame has not read the server's version yet.
        const QString version = VersionSQLServer.isEmpty() ? VersionServidor(master) : VersionSQLServer;
        master.Execute(SentenciaNivelCompatibilidad(NombreBD, version));
        // Simple recovery lets the server reuse log space without log backups, which fits the full
        // backups made below.
        master.Execute(QStringLiteral("ALTER DATABASE ") + nombre + QStringLiteral(" SET RECOVERY SIMPLE"));
    } catch (const std::exception& e) {
        MensajeError(falloConfiguracion + MotivoDe(e));
        return false;
    }
    return true;
}

// With a model alias of KVO, company 12 gets KVO12, the name DatabaseNameEmpresa later looks for.
bool TfGENEINIC::CreacionBDEmpresaOK(int CodEmpresa)
{
    return CreacionBaseDatosOK(AliasBaseDatosModelo + QString::number(CodEmpresa));
}

QString TfGENEINIC::NombreArchivoBackup(const QString& Carpeta, const QString& NombreBaseDatos)
{
    QString carpeta = Carpeta;
    while (carpeta.size() > 1 && (carpeta.endsWith(u'/') || carpeta.endsWith(u'\\')))
        carpeta.chop(1);
    // In this format nn stands for minutes, since mm is already the month. The stamp has 14
    // digits, largest unit first, so the files of one database sort by time.
    return carpeta + QStringLiteral("/dbb_") + NombreBaseDatos + u'_' +
        FormatDateTime(QStringLiteral("yyyymmddhhnnss"), Now()) + QStringLiteral(".bak");
}

bool TfGENEINIC::DoBackupBaseDatos(const QString& NombreBaseDatos, const QString& Carpeta)
{
    auto consulta = ConsultaMsdb(*this);
    // An empty name means the database of the current company. The next line validates it before
    // the user is asked for a folder.
    const QString base = NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodigoEmpresaActual) : NombreBaseDatos;
    const QString nombre = NombreEntreCorchetes(base);
    QString carpeta = Carpeta;
    if (carpeta.isEmpty() &&
        !DlgAbrirArchivo(QStringLiteral("Seleccione la carpeta destino para la Copia de Seguridad"), carpeta,
                         QStringLiteral("Carpetas")))
        return false;
    const QString archivo = NombreArchivoBackup(carpeta, base);
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Copia de Seguridad de la Base de Datos"),
                    QStringLiteral("Generando...") + archivo);
    Progreso progreso{*this};
    // The server process writes the file, so the path is resolved on the server's machine and with
    // its permissions. FORMAT starts a new media set instead of appending to what the file held.
    consulta->SQL().SetText(QStringLiteral("BACKUP DATABASE ") + nombre + QStringLiteral("  TO DISK = ") +
                            Literal(archivo) + QStringLiteral("  WITH FORMAT"));
    consulta->ExecSQL();
    return true;
}

// Restores over the existing database while keeping its own files. It reads the current paths and
// logical names, then the logical names in the backup, and when the data names differ it redirects
// the files and renames them afterwards.
bool TfGENEINIC::DoRestoreBaseDatos(const QString& NombreBaseDatos, const QString& NombreArchivoBackup)
{
    auto consulta = ConsultaMsdb(*this);
    const QString base = NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodigoEmpresaActual) : NombreBaseDatos;
    const QString nombre = NombreEntreCorchetes(base);
    QString archivo = NombreArchivoBackup;
    if (archivo.isEmpty() &&
        !DlgAbrirArchivo(QStringLiteral("Seleccione el archivo de backup para restaurar"), archivo,
                         QStringLiteral("Archivos")))
        return false;
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Restauración de la Copia de Seguridad de la Base de Datos"),
                    QStringLiteral("Restaurando...") + archivo);
    Progreso progreso{*this};

    // The files of the database as it is now.
    QString archivoDatos, nombreDatos, archivoLog, nombreLog;
    consulta->SQL().SetText(QStringLiteral("SELECT * FROM sys.sysaltfiles WHERE dbid = DB_ID(") + Literal(base) +
                            u')');
    consulta->Open();
    for (; !consulta->Eof(); consulta->Next()) {
        // File 1 is the primary data file in SQL Server. The other row is taken for the log, so
        // the method counts on one data file and one log file.
        if (consulta->FieldByName(QStringLiteral("fileid"))->AsInteger() == 1) {
            archivoDatos = consulta->FieldByName(QStringLiteral("filename"))->AsString();
            nombreDatos = consulta->FieldByName(QStringLiteral("name"))->AsString();
        } else {
            archivoLog = consulta->FieldByName(QStringLiteral("filename"))->AsString();
            nombreLog = consulta->FieldByName(QStringLiteral("name"))->AsString();
        }
    }
    consulta->Close();
    // The logical names inside the backup.
    QString datosBackup, logBackup;
    // FILELISTONLY lists the files held in the backup and restores nothing. Type D marks data.
    consulta->SQL().SetText(QStringLiteral("RESTORE FILELISTONLY FROM DISK=") + Literal(archivo));
    consulta->Open();
    for (; !consulta->Eof(); consulta->Next()) {
        const QString logico = consulta->FieldByName(QStringLiteral("LogicalName"))->AsString();
        if (consulta->FieldByName(QStringLiteral("Type"))->AsString() == QLatin1String("D"))
            datosBackup = logico;
        else
            logBackup = logico;
    }
    consulta->Close();

    // Restoring a backup of KVO3 over KVO7 finds KVO3 against KVO7 and gives true. Restoring
    // KVO7's own backup gives false, and the plain statement is enough.
    const bool otraBase = datosBackup != nombreDatos;
    QString sentencia = QStringLiteral("RESTORE DATABASE ") + nombre + QStringLiteral("  FROM DISK = ") +
        Literal(archivo) + QStringLiteral("WITH REPLACE ");
    // Without MOVE the server would write to the paths recorded in the backup, which belong to the
    // database it came from. MOVE pairs a logical name in the backup with a physical path of the
    // target.
    if (otraBase)
        sentencia += QStringLiteral("\r\n,  MOVE ") + Literal(datosBackup) + QStringLiteral(" TO ") +
            Literal(archivoDatos) + QStringLiteral(",  MOVE ") + Literal(logBackup) + QStringLiteral(" TO ") +
            Literal(archivoLog);
    consulta->SQL().SetText(sentencia);
    consulta->ExecSQL();
    // The restore brings the backup's logical names with it, so the renaming has to follow it.
    // Afterwards the target has its former names again, and a later restore of its own backup
    // compares equal above.
    if (otraBase) {
        for (const auto& [desde, hacia] : {std::pair{datosBackup, nombreDatos}, std::pair{logBackup, nombreLog}}) {
            consulta->SQL().SetText(QStringLiteral("ALTER DATABASE ") + nombre + QStringLiteral(" MODIFY FILE (NAME=") +
                                    Literal(desde) + QStringLiteral(", NEWNAME=") + Literal(hacia) +
                                    QStringLiteral(") "));
            consulta->ExecSQL();
        }
    }
    return true;
}
