// The main menu's administrative actions that need no form of their own:
// backups of one company, the backup folder, lock conflicts, the system's
// information, the library registrations and the system configuration.
#include "manager/SMQEMENU.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasDetalle.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSistema.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "manager/GENECSIS.h"
#include "platform/component/TApplication.h"
#include "platform/os/ArchivoINI.h"
#include "platform/os/Procesos.h"
#include "platform/rtl/NumConv.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>
#include <exception>

namespace {

// Carries out menu entries that work on the SQL server, the backup folder and the machine's data,
// and reports through message boxes or a detail window. Backup and restore pass the same gates in
// order: administrator check, company choice, explicit yes, then the work inside Avisando, which
// turns exceptions into messages. The lock report runs up to three queries on sysprocesses and may
// end in KILL statements. Lists from the data module are handled as text with rows parted by CR
// LF, so this constant both splits them and ends the lines of the reports.
const QString CRLF = QStringLiteral("\r\n");

// Any answer other than the exact text SI counts as a refusal, an empty one included, so callers
// go on after an explicit yes alone.
bool Confirmado(const QString& Pregunta)
{
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == QLatin1String("SI");
}

// Runs an action whose failures the user must see rather than lose.
template <typename F>
void Avisando(F&& Accion)
{
    // Exception comes first so that its own Message() is shown; the what() text of standard
    // exceptions is read as UTF-8. The action runs at once, inside this call, which is why callers
    // may capture their locals by reference.
    try {
        Accion();
    } catch (const Exception& e) {
        MensajeAviso(e.Message());
    } catch (const std::exception& e) {
        MensajeAviso(QString::fromUtf8(e.what()));
    }
}

// The company the user picks in the search over EMPRESA; false when cancelled.
bool ElegirEmpresa(QString& Codigo)
{
    Variant valores;
    if (!BuscarDatos(QStringLiteral("EMPRESA"), 0, QString(), valores) || valores.IsNull() || valores.IsEmpty())
        return false;
    // The search may give one value or an array. The first element of an array is the code, and an
    // array without elements gives an empty code, which the next line reports as no choice. Codigo
    // is handed back untrimmed, so callers trim it before turning it into a number.
    Codigo = valores.IsArray() ? (valores.ArrayCount() > 0 ? valores[0].AsString() : QString()) : valores.AsString();
    return !Codigo.trimmed().isEmpty();
}

QString GigasLibres(const QString& Ruta)
{
    const QStorageInfo disco(Ruta);
    // An invalid volume counts as 0 free bytes. The division below is between integers and drops
    // the fraction: 1.9 GiB free shows as "1 Gb", and less than 1 GiB as "0 Gb".
    const qint64 libres = disco.isValid() ? disco.bytesAvailable() : 0;
    return QString::number(libres / (qint64(1) << 30)) + QStringLiteral(" Gb");
}

// Total memory in gigabytes and the share in use, from /proc/meminfo.
void Memoria(double& TotalGb, double& PorcentajeUso)
{
    // Both results are set before the file is opened, so a failed open leaves them at zero rather
    // than undefined.
    TotalGb = 0;
    PorcentajeUso = 0;
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    // The -1 marks a missing MemAvailable line. Starting from 0 would make that case look like 100
    // % in use.
    double total = 0, disponible = -1;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        // simplified() folds the padding, so "MemTotal:   16000000 kB" splits into name, number
        // and unit.
        const QList<QByteArray> campos = linea.simplified().split(' ');
        if (campos.size() < 2)
            continue;
        if (campos[0] == "MemTotal:")
            total = campos[1].toDouble();
        else if (campos[0] == "MemAvailable:")
            disponible = campos[1].toDouble();
    }
    TotalGb = total / (1024.0 * 1024.0); // kB
    // With a total of 16000000 and 4000000 available the result is 75. The test on total also
    // prevents a division by zero.
    if (total > 0 && disponible >= 0)
        PorcentajeUso = (total - disponible) * 100.0 / total;
}

// The blocking processes of the lock report: not blocked themselves, and
// blocking some other.
const QString CondicionBloqueantes =
    QStringLiteral("  FROM master.dbo.sysprocesses T1   WHERE T1.blocked = 0     AND T1.spid IN (SELECT blocked "
                   "FROM master.dbo.sysprocesses WHERE blocked <> 0)");

} // namespace

void TfSMQEMENU::VerlaUbicacindelosArchivosdeCopiadeSeguridad1Click(TComponent*)
{
    const QString valor = TModuloDatos::LeerValorArchivoINI(ArchivoINI, QStringLiteral("Backup MS SQL Server"),
                                                            QStringLiteral("UbicacionArchivosCopia"), QString())
                              .trimmed();
    if (valor.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No está programada la ubicación de las copias en ZAVUVO.INI!"));
        return;
    }
    // The resolved folder is what gets checked and opened, while the message below quotes the
    // value as configured, which is what the user can find in the INI file.
    const QString carpeta = TArchivoINI::RutaAbsoluta(valor, DirectorioTrabajo);
    if (!QFileInfo(carpeta).isDir()) {
        MensajeAviso(QStringLiteral("¡El directorio de copias ") + valor + QStringLiteral(" no existe!"));
        return;
    }
    // The folder travels as one element of the argument list, and any result other than 0 is
    // reported as a failed start.
    if (LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {carpeta}) != 0)
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

void TfSMQEMENU::ConversindeTiposdeIVA1Click(TComponent*)
{
    LanzarPrograma(TProgramaGestor::ConversorIVA);
}

void TfSMQEMENU::CopiadeSeguridadInstantneadeunaEmpresa1Click(TComponent*)
{
    if (!Administrador())
        return;
    QString codigo;
    if (!ElegirEmpresa(codigo))
        return;
    if (!Confirmado(QStringLiteral("¿Está seguro de que quiere realizar una copia de seguridad de la empresa ") +
                    codigo + u'?'))
        return;
    Avisando([&] {
        // The database name is built from the numeric company code, so " 007 " becomes company 7.
        if (fGENEINIC)
            fGENEINIC->DoBackupBaseDatos(NombreBaseDatosEmpresa(codigo.trimmed().toInt()), QString());
    });
}

void TfSMQEMENU::RestaurarCopiadeSeguridadsobreunaEmpresa1Click(TComponent*)
{
    if (!Administrador())
        return;
    QString codigo;
    if (!ElegirEmpresa(codigo))
        return;
    if (!Confirmado(QStringLiteral("¿Está seguro de que quiere RESTAURAR una copia de seguridad sobre la empresa ") +
                    codigo + u'?'))
        return;
    // This notice comes after the yes and offers no way back: once it is closed the restore
    // begins.
    MensajeInformacion(
        QStringLiteral("Tenga en cuenta que no será posible restaurar la copia de seguridad si hay usuarios trabajando "
                       "sobre la empresa ") +
        codigo + u'.');
    Avisando([&] {
        if (fGENEINIC)
            fGENEINIC->DoRestoreBaseDatos(NombreBaseDatosEmpresa(codigo.trimmed().toInt()), QString());
    });
}

void TfSMQEMENU::InformacindeConflictosdeBloqueo1Click(TComponent*)
{
    const QString bd = QStringLiteral("Database");
    // The literals are selected as columns so that each row reads as a phrase once the separators
    // are replaced: "Usuario de Red:|user1|SPID|57|bloqueado por SPID|61" becomes "Usuario de Red:
    // user1 SPID 57 bloqueado por SPID 61".
    const QString bloqueados = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT '    Usuario de Red:', nt_username, 'SPID', spid, 'bloqueado por SPID', blocked"
                       "  FROM master.dbo.sysprocesses   WHERE blocked <> 0   ORDER BY nt_username, spid, blocked"),
        bd, QString());
    // Stays empty when nobody is blocked, so the single test below covers both that case and a
    // lock released between the two queries.
    QString bloqueantes;
    QString informe;
    if (!bloqueados.isEmpty()) {
        informe = QStringLiteral("Los siguientes usuarios y procesos están siendo bloqueados:") + CRLF + CRLF +
                  QString(bloqueados).replace(u'|', u' ') + CRLF + CRLF;
        // The shared condition starts at FROM and names the table T1, so each column list placed
        // before it must use that alias. It picks the heads of the chains: if 61 blocks 57 and 57
        // blocks 70, 61 is listed and 57 is not, being blocked itself.
        bloqueantes = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT '    Usuario de Red:', T1.nt_username, 'SPID', T1.spid") + CondicionBloqueantes, bd,
            QString());
    }
    if (bloqueantes.isEmpty()) {
        MensajeInformacion(QStringLiteral("No hay conflictos de bloqueo actualmente."));
        return;
    }
    informe += QStringLiteral("Los siguientes usuarios y procesos son bloqueantes:") + CRLF + CRLF +
               QString(bloqueantes).replace(u'|', u' ');
    MostrarDetalle(informe, QStringLiteral("Información de conflictos de bloqueo"), QString());
    // Ending other users' processes is an administrator's decision.
    if (!ModuloDatos || !ModuloDatos->EsUsuarioAdministrador(CodigoUsuarioActual, QStringLiteral("Silencio")))
        return;
    if (!Confirmado(QStringLiteral(
            "¿Desea eliminar los procesos bloqueantes y de esta forma liberar a los que están bloqueados?")))
        return;
    // The blockers are read again after the confirmation, because the report may have stayed open
    // for a while and the locks changed meanwhile. The processes ended are those blocking now,
    // which may differ from the ones shown.
    const QString spids =
        TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("SELECT T1.spid") + CondicionBloqueantes, bd, QString());
    // The number is joined to the KILL text, so a row must consist of digits alone; any other line
    // in the result is skipped.
    static const QRegularExpression numero(QStringLiteral("^\\d+$"));
    for (const QString& linea : spids.split(CRLF, Qt::SkipEmptyParts))
        if (numero.match(linea.trimmed()).hasMatch())
            TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("KILL ") + linea.trimmed(), bd, QString());
}

void TfSMQEMENU::InformacindelSistema1Click(TComponent*)
{
    QString t = QStringLiteral("Versión del Sistema Operativo:") + CRLF + CRLF;
    // The "=" belongs to each prefix, which keeps "Plataforma=" from matching a "PlataformaBase="
    // line, so the order of the pairs does not matter.
    const std::pair<const char*, const char*> prefijos[] = {{"PlataformaBase=", "    Plataforma Base: "},
                                                            {"Plataforma=", "    Plataforma: "},
                                                            {"Version=", "    Versión: "},
                                                            {"Nivel=", "    Nivel: "}};
    for (QString linea : DescripcionSistemaOperativo().split(CRLF)) {
        for (const auto& [de, a] : prefijos)
            if (linea.startsWith(QLatin1String(de))) {
                // The label is read as UTF-8 for its accented letters. "Version=6" becomes "
                // Versión: 6", and a line with no known prefix goes into the report unchanged.
                linea = QString::fromUtf8(a) + linea.mid(int(qstrlen(de)));
                // The line has been rewritten, so the remaining prefixes need not be tried.
                break;
            }
        t += linea + CRLF;
    }
    const QString usuariosRed = TModuloDatos::GetNombreUsuariosRed();
    if (!usuariosRed.isEmpty()) {
        t += CRLF + QStringLiteral("Usuarios de Red (de ") + QStringLiteral("Microsoft SQL Server") +
             QStringLiteral("):") + CRLF + CRLF;
        // Each name gets its own indent here; the application users further down are indented by a
        // replacement instead.
        for (const QString& nombre : usuariosRed.split(CRLF))
            t += QStringLiteral("    ") + nombre + CRLF;
    }
    double totalGb = 0, uso = 0;
    Memoria(totalGb, uso);
    t += CRLF + QStringLiteral("Información del Hardware:") + CRLF + CRLF;
    t += QStringLiteral("    Nombre del Equipo: ") + NombreEquipo() + CRLF;
    t += QStringLiteral("    Dirección de red (MAC Adress): ") + TfGENEINIC::GetMACAddress(QString()) + CRLF;
    // the root file system is this platform's system disk
    t += QStringLiteral("    Espacio Libre en Disco C: ") + GigasLibres(QStringLiteral("/")) + CRLF;
    t += QStringLiteral("    Espacio Libre en ") + DirectorioEjecutable + QStringLiteral(": ") +
         GigasLibres(DirectorioEjecutable) + CRLF;
    t += QStringLiteral("    Memoria RAM: ") + FormatFloat(QStringLiteral("#,###.##"), totalGb) +
         QStringLiteral(" Gb (") + FormatFloat(QStringLiteral("#.##"), uso) + QStringLiteral("% utilizada)") + CRLF;
    t += CRLF + QStringLiteral("Información de Aplicación:") + CRLF + CRLF;
    t += QStringLiteral("    Carpeta de Archivos Temporales de Windows: ") + DirectorioTemporalWindows + CRLF + CRLF;
    t += QStringLiteral("    Carpeta de la Aplicación: ") + DirectorioEjecutable + CRLF + CRLF;
    t += QStringLiteral("    Usuarios Activos en la Aplicación (en este momento): ") + CRLF;
    // The literal indents the first name, and the replacement adds the same eight spaces after
    // every line break, so the following names line up with it.
    t += QStringLiteral("        ") +
         TModuloDatos::GetNombreUsuariosAplicacion().replace(CRLF, CRLF + QStringLiteral("        ")) + CRLF;
    MostrarDetalle(t, QStringLiteral("Información del Sistema"), QString());
}

// Shared libraries need no registration here, and the components these
// entries registered do not exist on this platform: nothing is copied or run.
void TfSMQEMENU::RegistrarunaLibreradeEnlaceDinmicoDLL1Click(TComponent*)
{
    MensajeAviso(QStringLiteral("Registro de librerías de enlace dinámico no disponible en esta plataforma"));
}

void TfSMQEMENU::DesregistrarunaLibreradeEnlaceDinmicoDLL1Click(TComponent*)
{
    MensajeAviso(QStringLiteral("Desregistro de librerías de enlace dinámico no disponible en esta plataforma"));
}

void TfSMQEMENU::RegistrarlasLibrerasdeKVOPDFCreator1Click(TComponent*)
{
    MensajeAviso(QStringLiteral("Registro de las librerías de enlace a .Net no disponible en esta plataforma"));
}

void TfSMQEMENU::ConfiguracindelSistema1Click(TComponent*)
{
    if (!Administrador())
        return;
    // Set before the form is built, so that the value is in place during construction as well as
    // while the form is shown.
    ModoConfiguracionSistema = QStringLiteral("Menu");
    Avisando([] {
        // The form lives on the stack: ShowModal() holds this handler until the form closes, and
        // it is destroyed on leaving the block. An exception from building or showing it ends as a
        // message.
        TfGENECSIS configuracion(Application());
        configuracion.ShowModal();
    });
}
