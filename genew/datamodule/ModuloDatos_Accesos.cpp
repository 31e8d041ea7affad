// Who does what: the per-user access log of forms, the activity log, the
// purge of the record-access history, the users and sessions connected to
// the server, the screen resolution and the saved queries and reports a
// user may run.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/TForm.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Keeps two text logs and answers questions about users by building SQL text and running it. The
// fragments below fit together in a fixed order: a FROM, then the piece that opens the WHERE, then
// pieces that begin with AND. The counts pass their statement to Recuento, while the name lists
// return the statement's text as it comes. The form log is read back from disk at each call,
// whereas the activity log grows in LineasLog and is written whole each time. The list of saved
// formats reads its rows through a query and decides on each one in C++.
const QString CRLF = QStringLiteral("\r\n");

// The access log keeps this many lines before the new one.
constexpr int kLineasRegistroAccesos = 100;

// Texts of the process-list statements.
const QString UsuarioProceso =
    QStringLiteral("RIGHT(RTRIM(P.program_name),LEN(P.program_name)-CHARINDEX('|', P.program_name))");
// The join turns the numeric dbid of a process into a database name, which the conditions on
// D.name need. The aliases P and D are used by the other fragments, so they cannot change here
// alone.
const QString DesdeProcesos = QStringLiteral("   FROM master.dbo.sysprocesses P"
                                             "  JOIN master.dbo.sysdatabases D"
                                             "     ON D.dbid = P.dbid");

// Opens the WHERE clause, so it must follow DesdeProcesos directly and come before the fragments
// that start with AND.
QString ProgramasDelSistema()
{
    return QStringLiteral("   WHERE P.program_name LIKE ") + EntrecomillarSQL(QStringLiteral("QuorixERP_%"));
}

// The user is the text after the first "|" of the program name: "AB_C|ANA" has length 8 and its
// bar at 5, so the 3 rightmost characters give ANA. A name that ends at the bar gives an empty
// user and is dropped here. A name without a bar gives position 0 and so counts whole as the user.
QString ConUsuario() { return QStringLiteral("    AND ") + UsuarioProceso + QStringLiteral(" <> ''"); }

// The parentheses keep the OR inside this condition; without them a process in a matching database
// would pass whatever the earlier ANDs say. The "%" also matches nothing, so the database named
// exactly as the model alias is included.
QString EnBasesDelSistema()
{
    return QStringLiteral("    AND (D.name = ") + EntrecomillarSQL(AliasBaseDatosGeneral) +
        QStringLiteral("         OR D.name LIKE ") + EntrecomillarSQL(AliasBaseDatosModelo + u'%') + u')';
}

// The suite's own programs carry exactly one "_" before the "|".
QString SoloProgramasPropios()
{
    // The part before the bar, got by deleting everything from the bar on. The condition then
    // compares lengths with and without "_": "AB_C|ANA" leaves "AB_C", 4 - 3 = 1, and passes,
    // while "AB_C_D|ANA" gives 6 - 4 = 2 and does not. With no bar the whole name is deleted, the
    // difference is 0 and the process is left out.
    const QString programa =
        QStringLiteral("REPLACE(P.program_name, SUBSTRING(P.program_name, CHARINDEX('|', P.program_name), 1000), '')");
    return QStringLiteral("    AND LEN(") + programa + QStringLiteral(") - ") + QStringLiteral("        LEN(REPLACE(") +
        programa + QStringLiteral(", '_', '')) ") + QStringLiteral(" = 1");
}

// The statement's answer arrives as text. Whatever is not a whole number, such as an empty answer
// or an error message, counts as 0, so callers cannot tell a failure from a true zero.
int Recuento(const QString& SentenciaSQL)
{
    return StrToIntDef(
        TModuloDatos::EjecutarSentenciaSQL(SentenciaSQL, QStringLiteral("Database"), QString()).trimmed(), 0);
}

// The trimmed, non-empty items of a comma list.
QStringList Elementos(const QString& Lista)
{
    QStringList elementos;
    for (const QString& elemento : Lista.split(u','))
        if (!elemento.trimmed().isEmpty())
            elementos << elemento.trimmed();
    return elementos;
}

} // namespace

// Rewrites the user's log file with one more line for the form. A failure to create, read or write
// the file is swallowed, so that logging does not stop the form from opening.
void TModuloDatos::RegistrarAccesoAPrograma(TForm* Form, const QString& Accion)
{
    if (!Form || !MonitorizarActividadUsuario)
        return;
    // One file per Windows user, not per application user as in RegistrarLog.
    const QString archivo = DirectorioTrabajo + GetNombreUsuarioWindows() + QStringLiteral(".log");
    TStringList lineas;
    try {
        if (!QFileInfo::exists(archivo)) {
            QFile nuevo(archivo);
            if (!nuevo.open(QIODevice::WriteOnly))
                return;
        }
        lineas.LoadFromFile(archivo);
    } catch (const std::exception&) {
        return;
    }

    QString accion = Accion;
    // An action that contains "Start" begins a new log: the lines just loaded are dropped and the
    // file will hold this entry alone.
    if (Accion.contains(QLatin1String("Start"))) {
        accion = ExtraerElemento(1, Accion, QStringLiteral(","));
        lineas.Clear();
    }
    QString nombre, ip, error;
    // When the machine's name and address cannot be found, the error text takes their place, so
    // the line keeps its number of fields.
    const QString equipo = NombreEIPEquipo(nombre, ip, error) ? nombre + u'/' + ip : error;
    const QString separador = QStringLiteral(", ");
    // A file that grew by other means is cut back too.
    while (lineas.Count() > kLineasRegistroAccesos)
        lineas.Delete(0);
    // Added after the trimming, so the saved file has at most 101 lines: the 100 kept and this
    // one.
    lineas.Add(DateTimeToStr(Now()) + separador + accion + separador + Form->Name() + separador + Form->Caption() +
               separador + equipo + separador);
    try {
        lineas.SaveToFile(archivo);
    } catch (const std::exception&) {
    }
}

void TModuloDatos::RegistrarLog(const QString& Datos)
{
    if (ArchivoLog.isEmpty())
        return;
    const TDateTime ahora = Now();
    QString texto = Datos;
    // A line break inside the data would split the entry in two, and the log holds one entry per
    // line with its fields parted by "|".
    texto.replace(CRLF, QStringLiteral(" "));
    LineasLog.Add(CodigoUsuarioActual + u'|' + FormatDateTime(QStringLiteral("yyyy/mm/dd"), ahora) + u'|' +
                  FormatDateTime(QStringLiteral("hh:nn:ss:zzz"), ahora) + u'|' + texto);
    // The lines stay in memory: the next one saves them all again.
    try {
        LineasLog.SaveToFile(ArchivoLog);
    } catch (const std::exception&) {
    }
}

void TModuloDatos::LimpiarHistorialRegistroAccesos()
{
    // Zero or a negative horizon turns the purge off; without this test a 0 would delete
    // everything dated before today.
    if (RegistroAccesoHorizonte <= 0)
        return;
    // The horizon is in weeks: 4 becomes 28, and rows dated before today less 28 days go. The row
    // of exactly that day stays.
    EjecutarSentenciaSQL(QStringLiteral("DELETE FROM REGACCES   WHERE Fecha < DATEADD(day, -") +
                             QString::number(RegistroAccesoHorizonte * 7) + QStringLiteral(", ") +
                             VariantALiteralSQL(Variant::FromDateTime(Date()), QString()) + u')',
                         QStringLiteral("Database"), QString());
}

// Looks at the whole server: neither the program name nor the database is tested, unlike in
// GetNombreUsuariosAplicacion.
QString TModuloDatos::GetNombreUsuariosRed()
{
    return EjecutarSentenciaSQL(QStringLiteral("SELECT DISTINCT nt_username   FROM master.dbo.sysprocesses"
                                               "   WHERE nt_username <> ") +
                                    EntrecomillarSQL(QString()) + QStringLiteral("  ORDER BY nt_username"),
                                QStringLiteral("Database"), QString());
}

QString TModuloDatos::GetNombreUsuariosAplicacion()
{
    return EjecutarSentenciaSQL(QStringLiteral("SELECT DISTINCT ") + UsuarioProceso + u' ' + DesdeProcesos +
                                    ProgramasDelSistema() + ConUsuario() + EnBasesDelSistema() +
                                    QStringLiteral("  ORDER BY 1"),
                                QStringLiteral("Database"), QString());
}

// DISTINCT counts a user once however many connections or machines he has.
int TModuloDatos::GetNumeroUsuariosActivos()
{
    return Recuento(QStringLiteral("SELECT COUNT(DISTINCT ") + UsuarioProceso + QStringLiteral(") ") + DesdeProcesos +
                    ProgramasDelSistema() + ConUsuario() + EnBasesDelSistema() + SoloProgramasPropios());
}

int TModuloDatos::GetNumeroSesionesActivas(const QString& CodUsuario)
{
    // A program that opens several connections has the same hostprocess in each, so pairing it
    // with the user counts them as one session. ConUsuario is not applied, so a session whose user
    // is empty counts too.
    QString sentencia = QStringLiteral("SELECT COUNT(DISTINCT P.hostprocess + ") + UsuarioProceso +
        QStringLiteral(") ") + DesdeProcesos + ProgramasDelSistema() + EnBasesDelSistema() + SoloProgramasPropios();
    if (!CodUsuario.isEmpty())
        sentencia += QStringLiteral(" AND ") + UsuarioProceso + QStringLiteral(" = ") + EntrecomillarSQL(CodUsuario);
    return Recuento(sentencia);
}

// The name may stand anywhere in program_name, and an empty one matches every program. Databases
// are limited to the model alias and its extensions; the general database is not added here.
int TModuloDatos::GetNumeroInstanciasAplicacion(const QString& Aplicacion)
{
    return Recuento(QStringLiteral("SELECT COUNT(DISTINCT P.hostprocess) ") + DesdeProcesos +
                    QStringLiteral("   WHERE P.program_name LIKE ") + EntrecomillarSQL(u'%' + Aplicacion + u'%') +
                    QStringLiteral("    AND D.name LIKE ") + EntrecomillarSQL(AliasBaseDatosModelo + u'%'));
}

int TModuloDatos::GetResolucionH() { return PixelesPorPulgadaX(); }

int TModuloDatos::GetResolucionV() { return PixelesPorPulgadaY(); }

QString TModuloDatos::GetFormatosPersonalizados(const QString& CodUsuario, const QString& Aplicacion,
                                                const QString& Tipo)
{
    const QString tabla = Tipo == QLatin1String("ConsultasSQL") ? QStringLiteral("SQL") : Tipo;
    // Read through a query: the Instrucciones memo keeps its lines.
    TKVOQuery consulta(fGENEINIC);
    consulta.SQL().SetText(QStringLiteral("SELECT Descripcion, Instrucciones FROM FILTRO   WHERE NombreTabla = ") +
                           EntrecomillarSQL(tabla) + QStringLiteral("  ORDER BY Descripcion"));
    if (!EjecutarQuery(&consulta, QStringLiteral("Open")))
        return QString();

    // With neither user nor application given there is no filter. With a user but no application
    // the list of applications is empty, so no row is admitted.
    const bool todos = CodUsuario.isEmpty() && Aplicacion.isEmpty();
    const QStringList aplicaciones = Elementos(Aplicacion);
    // Declared outside the loop so that what EsUsuarioAutorizado leaves in it for one row is still
    // there for the next.
    std::optional<QString> perfil;
    QString resultado;
    for (consulta.First(); !consulta.Eof(); consulta.Next()) {
        const QString instrucciones = consulta.FieldByName(QStringLiteral("Instrucciones"))->AsString();
        bool admitida = todos;
        if (!admitida) {
            const QStringList contenedoras =
                Elementos(LeerValorTexto(QStringLiteral("AplicacionesContenedoras"), instrucciones));
            for (const QString& aplicacion : aplicaciones) {
                if (!contenedoras.contains(aplicacion, Qt::CaseInsensitive))
                    continue;
                // The user is asked about after an application has matched; one success is enough,
                // and the break ends the search for this row.
                if (EsUsuarioAutorizado(instrucciones, CodUsuario, &perfil)) {
                    admitida = true;
                    break;
                }
            }
        }
        if (admitida)
            resultado += consulta.FieldByName(QStringLiteral("Descripcion"))->AsString() + CRLF;
    }
    // Each description ends with a line break, the last one too. An empty result means no admitted
    // row or a query that failed.
    return resultado;
}
