// The update wizard's last phases: the product's SQL objects of the command
// scripts, and the image and access-log triggers of a company database.
#include "genew/tools/GENEACTS.h"

#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/rtl/TStringList.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Prefixes of the product's objects as they appear in names.
const char* const kPrefijos[] = {"fnQuorix", "spQuorix", "vwQuorix", "tgQuorix", "tpQuorix"};

QString Campo(int Indice, const QString& Linea)
{
    return Linea.section(u'/', Indice, Indice);
}

// Delimits a name for SQL Server, doubling a closing bracket inside it, so "a]b" becomes "[a]]b]".
QString Corchetes(const QString& Nombre)
{
    return u'[' + QString(Nombre).replace(u']', QStringLiteral("]]")) + u']';
}


// A script file's text; a missing or unreadable file is empty.
QString LeerScript(const QString& Archivo)
{
    QFile f(Archivo);
    if (Archivo.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

struct CampoRegistro {
    QString nombre; // as a valid identifier
    QString tipo;
    bool clave = false;
};

// Only lines with C in field 1 are columns. With the key marks *, *, blank, * they get clave true,
// true, false, false, since enClave never turns true again once a column lacks the mark.
std::vector<CampoRegistro> CamposRegistro(const QString& Estructura)
{
    std::vector<CampoRegistro> campos;
    bool enClave = true;
    for (const QString& linea : TStringList::TextLines(Estructura)) {
        if (Campo(1, linea) != QLatin1String("C"))
            continue;
        CampoRegistro c;
        NormalizarIdentificador(Campo(3, linea).trimmed(), c.nombre);
        c.tipo = Campo(4, linea).trimmed();
        // key columns lead the structure, one after another
        enClave = enClave && Campo(6, linea).trimmed() == QLatin1String("*");
        c.clave = enClave;
        if (!c.nombre.isEmpty())
            campos.push_back(c);
    }
    return campos;
}

// Types whose content the triggers log as a question mark. SQL Server doesn't let an AFTER trigger
// read text, ntext or image columns from inserted and deleted, so a reference to one would make
// the trigger's creation fail.
bool EsMemo(const QString& Tipo)
{
    static const QStringList tipos = {"ftMemo", "ftBlob", "ftGraphic", "ftFmtMemo", "ftWideMemo", "ftBytes",
                                      "ftVarBytes"};
    return tipos.contains(Tipo, Qt::CaseInsensitive);
}

// The value of a column of the row "i" or "d" as text; empty for null.
QString ValorTexto(const CampoRegistro& c, const QString& Alias)
{
    // Each form below is wrapped in ISNULL because a null joined with + makes the whole text null,
    // and one null column would blank the entire record.
    const QString col = Alias + u'.' + Corchetes(c.nombre);
    static const QStringList fechas = {"ftDateTime", "ftDate", "ftTime", "ftTimeStamp"};
    if (fechas.contains(c.tipo, Qt::CaseInsensitive)) {
        // The name decides which half of the value is logged: HORAALTA gives style 108, hh:mm:ss
        // in 8 characters, and FECHAALTA gives style 103, dd/mm/yyyy in 10.
        if (c.nombre.contains(QLatin1String("HORA"), Qt::CaseInsensitive))
            return QStringLiteral("ISNULL(CONVERT(VARCHAR(8), %1, 108), '')").arg(col);
        return QStringLiteral("ISNULL(CONVERT(VARCHAR(10), %1, 103), '')").arg(col);
    }
    return QStringLiteral("ISNULL(CAST(%1 AS VARCHAR(8000)), '')").arg(col);
}

// Joins the key columns with a bar in structure order, so keys 7 and A give 7|A. Without key
// columns the literal '' still fills the place in the SELECT.
QString TextoClave(const std::vector<CampoRegistro>& Campos, const QString& Alias)
{
    QStringList partes;
    for (const CampoRegistro& c : Campos)
        if (c.clave)
            partes << ValorTexto(c, Alias);
    return partes.isEmpty() ? QStringLiteral("''") : partes.join(QStringLiteral(" + '|' + "));
}

// Builds the SQL expression for a whole row: NOMBRE holding Ana gives NOMBRE=Ana|. A memo type
// gives a constant, so its column is never referenced.
QString TextoDatos(const std::vector<CampoRegistro>& Campos, const QString& Alias)
{
    QStringList partes;
    for (const CampoRegistro& c : Campos)
        partes << (EsMemo(c.tipo) ? EntrecomillarSQL(c.nombre + QStringLiteral("=?|"))
                                  : EntrecomillarSQL(c.nombre + u'=') + QStringLiteral(" + ") + ValorTexto(c, Alias) +
                                        QStringLiteral(" + '|'"));
    return partes.isEmpty() ? QStringLiteral("''") : partes.join(CRLF + QStringLiteral("    + "));
}

// The update's data text: each column the statement changed, new value
// and old value in brackets.
QString TextoDatosEdicion(const std::vector<CampoRegistro>& Campos)
{
    QStringList partes;
    for (const CampoRegistro& c : Campos) {
        // With i as the new row and d as the old, changing NOMBRE from Ana to Eva gives NOMBRE=Eva
        // [Ana]|.
        const QString valor = EsMemo(c.tipo) ? EntrecomillarSQL(c.nombre + QStringLiteral("=? [?]|"))
                                             : EntrecomillarSQL(c.nombre + u'=') + QStringLiteral(" + ") +
                                                   ValorTexto(c, QStringLiteral("i")) + QStringLiteral(" + ' [' + ") +
                                                   ValorTexto(c, QStringLiteral("d")) + QStringLiteral(" + ']|'");
        // UPDATE(column) is true when the statement assigns the column, even with the value it
        // already had.
        partes << QStringLiteral("(CASE WHEN UPDATE(%1) THEN %2 ELSE '' END)").arg(Corchetes(c.nombre), valor);
    }
    return partes.isEmpty() ? QStringLiteral("''") : partes.join(CRLF + QStringLiteral("    + "));
}

// The frame names each connection "application|user"; other programs' own
// names stand for the application and the login for the user.
const QString kAplicacion = QStringLiteral(
    "LEFT(CASE WHEN CHARINDEX('|', APP_NAME()) > 0 THEN LEFT(APP_NAME(), CHARINDEX('|', APP_NAME()) - 1) "
    "ELSE APP_NAME() END, 30)");
// A connection named GESTION|ana gives ana here and GESTION in kAplicacion above. CHARINDEX
// returns 0 when there is no bar, which selects the ELSE branch. LEFT caps the user at 50
// characters and the application at 30.
const QString kUsuario = QStringLiteral(
    "LEFT(CASE WHEN CHARINDEX('|', APP_NAME()) > 0 THEN SUBSTRING(APP_NAME(), CHARINDEX('|', APP_NAME()) + 1, 128) "
    "ELSE SYSTEM_USER END, 50)");

} // namespace

// Cuts a script into one text per object. Line breaks are parked as the character libre, which
// leaves \n free to mark a cut before each header phrase. "CREATE VIEW a", a break and "CREATE
// VIEW b" give an empty piece, "CREATE VIEW a" with its CRLF, and "CREATE VIEW b". What stands
// before the first header is a piece too, so callers must skip blank ones.
QStringList TfGENEACTS::SentenciasComandos(const QString& Texto)
{
    QStringList lineas;
    // Comment lines go before the cutting, so a header phrase in one of them doesn't start a
    // statement.
    for (const QString& linea : QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n'))
        if (!linea.trimmed().startsWith(QLatin1String("--")))
            lineas << linea;
    QString texto = lineas.join(u'\n');
    // This character must not occur in the text, or the step back to CRLF would turn real
    // characters into line breaks.
    const QString libre = CaracterLibre(texto);
    texto.replace(u'\n', libre);
    static const char* const inicios[] = {"CREATE TYPE",  "CREATE FUNCTION", "CREATE PROCEDURE", "CREATE VIEW",
                                          "CREATE TRIGGER", "CREATE NONCLUSTERED INDEX", "ALTER TYPE",
                                          "ALTER FUNCTION", "ALTER PROCEDURE", "ALTER VIEW", "ALTER TRIGGER"};
    for (const char* inicio : inicios)
        texto.replace(QString::fromLatin1(inicio), u'\n' + QString::fromLatin1(inicio));
    QStringList sentencias;
    for (const QString& s : texto.split(u'\n'))
        sentencias << QString(s).replace(libre, CRLF);
    return sentencias;
}

// The name is the third word once the header is evened out: "CREATE FUNCTION
// [dbo].[fnQuorixSuma](@a INT)" becomes "CREATE FUNCTION fnQuorixSuma (@a INT)". Dropping
// NONCLUSTERED puts an index's name in third place as well. Fewer than three words give an empty
// name.
QString TfGENEACTS::NombreObjetoComando(const QString& Sentencia)
{
    QString s = Sentencia;
    s.remove(u'[').remove(u']').remove(QStringLiteral("dbo.")).remove(QStringLiteral("NONCLUSTERED "));
    s.replace(u'(', QStringLiteral(" ("));
    s.replace(u'\n', QStringLiteral(" \n"));
    const QStringList palabras = s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return palabras.size() > 2 ? palabras[2] : QString();
}

// Readies one piece for execution. An asterisk after fnQuorix or tpQuorix marks a statement that
// general databases take too: "fnQuorix*Suma" sets General and becomes "fnQuorixSuma". The search
// covers the whole statement, so a procedure that uses a marked function counts as general as
// well.
QString TfGENEACTS::SentenciaComando(const QString& Sentencia, const QStringList& Replicados, bool& General,
                                     QString& Nombre)
{
    QString s = Sentencia.trimmed();
    Nombre = NombreObjetoComando(s);
    General = false;
    for (const char* marca : {"fnQuorix*", "tpQuorix*"}) {
        const QString m = QString::fromLatin1(marca);
        if (s.contains(m)) {
            General = true;
            s.replace(m, m.chopped(1));
            Nombre.replace(m, m.chopped(1));
        }
    }
    // EjecutarActualizacionComandos leaves replicated objects in place, so a CREATE of the same
    // name would fail. Replicados must hold its names in upper case for this test.
    if (Replicados.contains(Nombre.toUpper()))
        s.replace(QStringLiteral("CREATE "), QStringLiteral("ALTER "));
    return s;
}

// Drops the product's objects from one database and creates them again from the scripts. The
// scripts and the replicated names are read before the first drop, types go last among the drops,
// and creation follows the script's order.
void TfGENEACTS::EjecutarActualizacionComandos(const QString& BaseDatos)
{
    if (VersionSQLServer.contains(QLatin1String("Microsoft SQL Server 2000")))
        return;
    const QString comandos =
        LeerScript(QString(NombreArchivoCfg->Text()).replace(QStringLiteral("DATABASE.TXT"), QStringLiteral("DATABASE.CMM")));
    const QString especiales =
        IncluirArchivoCfgEspecial->Checked()
            ? LeerScript(QString(NombreArchivoCfgEspecial->Text())
                             .replace(QStringLiteral("DATABASE.ESP"), QStringLiteral("DATABASE.CME")))
            : QString();
    // Leaving here keeps the existing objects when neither script has text; otherwise the drops
    // below would run with nothing to create afterwards.
    if (comandos.trimmed().isEmpty() && especiales.trimmed().isEmpty())
        return;
    const QString texto = IncluirArchivoCfgEspecial->Checked() ? especiales + CRLF + comandos : comandos;
    const QStringList sentencias = SentenciasComandos(texto);
    const QStringList replicados = ObjetosReplicados(BaseDatos);

    RegistrarLineaProgreso(QStringLiteral("...Eliminando Funciones de Usuario y Procedimientos Almacenados en ") +
                           BaseDatos);
    QStringList condiciones;
    // The prefix may stand anywhere in the name, which also finds the tables behind table types,
    // whose names start with TT_. Indexes aren't listed in SYSOBJECTS and so come from SYSINDEXES.
    for (const char* prefijo : kPrefijos)
        condiciones << QStringLiteral("name LIKE '%") + QString::fromLatin1(prefijo) + QStringLiteral("%'");
    QStringList objetos;
    if (const auto filas = AbrirConsulta(BaseDatos, QStringLiteral("SELECT name FROM SYSOBJECTS WHERE ") +
                                                        condiciones.join(QStringLiteral(" OR ")) +
                                                        QStringLiteral(" UNION SELECT name FROM SYSINDEXES WHERE "
                                                                       "name LIKE '%ixQuorix%'")))
        for (const SqlRow& fila : filas->Rows)
            if (!fila.empty() && !fila.front().IsNull())
                objetos << fila.front().AsString().trimmed();
    objetos.removeAll(QString());

    QStringList tipos;
    for (const QString& objeto : objetos) {
        QCoreApplication::processEvents();
        if (replicados.contains(objeto.toUpper()))
            continue;
        // DDL takes no parameters for object names, so they are joined into the text; a name that
        // fails this test is logged and its object left alone.
        if (!EsIdentificadorSimpleSQL(objeto)) {
            RegistrarLineaProgreso(QStringLiteral("ERROR: El nombre del objeto ") + BaseDatos + u':' + objeto +
                                   QStringLiteral(" no es válido"));
            continue;
        }
        const QString nombre = QStringLiteral("[dbo].") + Corchetes(objeto);
        if (objeto.contains(QLatin1String("fnQuorix")))
            EjecutarSentencia(BaseDatos, QStringLiteral("DROP FUNCTION ") + nombre);
        if (objeto.contains(QLatin1String("spQuorix")))
            EjecutarSentencia(BaseDatos, QStringLiteral("DROP PROCEDURE ") + nombre);
        if (objeto.contains(QLatin1String("vwQuorix")))
            EjecutarSentencia(BaseDatos, QStringLiteral("DROP VIEW ") + nombre);
        if (objeto.contains(QLatin1String("tgQuorix")))
            EjecutarSentencia(BaseDatos, QStringLiteral("DROP TRIGGER ") + nombre);
        // DROP INDEX needs the table, which is read from the index name: ixQuorix_CLIENTES_1 gives
        // CLIENTES.
        if (objeto.contains(QLatin1String("ixQuorix")))
            EjecutarSentencia(BaseDatos, QStringLiteral("DROP INDEX ") + Corchetes(objeto) + QStringLiteral(" ON [dbo].") +
                                             Corchetes(objeto.section(u'_', 1, 1)));
        // Held back because functions and procedures later in the list may still use the type.
        // From TT_tpQuorix_Lineas_1A2B the loop below takes parts 1 and 2 and drops
        // tpQuorix_Lineas.
        if (objeto.contains(QLatin1String("tpQuorix")))
            tipos << objeto;
    }
    // types once nothing uses them; a type's own table is "TT_" + type + "_" + suffix
    for (const QString& objeto : tipos)
        EjecutarSentencia(BaseDatos, QStringLiteral("DROP TYPE [dbo].") +
                                         Corchetes(objeto.section(u'_', 1, 1) + u'_' + objeto.section(u'_', 2, 2)));

    RegistrarLineaProgreso(QStringLiteral("...Creando Funciones de Usuario y Procedimientos Almacenados en ") +
                           BaseDatos);
    // A company database takes every statement; a general one takes only those whose asterisk sets
    // General.
    const bool empresa = !EsBaseDatosGeneral(BaseDatos);
    for (const QString& sentencia : sentencias) {
        QCoreApplication::processEvents();
        if (sentencia.trimmed().isEmpty())
            continue;
        bool general = false;
        QString nombre;
        const QString ejecutar = SentenciaComando(sentencia, replicados, general, nombre);
        if (empresa || general)
            EjecutarSentencia(BaseDatos, ejecutar);
    }
}

// Texts of a table's three access-log triggers, in the order Delete, Insert, Update. Each writes
// to REGACCES through a SELECT over the affected rows instead of variables, so deleting five rows
// logs five records.
QStringList TfGENEACTS::TriggersRegistroAccesos(const QString& Tabla, const QString& Estructura)
{
    const std::vector<CampoRegistro> campos = CamposRegistro(Estructura);
    const QString destino = QStringLiteral(
        "INSERT INTO [dbo].[REGACCES] ([NombreTabla], [ClaveTabla], [CodigoUsuario], [Fecha], [Datos], [Accion], "
        "[Aplicacion])");
    // The SELECT list must follow the column order of destino: table, key, user, date, data,
    // action, application. SET NOCOUNT ON keeps the trigger's own row count from reaching the
    // client.
    auto trigger = [&](const QString& tipo, const QString& evento, const QString& clave, const QString& datos,
                       const QString& accion, const QString& origen) {
        return QStringLiteral("CREATE TRIGGER [dbo].") + Corchetes(QStringLiteral("Trigger") + tipo + Tabla) +
               QStringLiteral(" ON [dbo].") + Corchetes(Tabla) + QStringLiteral(" FOR ") + evento +
               QStringLiteral(" AS") + CRLF + QStringLiteral("SET NOCOUNT ON") + CRLF + destino + CRLF +
               QStringLiteral("SELECT ") + EntrecomillarSQL(Tabla) + u',' + CRLF + QStringLiteral("    ") + clave + u',' +
               CRLF + QStringLiteral("    ") + kUsuario + u',' + CRLF + QStringLiteral("    GETDATE(),") + CRLF +
               QStringLiteral("    ") + datos + u',' + CRLF + QStringLiteral("    ") + EntrecomillarSQL(accion) + u',' +
               CRLF + QStringLiteral("    ") + kAplicacion + CRLF + QStringLiteral("FROM ") + origen;
    };
    QStringList condicion;
    // Old and new rows pair up by key: CODIGO and LINEA give i.[CODIGO] = d.[CODIGO] AND i.[LINEA]
    // = d.[LINEA]. Without a key the condition is 1 = 1, since the join needs one.
    for (const CampoRegistro& c : campos)
        if (c.clave)
            condicion << QStringLiteral("i.%1 = d.%1").arg(Corchetes(c.nombre));
    const QString union_ = QStringLiteral("inserted i INNER JOIN deleted d ON ") +
                           (condicion.isEmpty() ? QStringLiteral("1 = 1") : condicion.join(QStringLiteral(" AND ")));
    return {trigger(QStringLiteral("Delete"), QStringLiteral("DELETE"), TextoClave(campos, QStringLiteral("d")),
                    TextoDatos(campos, QStringLiteral("d")), QStringLiteral("Eliminar"), QStringLiteral("deleted d")),
            trigger(QStringLiteral("Insert"), QStringLiteral("INSERT"), TextoClave(campos, QStringLiteral("i")),
                    TextoDatos(campos, QStringLiteral("i")), QStringLiteral("Insertar"), QStringLiteral("inserted i")),
            trigger(QStringLiteral("Update"), QStringLiteral("UPDATE"), TextoClave(campos, QStringLiteral("i")),
                    TextoDatosEdicion(campos), QStringLiteral("Editar"), union_)};
}

// After an insert or update on BLOBTAB this trigger reads the stored Objeto back from the table
// and writes it again unchanged. Its own UPDATE would fire it again only in a database with
// RECURSIVE_TRIGGERS on, which is off by default.
QString TfGENEACTS::TriggerImagenBLOBTAB(bool SQLServer2000)
{
    const QString fila = QStringLiteral(
        "WHERE NombreTabla = @NombreTabla AND ClaveTabla = @ClaveTabla AND IdObjeto = @IdObjeto");
    return QStringLiteral("CREATE TRIGGER TriggerUpdateImageBLOBTAB ON [dbo].[BLOBTAB] AFTER INSERT, UPDATE AS") + CRLF +
           QStringLiteral("BEGIN") + CRLF + QStringLiteral("  SET NOCOUNT ON") + CRLF +
           QStringLiteral("  DECLARE @NombreTabla VARCHAR(30), @ClaveTabla VARCHAR(136), @IdObjeto VARCHAR(40), "
                          "@Objeto ") +
           (SQLServer2000 ? QStringLiteral("IMAGE") : QStringLiteral("VARBINARY(MAX)")) + CRLF +
           QStringLiteral("  SELECT @NombreTabla = NombreTabla, @ClaveTabla = ClaveTabla, @IdObjeto = IdObjeto FROM "
                          "inserted") +
           CRLF + QStringLiteral("  SELECT @Objeto = Objeto FROM [dbo].[BLOBTAB] ") + fila + CRLF +
           QStringLiteral("  UPDATE [dbo].[BLOBTAB] SET Objeto = @Objeto ") + fila + CRLF + QStringLiteral("END");
}

// Puts a company database's triggers in place. The image trigger depends on ReplicacionBDActivada
// and the log triggers on RegistroAccesosActivado, each regardless of the other. A failed drop or
// creation is logged with its cause and the work goes on.
void TfGENEACTS::EjecutarCreacionTriggers(const QString& BaseDatos)
{
    if (EsBaseDatosGeneral(BaseDatos))
        return;
    auto existe = [&](const QString& Nombre) {
        const auto filas = AbrirConsulta(BaseDatos,
                                         QStringLiteral("SELECT name FROM sysobjects WHERE name = ") +
                                             EntrecomillarSQL(Nombre),
                                         QStringLiteral("SinMensaje"));
        return filas && !filas->Rows.empty();
    };
    // CREATE TRIGGER fails if the name exists, so this runs before each creation. Nombre goes in
    // without brackets and must be a simple identifier.
    auto eliminar = [&](const QString& Nombre) {
        if (existe(Nombre) &&
            !EjecutarSentencia(BaseDatos, QStringLiteral("DROP TRIGGER ") + Nombre, QStringLiteral("SinMensaje")))
            RegistrarLineaProgreso(QStringLiteral("ERROR: No ha sido posible eliminar el trigger ") + Nombre +
                                   QStringLiteral(". Motivo: ") + m_ultimoError);
    };
    if (ReplicacionBDActivada == QLatin1String("SI")) {
        eliminar(QStringLiteral("TriggerUpdateImageBLOBTAB"));
        if (!EjecutarSentencia(BaseDatos,
                               TriggerImagenBLOBTAB(VersionSQLServer.contains(QLatin1String("SQL Server 2000"))),
                               QStringLiteral("SinMensaje")))
            RegistrarLineaProgreso(
                QStringLiteral("ERROR: No ha sido posible crear el trigger TriggerBLOBTABUpdateImage BLOBTAB en ") +
                BaseDatos + QStringLiteral(". Motivo: ") + m_ultimoError);
    }
    if (!RegistroAccesosActivado)
        return;
    QStringList tablas;
    // Configuration lines carry the table name before their first bar. A line of the chosen list
    // may hold several names: "CLIENTES, PEDIDOS" gives two, trimmed in the loop below.
    if (RegistrarAccesoATodasTablas) {
        for (const QString& linea : TStringList::TextLines(TfGENEINIC::GetTablasArchivoCfg(ArchivoCfg, QString())))
            tablas << linea.section(u'|', 0, 0).trimmed();
    } else {
        for (const QString& linea : TStringList::TextLines(RegistrarAccesoATablas.Text()))
            tablas << linea.split(u',');
    }
    for (QString tabla : tablas) {
        QCoreApplication::processEvents();
        tabla = tabla.trimmed();
        // REGACCES is where the triggers write, so a trigger on it would log the log's own
        // inserts.
        if (tabla.isEmpty() || EsTablaGeneral(tabla) || tabla.compare(QLatin1String("REGACCES"), Qt::CaseInsensitive) == 0)
            continue;
        if (!EsIdentificadorSimpleSQL(tabla)) {
            RegistrarLineaProgreso(QStringLiteral("ERROR: El nombre de la tabla ") + BaseDatos + u':' + tabla +
                                   QStringLiteral(" no es válido"));
            continue;
        }
        // The order must match that of TriggersRegistroAccesos, because tipos[k] names the trigger
        // of triggers[k] in the error line.
        const QStringList tipos = {QStringLiteral("Delete"), QStringLiteral("Insert"), QStringLiteral("Update")};
        for (const QString& tipo : tipos)
            eliminar(QStringLiteral("Trigger") + tipo + tabla);
        const QStringList triggers = TriggersRegistroAccesos(tabla, EstructuraTabla(tabla));
        for (qsizetype k = 0; k < triggers.size(); ++k)
            if (!EjecutarSentencia(BaseDatos, triggers[k], QStringLiteral("SinMensaje")))
                RegistrarLineaProgreso(QStringLiteral("ERROR: No ha sido posible crear el trigger Trigger") + tipos[k] +
                                       tabla + QStringLiteral(" en ") + BaseDatos + QStringLiteral(". Motivo: ") +
                                       m_ultimoError);
    }
}
