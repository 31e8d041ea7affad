/*
 * Brings database tables into line with the structure lines of a configuration file and creates
 * the ones that do not exist. An update builds a TEMP_ table inside a transaction, copies and
 * counts the rows, drops the old table and renames the new one; the structure's SQL lines are put
 * aside and run after the last table. A creation first lists the absent tables and then runs each
 * script in its own transaction. Every statement goes through AbrirConsulta on one shared
 * connection, so a transaction opened by one call is still open in the next. A failure is logged
 * and the work goes on with the next table.
 */
#include "genew/tools/GENEACTS.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/db/TADOConnection.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"
#include "platform/ui/TRichEdit.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Serves twice: it stands for "/" inside the SQL lines, where a plain slash would split the
// fields, and it parts table name and statement in the deferred entries.
const QString SEPARADOR = QStringLiteral("$SEPARADOR$");

// Fields count from 0: in "CLIENTES/C/1003/Nota/" field 1 is "C" and field 3 is "Nota". A field
// past the end gives empty text.
QString Campo(int Indice, const QString& Linea)
{
    return Linea.section(u'/', Indice, Indice);
}


// Doubling the closing bracket keeps it inside the name: a]b becomes [a]]b]. The copy is needed
// because replace changes the string it is called on.
QString Columna(const QString& Nombre)
{
    return u'[' + QString(Nombre).replace(u']', QStringLiteral("]]")) + u']';
}

// A failed query, no row and a NULL all read as "0". The number stays text, since callers only
// compare it.
QString TextoPrimerValor(const std::optional<SqlResult>& r)
{
    if (!r || r->Rows.empty() || r->Rows.front().empty() || r->Rows.front().front().IsNull())
        return QStringLiteral("0");
    return r->Rows.front().front().AsString();
}

// The mapping line's prefix "(*...)" (lines of other versions) goes.
QString SinPrefijoMapeado(const QString& Linea)
{
    // "(*X)CLIENTES=Nom,Nombre" becomes "CLIENTES=Nom,Nombre". A prefix that is never closed
    // empties the whole line.
    if (Linea.startsWith(QLatin1String("(*"))) {
        const qsizetype fin = Linea.indexOf(u')');
        return fin < 0 ? QString() : Linea.mid(fin + 1).trimmed();
    }
    return Linea.trimmed();
}

// The first format that fits wins, and the day comes before the month: 03/04/2020 is 3 April.
QDate FechaDesde(const QString& Texto)
{
    for (const char* formato : {"dd/MM/yyyy", "d/M/yyyy", "yyyyMMdd", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(Texto.trimmed(), QString::fromLatin1(formato));
        if (d.isValid())
            return d;
    }
    // This is earlier than the 1899 date FechaLineaSQL gives for bad text, so without a start date
    // every SQL line passes the date test.
    return QDate(1, 1, 1); // "Inicio" and any text that is not a date
}

} // namespace

// USE takes an identifier and not a parameter, so the name has to be quoted into the statement
// text.
QString TfGENEACTS::IdentificadorBaseDatos(const QString& Nombre)
{
    return u'[' + QString(Nombre).replace(u']', QStringLiteral("]]")) + u']';
}

bool TfGENEACTS::EsBaseDatosGeneral(const QString& BaseDatos) const
{
    return BaseDatos.compare(BaseDatosGeneral, Qt::CaseInsensitive) == 0;
}

// The line's prefix decides where it goes, so callers must put it at the very start. Progreso
// takes every line, "ERROR:" also fills Errores and the error list, and "ADVERTENCIA:" goes to the
// error list only. "AVISO:" is not tested for and lands among the normal progress lines.
void TfGENEACTS::RegistrarLineaProgreso(const QString& Linea)
{
    Progreso << Linea;
    const bool error = Linea.startsWith(QLatin1String("ERROR:"));
    if (error)
        Errores << Linea;
    if (error || Linea.startsWith(QLatin1String("ADVERTENCIA:"))) {
        if (!ListaErrores->toPlainText().isEmpty())
            ListaErrores->append(QStringLiteral("\n"));
        ListaErrores->append(QString(108, u'-'));
        ListaErrores->append(Linea);
        ListaErrores->repaint();
    } else {
        MemoProgreso->append(Linea);
        // Painted at once, because the caller's loop runs many statements before the event loop
        // gets a turn.
        MemoProgreso->repaint();
    }
}

// True means that the statement raised no exception; it says nothing about the number of rows it
// touched.
bool TfGENEACTS::EjecutarSentencia(const QString& BaseDatos, const QString& Sentencia, const QString& Opciones)
{
    return AbrirConsulta(BaseDatos, Sentencia, Opciones).has_value();
}

// Turns exceptions into an empty optional plus a text in m_ultimoError. A query that finds no rows
// still returns a value, so callers can tell "nothing found" from "failed".
std::optional<SqlResult> TfGENEACTS::AbrirConsulta(const QString& BaseDatos, const QString& Sentencia,
                                                   const QString& Opciones)
{
    // The text belongs to the latest call alone: a caller that wants it must read it before
    // running another statement, even a rollback.
    m_ultimoError.clear();
    // Run from the menu, the wizard works on the frame's general connection.
    if (!Conexion && fGENEINIC)
        Conexion = fGENEINIC->ConexionKVO(QStringLiteral("DatabaseGeneral"));
    try {
        if (!Conexion || !Conexion->Session())
            throw Exception(QStringLiteral("No hay conexión con la base de datos general."));
        // A view, function, procedure, trigger or type must open its batch
        // on the server: the database is chosen first.
        static const QRegularExpression objeto(
            QStringLiteral("^\\s*(CREATE|ALTER)\\s+(VIEW|FUNCTION|PROCEDURE|PROC|TRIGGER|TYPE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        if (objeto.match(Sentencia).hasMatch()) {
            // Works because both calls use the same session, which stays in the chosen database.
            Conexion->Session()->Execute(QStringLiteral("USE ") + IdentificadorBaseDatos(BaseDatos), {},
                                         Conexion->CommandTimeout());
            return Conexion->Session()->Execute(Sentencia, {}, Conexion->CommandTimeout());
        }
        // Every other statement shares one batch with its USE, as in "USE [Ventas]; SELECT ...",
        // so it does not depend on the database an earlier call left chosen.
        return Conexion->Session()->Execute(QStringLiteral("USE ") + IdentificadorBaseDatos(BaseDatos) +
                                                QStringLiteral("; ") + Sentencia,
                                            {}, Conexion->CommandTimeout());
    } catch (const Exception& e) {
        m_ultimoError = e.Message();
    } catch (const std::exception& e) {
        m_ultimoError = QString::fromUtf8(e.what());
    }
    // "SinMensaje" silences the log only; m_ultimoError is filled and the empty result returned
    // all the same.
    if (!Opciones.contains(QLatin1String("SinMensaje")))
        RegistrarLineaProgreso(QStringLiteral("ERROR: ") + m_ultimoError + QStringLiteral(" (") + Sentencia +
                               u')');
    return std::nullopt;
}

// Joins three pieces in a fixed order: the file's fields, the user's fields as lines of the same
// form, then the file's indexes and SQL lines.
QString TfGENEACTS::EstructuraTabla(const QString& Tabla)
{
    // The user fields are read on the wizard's own connection: the update
    // runs while the data module does not exist. No CAMPOUSR, no fields.
    QString usuario;
    const auto filas = AbrirConsulta(BaseDatosGeneral,
                                     QStringLiteral("SELECT OrdenCampo, NombreCampo, TipoCampo, LongitudCampo FROM "
                                                    "CAMPOUSR WHERE NombreTabla = ") +
                                         EntrecomillarSQL(Tabla) + QStringLiteral(" ORDER BY OrdenCampo"),
                                     QStringLiteral("SinMensaje"));
    if (filas)
        for (const SqlRow& fila : filas->Rows) {
            if (fila.size() < 4)
                continue;
            // A type with no counterpart comes back empty, and its field is left out of the
            // structure.
            const QString tipo = TfGENEINIC::TipoCampoUsuario(fila[2].AsString());
            if (tipo.isEmpty())
                continue;
            // A row with order 3 and name Nota gives "CLIENTES/C/1003/Nota/" followed by type and
            // length. An order that is not a number counts as 0 and gives 1000.
            usuario += Tabla + QStringLiteral("/C/") + QString::number(1000 + fila[0].AsString().toInt()) + u'/' +
                       fila[1].AsString().trimmed() + u'/' + tipo + u'/' + fila[3].AsString().trimmed() + u'/' + CRLF;
        }
    return TfGENEINIC::GetScriptCfgTabla(Tabla, ArchivoCfg, QStringLiteral("Campos")) + usuario +
           TfGENEINIC::GetScriptCfgTabla(Tabla, ArchivoCfg, QStringLiteral("Indices,SQL"));
}

// SQL Server undoes table changes as well, so the rollback brings back a dropped table and removes
// the TEMP_ one. It also replaces m_ultimoError, so any message that quotes that text must come
// first.
void TfGENEACTS::DeshacerTransaccion(const QString& BaseDatos, const QString& Tabla)
{
    RegistrarLineaProgreso(QStringLiteral("...Deshaciendo transacción en ") + BaseDatos + QStringLiteral(": ") + Tabla);
    EjecutarSentencia(BaseDatos, QStringLiteral("ROLLBACK TRANSACTION"));
}

QDate TfGENEACTS::FechaLineaSQL(const QString& Texto)
{
    // Only the first eight characters count: "20200115 10:30" is read as 20200115.
    const QString t = Texto.trimmed().left(8);
    QDate fecha;
    bool ok = true;
    for (QChar c : t)
        ok = ok && c.isDigit();
    if (ok && t.size() == 8) {
        fecha = QDate(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    } else if (ok && (t.size() == 6 || t.size() == 5)) {
        // Short dates have a year of one or two digits: 991231 gives 31 December 1999, and 50307
        // gives year 5, so 7 March 2005. Years from 50 on belong to 1900, so 49 is 2049 and 50 is
        // 1950.
        const int digitos = t.size() - 4;
        const int anio = t.left(digitos).toInt();
        const int siglo = anio >= 50 ? 1900 : 2000;
        fecha = QDate(siglo + anio, t.mid(digitos, 2).toInt(), t.mid(digitos + 2, 2).toInt());
    }
    // Catches other lengths, text with letters and impossible days such as 20200231. The user is
    // told, and the very early date returned keeps the line out unless the start date is as early.
    if (!fecha.isValid()) {
        const QString aviso = QStringLiteral("El formato de la fecha ") + Texto + QStringLiteral(" es incorrecto");
        Avisos << aviso;
        ::MensajeAviso(aviso);
        return QDate(1899, 12, 30); // day zero
    }
    return fecha;
}

// Names come back in upper case, and callers must look them up the same way. A query that fails
// leaves the list empty and writes no log line.
QStringList TfGENEACTS::ObjetosReplicados(const QString& BaseDatos)
{
    QStringList replicadas;
    const auto replica = AbrirConsulta(
        BaseDatos,
        QStringLiteral(
            "WITH ReplicationObjects AS (SELECT pubid, artid, objid FROM sysschemaarticles UNION ALL "
            "SELECT pubid, artid, objid FROM sysarticles) "
            "SELECT DISTINCT o.name FROM ReplicationObjects r INNER JOIN syspublications p ON r.pubid = p.pubid "
            "INNER JOIN dbo.syssubscriptions s ON r.artid = s.artid INNER JOIN sys.objects o ON r.objid = o.object_id "
            "INNER JOIN sys.schemas c ON o.schema_id = c.schema_id WHERE s.dest_db NOT IN ('Virtual') "
            "UNION SELECT DISTINCT o.name FROM sysmergearticles a INNER JOIN sysmergepublications p ON a.pubid = p.pubid "
            "INNER JOIN sysmergesubscriptions s ON p.pubid = s.pubid INNER JOIN sys.objects o ON a.objid = o.object_id"),
        QStringLiteral("SinMensaje"));
    if (replica)
        for (const SqlRow& fila : replica->Rows)
            if (!fila.empty())
                replicadas << fila.front().AsString().toUpper();
    return replicadas;
}

// The order inside the transaction matters: rows are copied and counted while the old table still
// exists, and its name is free for the rename only after the drop. Each step that fails after
// BEGIN TRANSACTION leads to the next table, not to the end of the run.
void TfGENEACTS::EjecutarActualizacionTablas(const QString& BaseDatos)
{
    RegistrarLineaProgreso(QStringLiteral("Inicio del proceso de Actualización de la Base de Datos ") + BaseDatos);
    const QStringList replicadas = ObjetosReplicados(BaseDatos);

    const QDate desde = FechaDesde(ActualizarDesdeFechaSQL->Text());
    QStringList diferidas;
    const bool general = EsBaseDatosGeneral(BaseDatos);
    for (const QString& tabla : TablasSeleccionadas) {
        // Lets the window repaint and react between tables, since the whole update runs in this
        // loop.
        QCoreApplication::processEvents();
        // These two tables are handled in every database; any other only where being a general
        // table agrees with being in the general database.
        const bool idioma = tabla.compare(QLatin1String("IDIOMA"), Qt::CaseInsensitive) == 0 ||
                            tabla.compare(QLatin1String("TXIDIOMA"), Qt::CaseInsensitive) == 0;
        if (!idioma && general != EsTablaGeneral(tabla))
            continue;
        const QString nombre = BaseDatos + u':' + tabla;
        RegistrarLineaProgreso(QStringLiteral("...Actualizando la Tabla ") + nombre);
        // The name goes unquoted into FROM, DROP TABLE and the TEMP_ name below, so anything but a
        // simple identifier must stop here.
        if (!EsIdentificadorSimpleSQL(tabla)) {
            RegistrarLineaProgreso(QStringLiteral("ERROR: El nombre de la tabla ") + nombre + QStringLiteral(" no es válido"));
            continue;
        }
        // SQL Server refuses to drop a table published for replication, so the swap below could
        // not finish.
        if (replicadas.contains(tabla.toUpper())) {
            RegistrarLineaProgreso(QStringLiteral("AVISO: La tabla ") + nombre +
                                   QStringLiteral(" está publicada para réplica y no será actualizada"));
            continue;
        }
        // Read before the transaction opens, so that a failed read of the user fields cannot
        // disturb it.
        const QString estructura = EstructuraTabla(tabla);
        if (!EjecutarSentencia(BaseDatos, QStringLiteral("BEGIN TRANSACTION")))
            continue;
        const QString temporal = QStringLiteral("TEMP_") + tabla;
        const QString crear = TfGENEINIC::GetScriptTablaTemporal(estructura, QStringLiteral("Tabla"));
        if (crear.isEmpty()) {
            RegistrarLineaProgreso(QStringLiteral("ERROR: No está disponible el script de la tabla ") + nombre);
            DeshacerTransaccion(BaseDatos, tabla);
            continue;
        }
        // a working table left by an earlier run goes (without a failing
        // statement inside the transaction)
        EjecutarSentencia(BaseDatos,
                          QStringLiteral("IF OBJECT_ID(") + EntrecomillarSQL(temporal) +
                              QStringLiteral(", 'U') IS NOT NULL DROP TABLE ") + temporal,
                          QStringLiteral("SinMensaje"));
        // An engine may end the transaction on an error of its own (I/O,
        // disk full): nothing more of the table runs outside it.
        const auto enTransaccion = [&]() {
            // Outside a transaction each statement would be final by itself, and a DROP TABLE
            // could no longer be taken back.
            if (Conexion && Conexion->Session() && Conexion->Session()->InTransaction())
                return true;
            RegistrarLineaProgreso(QStringLiteral("ERROR: Se ha perdido la transacción de la tabla ") + nombre);
            return false;
        };
        if (!enTransaccion())
            continue;
        if (!EjecutarSentencia(BaseDatos, crear)) {
            DeshacerTransaccion(BaseDatos, tabla);
            continue;
        }

        // Each entry is a field name with its type, such as "Id/ftAutoInc", which is the form
        // compared below.
        const QStringList nuevos =
            TStringList::TextLines(TfGENEINIC::GetCamposTablaFromScript(tabla, estructura, QStringLiteral("IncluirTipo")));
        const auto existentes = AbrirConsulta(
            BaseDatos, QStringLiteral("SELECT c.name, c.xtype, c.status FROM SYSCOLUMNS c INNER JOIN SYSOBJECTS o ON "
                                      "c.id = o.id WHERE o.name = ") +
                           EntrecomillarSQL(tabla) + QStringLiteral(" AND o.xtype = 'U' ORDER BY c.colid"));
        if (!existentes) {
            DeshacerTransaccion(BaseDatos, tabla);
            continue;
        }
        // The two lists grow together: the column at one position in origen feeds the column at
        // the same position in destino.
        QStringList origen, destino;
        for (const SqlRow& fila : existentes->Rows) {
            const QString n = fila.empty() ? QString() : fila.front().AsString();
            if (n.isEmpty())
                continue;
            bool autoInc = false;
            for (const QString& f : nuevos)
                autoInc = autoInc || f.compare(n + QStringLiteral("/ftAutoInc"), Qt::CaseInsensitive) == 0;
            // The engine numbers such a column itself, so its old values are not copied and the
            // rows get new ones.
            if (autoInc)
                continue;
            QString nuevo;
            // The first line for this table and column wins: "CLIENTES=Nom,Nombre" sends the
            // values of Nom to Nombre. If it names no target, the search still ends and the
            // same-name test below decides.
            for (const QString& linea : ListaMapeado) {
                const QString m = SinPrefijoMapeado(linea);
                const QString parte = m.section(u'=', 0, 0).trimmed();
                const QString campos = m.section(u'=', 1);
                if (parte.compare(tabla, Qt::CaseInsensitive) == 0 &&
                    campos.section(u',', 0, 0).trimmed().compare(n, Qt::CaseInsensitive) == 0) {
                    nuevo = campos.section(u',', 1, 1).trimmed();
                    break;
                }
            }
            // Without a mapping, a column keeps its name if the new structure has it. The slashes
            // make it a whole-field match, so Nom is not found in "/Nombre/".
            if (nuevo.isEmpty() && estructura.contains(u'/' + n + u'/', Qt::CaseInsensitive))
                nuevo = n;
            if (nuevo.isEmpty())
                continue; // dropped with its values
            origen << Columna(n);
            destino << Columna(nuevo);
        }

        // A table that does not exist yet has no columns to copy; copy, count and drop are
        // skipped, and the rename alone brings it into being.
        if (!origen.isEmpty()) {
            // With the mapping above this reads INSERT INTO TEMP_CLIENTES ([Nombre])  SELECT [Nom]
            // FROM CLIENTES.
            const QString insertar = QStringLiteral("INSERT INTO ") + temporal + QStringLiteral(" (") +
                                     destino.join(QStringLiteral(", ")) + QStringLiteral(")  SELECT ") +
                                     origen.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla;
            if (!EjecutarSentencia(BaseDatos, insertar)) {
                DeshacerTransaccion(BaseDatos, tabla);
                continue;
            }
            const QString antes = TextoPrimerValor(
                AbrirConsulta(BaseDatos, QStringLiteral("  SELECT COUNT(*) FROM ") + tabla, QStringLiteral("SinMensaje")));
            const QString despues = TextoPrimerValor(AbrirConsulta(
                BaseDatos, QStringLiteral("  SELECT COUNT(*) FROM ") + temporal, QStringLiteral("SinMensaje")));
            // The last check before the old table goes: 120 rows against 119 rolls everything
            // back.
            if (antes != despues) {
                // m_ultimoError has text here only if the second count failed, as each query
                // clears it; otherwise the INSERT itself is shown as the reason.
                RegistrarLineaProgreso(
                    QStringLiteral("ERROR: No coincide el número de registros actualizados desde la tabla origen ") +
                    nombre + QStringLiteral(" ( ") + antes + QStringLiteral(" / ") + despues + QStringLiteral(" ). ") +
                    QStringLiteral("Motivo: ") +
                    (m_ultimoError.isEmpty() ? QStringLiteral("Sentencia SQL: ") + insertar : m_ultimoError));
                DeshacerTransaccion(BaseDatos, tabla);
                continue;
            }
            if (!enTransaccion() || !EjecutarSentencia(BaseDatos, QStringLiteral("DROP TABLE ") + tabla)) {
                DeshacerTransaccion(BaseDatos, tabla);
                continue;
            }
        }
        // sp_rename takes both names as string values, hence the text quoting and not brackets.
        if (!enTransaccion() ||
            !EjecutarSentencia(BaseDatos, QStringLiteral("EXEC sp_rename ") + EntrecomillarSQL(temporal) +
                                              QStringLiteral(", ") + EntrecomillarSQL(tabla))) {
            DeshacerTransaccion(BaseDatos, tabla);
            continue;
        }
        bool hecha = true;
        // The primary key was made under the working name, so TEMP_CLIENTES_Clave1 becomes
        // CLIENTES_Clave1. One is enough, as a table has a single primary key; a structure without
        // one skips the step.
        for (const QString& linea : TStringList::TextLines(estructura))
            if (Campo(1, linea) == QLatin1String("I") && Campo(3, linea) == QLatin1String("<Primary>")) {
                hecha = EjecutarSentencia(BaseDatos, QStringLiteral("EXEC sp_rename ") +
                                                         EntrecomillarSQL(temporal + QStringLiteral("_Clave1")) +
                                                         QStringLiteral(", ") +
                                                         EntrecomillarSQL(tabla + QStringLiteral("_Clave1")));
                break;
            }
        if (hecha) {
            TStringList lineas;
            lineas.SetText(estructura);
            // Made after the rename, because the structure lines carry the final table name.
            const QString indices = TfGENEINIC::GetScriptTabla(lineas, QStringLiteral("Indices"));
            if (!indices.isEmpty())
                hecha = EjecutarSentencia(BaseDatos, indices);
        }
        if (hecha && AjustarSentenciasSQL->Checked())
            for (const QString& linea : TStringList::TextLines(estructura)) {
                if (Campo(1, linea) != QLatin1String("SQL"))
                    continue;
                // Field 3 is the date and everything from field 4 on is the statement, slashes
                // included. The marks inside it are turned back into "/" here, so the first mark
                // in the entry is the one after the table name.
                if (FechaLineaSQL(Campo(3, linea)) >= desde)
                    diferidas << tabla + SEPARADOR + linea.section(u'/', 4).replace(SEPARADOR, QStringLiteral("/"));
            }
        // A failed commit is treated like any failed step, so no transaction is knowingly left
        // open for the next table.
        if (!hecha || !EjecutarSentencia(BaseDatos, QStringLiteral("COMMIT TRANSACTION")))
            DeshacerTransaccion(BaseDatos, tabla);
    }
    // Run once all the tables have been through the loop, so a statement can use the new form of
    // several tables. They are outside the table transactions: one that fails is logged and the
    // next still runs.
    for (const QString& diferida : diferidas) {
        const qsizetype corte = diferida.indexOf(SEPARADOR);
        RegistrarLineaProgreso(QStringLiteral("...Actualizando Sentencias SQL de la tabla ") + BaseDatos + u':' +
                               diferida.left(corte));
        EjecutarSentencia(BaseDatos, diferida.mid(corte + SEPARADOR.size()));
    }
    RegistrarLineaProgreso(QString());
}

// Works in two passes: the first collects the names that belong in this database and are absent
// from it, the second creates them. Tables that exist are not altered.
void TfGENEACTS::EjecutarCreacionTablas(const QString& BaseDatos)
{
    RegistrarLineaProgreso(QStringLiteral("Inicio del proceso de Creación de Tablas de la Base de Datos ") + BaseDatos);
    const bool general = EsBaseDatosGeneral(BaseDatos);
    QStringList tablas;
    // The table name is the text before the first "|"; the rest of the line is not used.
    for (const QString& linea : TStringList::TextLines(TfGENEINIC::GetTablasArchivoCfg(ArchivoCfg, QString())))
        tablas << linea.section(u'|', 0, 0).trimmed();
    QStringList crear;
    for (const QString& tabla : tablas) {
        if (tabla.isEmpty())
            continue;
        const bool idioma = tabla.compare(QLatin1String("IDIOMA"), Qt::CaseInsensitive) == 0 ||
                            tabla.compare(QLatin1String("TXIDIOMA"), Qt::CaseInsensitive) == 0;
        if (!idioma && general != EsTablaGeneral(tabla))
            continue;
        if (!EsIdentificadorSimpleSQL(tabla)) {
            RegistrarLineaProgreso(QStringLiteral("ERROR: El nombre de la tabla ") + BaseDatos + u':' + tabla +
                                   QStringLiteral(" no es válido"));
            continue;
        }
        // An answer that is an error is no proof the table exists: it is
        // logged and the table is left alone.
        const auto existe = AbrirConsulta(BaseDatos, QStringLiteral("SELECT name FROM sysobjects WHERE name = ") +
                                                         EntrecomillarSQL(tabla) + QStringLiteral(" AND xtype = 'U'"));
        if (existe && existe->Rows.empty())
            crear << tabla;
    }
    for (const QString& tabla : crear) {
        const QString nombre = BaseDatos + u':' + tabla;
        RegistrarLineaProgreso(QStringLiteral("...Creando la Tabla ") + tabla);
        TStringList lineas;
        lineas.SetText(EstructuraTabla(tabla));
        const QString script = TfGENEINIC::GetScriptTabla(lineas, QString());
        if (script.isEmpty()) {
            RegistrarLineaProgreso(QStringLiteral("ERROR: No está disponible el script de la tabla ") + nombre);
            continue;
        }
        // the table and its indexes together, or nothing
        if (!EjecutarSentencia(BaseDatos, QStringLiteral("BEGIN TRANSACTION")))
            continue;
        if (!EjecutarSentencia(BaseDatos, script)) {
            // Logged before the rollback, whose own call would clear m_ultimoError and lose the
            // reason.
            RegistrarLineaProgreso(QStringLiteral("ERROR: No ha sido creada la tabla ") + nombre +
                                   QStringLiteral(". Motivo: ") + m_ultimoError);
            EjecutarSentencia(BaseDatos, QStringLiteral("ROLLBACK TRANSACTION"));
        } else if (!EjecutarSentencia(BaseDatos, QStringLiteral("COMMIT TRANSACTION"))) {
            EjecutarSentencia(BaseDatos, QStringLiteral("ROLLBACK TRANSACTION"));
        }
    }
    RegistrarLineaProgreso(QString());
}
