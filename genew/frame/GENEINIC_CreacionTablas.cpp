// Table creation from the structure lines: column definitions, CREATE TABLE
// and CREATE INDEX statements, the scripts of the update wizard and the
// structure of an existing table read back from the catalogs.
//
// Structure lines come from text files and from the user fields of
// CAMPOUSR, so every name and length is checked before it becomes part of
// a statement: a line that is not sound stops the whole table.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasPalabras.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC_Rutinas.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/rtl/NumConv.h"

#include <QGuiApplication>

namespace {

// Separates the rows in the text that EjecutarSentenciaSQL returns, where "|" separates the
// fields, and ends each structure line written here.
const QString CRLF = QStringLiteral("\r\n");

QString Campo(int Indice, const QString& Linea)
{
    return ExtraerElemento(Indice, Linea, QStringLiteral("/"));
}

bool EsEnteroEnRango(const QString& Texto, int Minimo, int Maximo)
{
    // Nine digits are at most 999999999, which fits an int, so the conversion below cannot
    // overflow.
    if (Texto.isEmpty() || Texto.size() > 9)
        return false;
    // The text itself is later pasted into SQL, so only the digits 0 to 9 are let through; toInt
    // alone would also take a sign or surrounding spaces.
    for (const QChar c : Texto)
        if (c < u'0' || c > u'9')
            return false;
    const int valor = Texto.toInt();
    return valor >= Minimo && valor <= Maximo;
}

// Why the length L of a column of type Tipo cannot go into SQL; empty when it can.
QString DefectoLongitud(TFieldType Tipo, const QString& L)
{
    // Only types that write their length into the column definition are checked; for the others
    // the field may hold anything.
    switch (Tipo) {
    case ftString:
        return EsEnteroEnRango(L, 1, 8000) ? QString() : QStringLiteral("longitud no válida «%1» (de 1 a 8000)").arg(L);
    case ftWideString:
        return EsEnteroEnRango(L, 1, 4000) ? QString() : QStringLiteral("longitud no válida «%1» (de 1 a 4000)").arg(L);
    // Zero is allowed here because it selects IMAGE instead of VARBINARY in
    // GetSQLColumnDefinition.
    case ftBlob:
        return EsEnteroEnRango(L, 0, 8000) ? QString() : QStringLiteral("longitud no válida «%1» (de 0 a 8000)").arg(L);
    default:
        return QString();
    }
}

// An index column as written, without the ASC or DESC that may follow it.
QString NombreColumnaIndice(const QString& Columna)
{
    QString nombre = Columna.trimmed();
    // The space belongs to the suffix, so "Fecha desc" gives "Fecha" but a column called "PRODESC"
    // keeps its whole name.
    for (const char* orden : {" ASC", " DESC"})
        if (nombre.endsWith(QLatin1String(orden), Qt::CaseInsensitive))
            nombre = nombre.left(nombre.size() - static_cast<qsizetype>(qstrlen(orden))).trimmed();
    return nombre;
}

// Only the bare name is checked; the statement later uses the column as written, with its order
// word.
bool EsColumnaIndice(const QString& Columna)
{
    return EsIdentificadorSimpleSQL(NombreColumnaIndice(Columna));
}

QString Defecto(const QString& Motivo, const QString& Linea)
{
    // Both values go in with a single arg call, so a "%2" inside the reason is not taken for a
    // placeholder.
    return QStringLiteral("Línea de estructura no válida (%1): %2").arg(Motivo, Linea);
}

// Raises for the table name or the first malformed line.
void ComprobarLineas(const QString& Tabla, const QStringList& Lineas)
{
    // The table name is pasted unquoted into every statement, so it is checked before the lines.
    if (!EsIdentificadorSimpleSQL(Tabla))
        throw EEstructuraTabla(QStringLiteral("Nombre de tabla no válido: «%1».").arg(Tabla));
    for (const QString& linea : Lineas)
        if (const QString defecto = DefectoLineaEstructura(linea); !defecto.isEmpty())
            throw EEstructuraTabla(defecto);
}

} // namespace

// The two replacements exclude each other: "Año" becomes "A_o" and "Cod-Postal" becomes
// "CodPostal", but in a name with ñ the hyphens stay. Column and index names both pass through
// here, so whoever looks one up in SQL must use this form.
QString NormalizarNombreCampo(const QString& Nombre)
{
    QString nombre = Nombre;
    if (nombre.contains(u'ñ'))
        nombre.replace(u'ñ', u'_');
    else
        nombre.remove(u'-');
    return nombre;
}

// The field name alone decides the scale. "Cambio" exactly, or any name containing "Factor", gets
// 12 decimals and leaves 16 digits before the point; the rest, "CambioDia" among them, get 8
// decimals and 20 digits.
QString TipoDecimalSQL(const QString& NombreCampo)
{
    if (NombreCampo == QLatin1String("Cambio") || NombreCampo.contains(QLatin1String("Factor")))
        return QStringLiteral("DECIMAL(28,12)");
    return QStringLiteral("DECIMAL(28,8)");
}

// Returns the first defect found as a text for the user, or an empty string when the line can be
// used. ComprobarLineas turns that text into an exception, so the statement builders can assume
// sound lines.
QString DefectoLineaEstructura(const QString& Linea)
{
    const QString tipoLinea = Campo(1, Linea);
    if (tipoLinea == QLatin1String("C")) {
        const QString nombre = Campo(3, Linea);
        const QString tipo = Campo(4, Linea);
        if (nombre.isEmpty())
            return Defecto(QStringLiteral("falta el nombre de la columna"), Linea);
        if (tipo.isEmpty())
            return Defecto(QStringLiteral("falta el tipo de campo"), Linea);
        // The check is made on the normalised name, the one that reaches SQL, while the message
        // shows the name as the line has it.
        if (!EsIdentificadorSimpleSQL(NormalizarNombreCampo(nombre)))
            return Defecto(QStringLiteral("nombre de columna no válido «%1»").arg(nombre), Linea);
        const TFieldType t = TipoCampoDeNombre(tipo);
        if (t == ftUnknown)
            return Defecto(QStringLiteral("tipo de campo desconocido «%1»").arg(tipo), Linea);
        // Asks the builder itself, so a line is never accepted here that yields no column there.
        // The length is tried as the reason first; if it is sound, the type is one without an SQL
        // column.
        if (TfGENEINIC::GetSQLColumnDefinition(Linea).isEmpty()) {
            if (const QString longitud = DefectoLongitud(t, Campo(5, Linea)); !longitud.isEmpty())
                return Defecto(longitud, Linea);
            return Defecto(QStringLiteral("el tipo «%1» no tiene columna SQL").arg(tipo), Linea);
        }
        return QString();
    }
    if (tipoLinea == QLatin1String("I")) {
        const QString nombre = NormalizarNombreCampo(Campo(3, Linea));
        if (nombre.isEmpty())
            return Defecto(QStringLiteral("falta el nombre del índice"), Linea);
        if (nombre == QLatin1String("<Primary>"))
            return QString(); // documents the key; nothing is built from it
        if (!EsIdentificadorSimpleSQL(nombre))
            return Defecto(QStringLiteral("nombre de índice no válido «%1»").arg(Campo(3, Linea)), Linea);
        const QString columnas = Campo(4, Linea);
        if (columnas.isEmpty())
            return Defecto(QStringLiteral("faltan las columnas del índice"), Linea);
        // The columns are separated by semicolons and each may carry ASC or DESC: "Nombre;Fecha
        // DESC" is checked as Nombre and Fecha.
        for (const QString& columna : columnas.split(u';'))
            if (!EsColumnaIndice(columna))
                return Defecto(QStringLiteral("columna de índice no válida «%1»").arg(columna), Linea);
    }
    // Reached by a sound index line and also by lines of any other kind, which pass unchecked
    // because the builders skip them.
    return QString();
}

// Gives the column without NULL or a trailing comma, which the callers add according to the key
// mark. An empty result means that no column can be made. Example: "ART/C/2/Precio/ftFloat/0"
// gives "Precio DECIMAL(28,8) DEFAULT 0".
QString TfGENEINIC::GetSQLColumnDefinition(const QString& ScriptDATABASETXT)
{
    if (Campo(1, ScriptDATABASETXT) != QLatin1String("C"))
        return QString();
    const QString nombre = NormalizarNombreCampo(Campo(3, ScriptDATABASETXT));
    if (!EsIdentificadorSimpleSQL(nombre))
        return QString();
    const TFieldType tipo = TipoCampoDeNombre(Campo(4, ScriptDATABASETXT));
    const QString longitud = Campo(5, ScriptDATABASETXT);
    // Checked here too, since this method can be called with a line that has not passed through
    // ComprobarLineas and the length goes into the text as it stands.
    if (!DefectoLongitud(tipo, longitud).isEmpty())
        return QString();
    const QString vacio = EntrecomillarSQL(QString());
    switch (tipo) {
    case ftString: return nombre + QStringLiteral(" VARCHAR(") + longitud + QStringLiteral(") DEFAULT ") + vacio;
    case ftWideString: return nombre + QStringLiteral(" NVARCHAR(") + longitud + QStringLiteral(") DEFAULT ") + vacio;
    case ftSmallint: return nombre + QStringLiteral(" SMALLINT DEFAULT 0");
    case ftInteger: return nombre + QStringLiteral(" INTEGER DEFAULT 0");
    // Both types become an exact decimal, not a binary floating column; the scale depends on the
    // name.
    case ftFloat:
    case ftBCD: return nombre + u' ' + TipoDecimalSQL(nombre) + QStringLiteral(" DEFAULT 0");
    case ftDateTime: return nombre + QStringLiteral(" DATETIME DEFAULT ") + EntrecomillarSQL(FechaCeroSQL);
    // The server numbers the rows from 1 in steps of 1, and an identity column accepts no default.
    case ftAutoInc: return nombre + QStringLiteral(" INTEGER IDENTITY(1,1)");
    case ftBlob:
        // Length 0 gives IMAGE, which has no declared size; 200 gives VARBINARY(200). Neither gets
        // a default.
        if (longitud.toUpper() == QLatin1String("0"))
            return nombre + QStringLiteral(" IMAGE ");
        return nombre + QStringLiteral(" VARBINARY(") + longitud + QStringLiteral(") ");
    case ftMemo: return nombre + QStringLiteral(" TEXT DEFAULT ") + vacio;
    case ftGraphic: return nombre + QStringLiteral(" IMAGE ");
    default: return QString();
    }
}

// Only builds the texts; running them is left to the caller. Raises EEstructuraTabla for the first
// unsound line, so a returned result never holds part of a faulty table. Lines without a column
// give an empty result.
TSentenciasCreacionTabla SentenciasCreacionTabla(const QString& Tabla, const QStringList& LineasCampos,
                                                 const QStringList& LineasIndices, bool SinEsquema)
{
    ComprobarLineas(Tabla, LineasCampos + LineasIndices);
    // An index over a column the table does not have is told before
    // anything is created.
    QStringList nombres;
    // Kept in lower case, as the lookup below is, so an index may write a column with other
    // capitals. It must use the normalised name, "CodPostal" for "Cod-Postal", because index
    // columns are not normalised.
    for (const QString& linea : LineasCampos)
        if (Campo(1, linea) == QLatin1String("C"))
            nombres << NormalizarNombreCampo(Campo(3, linea)).toLower();
    for (const QString& linea : LineasIndices) {
        // Without columns nothing will be built, so there is nothing to compare; the "<Primary>"
        // line produces no index either.
        if (nombres.isEmpty() || Campo(1, linea) != QLatin1String("I") || Campo(3, linea) == QLatin1String("<Primary>"))
            continue;
        for (const QString& columna : Campo(4, linea).split(u';'))
            if (!nombres.contains(NombreColumnaIndice(columna).toLower()))
                throw EEstructuraTabla(Defecto(QStringLiteral("el índice usa la columna «%1», que la tabla no tiene")
                                                   .arg(columna.trimmed()),
                                               linea));
    }
    TSentenciasCreacionTabla sentencias;
    QString columnas, claves;
    for (const QString& linea : LineasCampos) {
        if (Campo(1, linea) != QLatin1String("C"))
            continue;
        // A key column is written without NULL, since a primary key does not admit it. All others
        // say NULL explicitly, so the result does not depend on the database's default.
        const bool clave = Campo(6, linea) == QLatin1String("*");
        columnas += TfGENEINIC::GetSQLColumnDefinition(linea) + (clave ? QStringLiteral(", ") : QStringLiteral(" NULL, "));
        if (clave)
            claves += NormalizarNombreCampo(Campo(3, linea)) + QStringLiteral(", ");
    }
    if (columnas.isEmpty())
        return sentencias; // no table, so no index either
    {
        // Each column and key ends in ", ", which leaves one too many before the closing bracket.
        // With key A the text ends "PRIMARY KEY (A, ))" and without a key "NULL, )"; the
        // replacement at the end makes them "(A))" and "NULL)".
        QString sentencia = QStringLiteral("CREATE TABLE dbo.") + Tabla + QStringLiteral(" (") + columnas;
        if (claves.isEmpty())
            sentencia += u')';
        else
            sentencia += QStringLiteral("CONSTRAINT ") + Tabla + QStringLiteral("_Clave1 PRIMARY KEY (") + claves + QStringLiteral("))");
        // Without the prefix the server puts the table in the default schema of the connected
        // user.
        if (SinEsquema)
            sentencia.remove(QStringLiteral("dbo."));
        sentencia.replace(QStringLiteral(", )"), QStringLiteral(")"));
        sentencias.CrearTabla = sentencia;
    }
    for (const QString& linea : LineasIndices) {
        if (Campo(1, linea) != QLatin1String("I"))
            continue;
        const QString nombre = NormalizarNombreCampo(Campo(3, linea));
        if (nombre == QLatin1String("<Primary>"))
            continue;
        // The table name goes before the index name and semicolons become commas:
        // "ART/I/2/Nombre/Nombre;Codigo DESC" gives "CREATE INDEX ART_Nombre ON ART (Nombre,Codigo
        // DESC) ".
        sentencias.CrearIndices << QStringLiteral("CREATE INDEX ") + Tabla + u'_' + nombre + QStringLiteral(" ON ") +
                Tabla + QStringLiteral(" (") + QString(Campo(4, linea)).replace(u';', u',') + QStringLiteral(") ");
    }
    return sentencias;
}

// Returns the same kind of statements as a single text, without running anything. The table name
// comes from the first line. No lines, an unsound line or no columns all give an empty text, and
// just the unsound line is told to the user.
QString TfGENEINIC::GetScriptTabla(const TStringList& EstructuraTabla, const QString& Opciones)
{
    if (EstructuraTabla.IsEmpty() || Campo(0, EstructuraTabla[0]).isEmpty())
        return QString();
    const QString tabla = Campo(0, EstructuraTabla[0]);
    try {
        ComprobarLineas(tabla, EstructuraTabla.Lines());
    } catch (const EEstructuraTabla& e) {
        ::MensajeAviso(e.Message());
        return QString();
    }
    // The options are looked up as parts of one text, so their order does not matter.
    const QString opciones = Opciones.isEmpty() ? QStringLiteral("Tabla,Indices") : Opciones;
    // The key list and the index names take the identifier form; for the
    // names that pass the check above it is the name itself.
    auto identificador = [](const QString& nombre) {
        QString resultado;
        NormalizarIdentificador(nombre, resultado);
        return resultado;
    };
    QString columnas, claves;
    for (const QString& linea : EstructuraTabla) {
        if (Campo(1, linea) != QLatin1String("C"))
            continue;
        const bool clave = Campo(6, linea) == QLatin1String("*");
        columnas += GetSQLColumnDefinition(linea) + (clave ? QStringLiteral(", ") : QStringLiteral(" NULL, "));
        if (clave)
            claves += identificador(Campo(3, linea)) + QStringLiteral(", ");
    }
    // Applies to the indexes as well: asking for "Indices" alone still needs the column lines in
    // the structure.
    if (columnas.isEmpty())
        return QString();
    QString script;
    // "Tablas" contains "Tabla", so either word brings the CREATE TABLE.
    if (opciones.contains(QLatin1String("Tabla"))) {
        script = QStringLiteral("CREATE TABLE dbo.") + tabla + QStringLiteral(" (") + columnas;
        if (claves.isEmpty())
            script += u')';
        else
            script += QStringLiteral("CONSTRAINT ") + tabla + QStringLiteral("_Clave1 PRIMARY KEY (") + claves + QStringLiteral("))");
        script.replace(QStringLiteral(", )"), QStringLiteral(")"));
    }
    if (opciones.contains(QLatin1String("Indices"))) {
        // The plural also asks for "; " before each index. "Tablas,Indices" separates the
        // statements; the default "Tabla,Indices" writes them one after another with just a space
        // after each index.
        const bool separar = opciones.contains(QLatin1String("Tablas"));
        for (const QString& linea : EstructuraTabla) {
            if (Campo(1, linea) != QLatin1String("I") || Campo(3, linea) == QLatin1String("<Primary>"))
                continue;
            if (separar)
                script += QStringLiteral("; ");
            script += QStringLiteral("CREATE INDEX ") + tabla + u'_' + identificador(Campo(3, linea)) +
                QStringLiteral("  ON ") + tabla + QStringLiteral(" (") + QString(Campo(4, linea)).replace(u';', u',') +
                QStringLiteral(") ");
        }
    }
    return script;
}

// The table name opens each line, so a prefix on the line renames the table: "ART/C/1/Codigo"
// becomes "TEMP_ART/C/1/Codigo". The key and index names follow, because GetScriptTabla forms them
// from that name.
QString TfGENEINIC::GetScriptTablaTemporal(const QString& EstructuraTabla, const QString& Opciones)
{
    TStringList lineas;
    lineas.SetText(EstructuraTabla);
    TStringList temporales;
    for (const QString& linea : lineas)
        temporales.Add(QStringLiteral("TEMP_") + linea);
    return GetScriptTabla(temporales, Opciones);
}

// The reverse of GetScriptTabla: reads the catalogs and writes structure lines in the format that
// Campo reads. A failed column query or an unknown table gives an empty text; a failed index query
// still returns the columns, without key marks.
QString TfGENEINIC::GetScriptCfgTablaFromDB(const QString& NombreTabla, const QString& NombreBaseDatos)
{
    QString destino = NombreBaseDatos;
    // Without a given database the kind of table decides between the general and the company
    // connection.
    if (destino.isEmpty())
        destino = EsTablaGeneral(NombreTabla) ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database");
    // Ordered by column position, because the lines are numbered in this order and the key marks
    // below go by it.
    const QString columnas = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT C.name, T.name, C.length FROM SYSCOLUMNS C   JOIN SYSOBJECTS O ON C.id = O.id   "
                       "JOIN SYSTYPES T ON C.xusertype = T.xusertype   WHERE O.Name = ") +
            EntrecomillarSQL(NombreTabla) + QStringLiteral("  ORDER BY C.id, C.colid"),
        destino, QString());
    if (columnas.startsWith(QLatin1String("Error.")))
        return QString();
    QStringList lineas;
    int numero = 0;
    for (const QString& fila : columnas.split(CRLF, Qt::SkipEmptyParts)) {
        const QString nombre = ExtraerElemento(0, fila, QStringLiteral("|"));
        const QString tipoSQL = ExtraerElemento(1, fila, QStringLiteral("|"));
        const QString longitud = ExtraerElemento(2, fila, QStringLiteral("|"));
        // A length that is not a number is replaced by a fixed one, so no foreign text enters the
        // line.
        bool esNumero = false;
        longitud.toInt(&esNumero);
        // A type that the chain below does not name keeps its SQL name and the catalog's length.
        QString tipo = tipoSQL, largo = esNumero ? longitud : QStringLiteral("0");
        if (tipoSQL == QLatin1String("int")) {
            tipo = QStringLiteral("ftInteger"), largo = QStringLiteral("0");
        } else if (tipoSQL == QLatin1String("smallint")) {
            tipo = QStringLiteral("ftSmallint"), largo = QStringLiteral("0");
        } else if (tipoSQL == QLatin1String("decimal")) {
            // Columns made from ftBCD also come back as ftFloat; both give the same SQL column.
            tipo = QStringLiteral("ftFloat"), largo = QStringLiteral("0");
        } else if (tipoSQL == QLatin1String("text")) {
            tipo = QStringLiteral("ftMemo"), largo = QStringLiteral("10");
        } else if (tipoSQL == QLatin1String("varchar")) {
            tipo = QStringLiteral("ftString"), largo = esNumero ? longitud : QStringLiteral("2");
        } else if (tipoSQL == QLatin1String("nvarchar")) {
            // the catalog counts bytes, two per character
            tipo = QStringLiteral("ftWideString");
            // An NVARCHAR(50) has length 100 in the catalog and is written as 50.
            largo = esNumero ? IntToStr(longitud.toInt() / 2) : QStringLiteral("2");
        } else if (tipoSQL == QLatin1String("datetime")) {
            tipo = QStringLiteral("ftDateTime"), largo = QStringLiteral("0");
        }
        // The final slash opens field 6, so the "*" added further down lands where the builders
        // look for the key mark.
        lineas << NombreTabla + QStringLiteral("/C/") + IntToStr(++numero) + u'/' + nombre + u'/' + tipo + u'/' + largo + u'/';
    }

    // No columns: no such table, and no index to ask for. The procedure's
    // rows are read whatever the statement's first word.
    if (lineas.isEmpty())
        return QString();
    const QString indices = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("EXEC sp_helpindex ") + EntrecomillarSQL(NombreTabla), destino, QStringLiteral("Query"));
    int clavesPrimarias = 0;
    if (!indices.startsWith(QLatin1String("Error."))) {
        // Counts every index of the table, also those skipped below, so the numbers written may
        // have gaps.
        int fila = 0;
        for (const QString& registro : indices.split(CRLF, Qt::SkipEmptyParts)) {
            ++fila;
            // Only indexes whose name contains the table name followed by "_Clave" are written;
            // "ART_Nombre" is passed over.
            if (!registro.contains(NombreTabla + QStringLiteral("_Clave")))
                continue;
            QString nombre = ExtraerElemento(1, ExtraerElemento(0, registro, QStringLiteral("|")), QStringLiteral("_"));
            // The third field of sp_helpindex holds the key columns separated by a comma and a
            // space; the space is removed before they are counted and joined with semicolons.
            QString claves = ExtraerElemento(2, registro, QStringLiteral("|"));
            claves.remove(u' ');
            // "_Clave1" is the name the builders give to the primary key. Its commas tell the
            // number of columns: "Codigo,Linea" has one comma, so two.
            if (nombre == QLatin1String("Clave1")) {
                nombre = QStringLiteral("<Primary>");
                clavesPrimarias = static_cast<int>(claves.count(u',')) + 1;
            }
            claves.replace(u',', u';');
            lineas << NombreTabla + QStringLiteral("/I/") + IntToStr(fila) + u'/' + nombre + u'/' + claves;
        }
    }
    // The mark goes by position: a key of two columns marks the first two lines, so key columns
    // are taken to be the first of the table.
    for (int i = 0; i < clavesPrimarias && i < lineas.size(); ++i)
        lineas[i] += u'*';
    QString resultado;
    for (const QString& linea : lineas)
        resultado += linea + CRLF;
    return resultado;
}

// ---- Creation of a table ----

namespace {

// The hourglass while a table is made, also when the creation aborts.
class CursorEspera {
public:
    CursorEspera()
    {
        // There is no qGuiApp in a program without a graphical interface, and then there is no
        // cursor to change.
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursorEspera()
    {
        // Qt keeps override cursors on a stack, so this takes off just the one set by the
        // constructor and an outer hourglass remains.
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
};

// Finds a connection among the frame's components by name; callers must expect null when it is not
// there.
TKVODatabase* ConexionMarco(const TfGENEINIC& Marco, const char* Nombre)
{
    return ComponentCast<TKVODatabase>(Marco.FindComponent(QString::fromLatin1(Nombre)));
}

// An absent connection gives an empty name, so it does not match any named database in a
// comparison.
QString BaseDatosConexion(const TfGENEINIC& Marco, const char* Nombre)
{
    const TKVODatabase* db = ConexionMarco(Marco, Nombre);
    return db ? db->DatabaseName() : QString();
}

// The lines of kind Tipo of the table: its first block (names compared
// ignoring case), or every line of a working-table text.
QStringList LineasTabla(const QStringList& Lineas, const QString& Tabla, const QString& Tipo, bool Temporal)
{
    QStringList resultado;
    bool enBloque = false;
    for (const QString& linea : Lineas) {
        if (!Temporal) {
            // Once the block has begun, the first line of another table ends it, and so does a
            // blank line. A second block of the same table further down is not read.
            if (Campo(0, linea).compare(Tabla, Qt::CaseInsensitive) != 0) {
                if (enBloque)
                    break;
                continue;
            }
            enBloque = true;
        }
        if (Campo(1, linea) == Tipo)
            resultado << linea;
    }
    return resultado;
}

// The text after "Motivo: " of the data module's error text.
QString MotivoDe(const QString& Resultado)
{
    // "Motivo: " is 8 characters long: "Error. Motivo: sin permiso" gives "sin permiso". Without
    // the mark the whole text is returned.
    const qsizetype motivo = Resultado.indexOf(QLatin1String("Motivo: "));
    return motivo < 0 ? Resultado : Resultado.mid(motivo + 8);
}

// Runs a creation statement on the frame's query; the engine's text on failure.
QString EjecutarCreacion(TfGENEINIC& Marco, const QString& DatabaseName, const QString& Sentencia)
{
    TKVOQuery* query = ComponentCast<TKVOQuery>(Marco.FindComponent(QStringLiteral("Query1")));
    // Used only when the frame has no Query1; it is released on return, also after a failure.
    std::unique_ptr<TKVOQuery> propia;
    if (!query) {
        propia = std::make_unique<TKVOQuery>(&Marco);
        query = propia.get();
    }
    try {
        // The query is shared, so it is closed before its database and text are changed.
        query->Close();
        query->SetDatabaseName(DatabaseName);
        query->SQL().SetText(Sentencia);
        query->ExecSQL();
        query->Close();
        return QString();
    } catch (const Exception& e) {
        query->Close();
        // An empty result means success to the caller, so an exception without a message must
        // still give some text.
        return e.Message().isEmpty() ? QStringLiteral("Error desconocido") : e.Message();
    } catch (const std::exception& e) {
        query->Close();
        return QString::fromUtf8(e.what());
    }
}

} // namespace

bool TfGENEINIC::CreacionTablaOK(TKVOTable* Tabla)
{
    return CreacionTablaOK(Tabla, QString(), -1);
}

// True only when the table was made by this call. False covers a null table, an unreadable
// structure, a table that already exists and one the structure does not define. A failure during
// creation does not return: it ends in Abort after cleaning up. The second parameter is empty for
// the default structure file, two names separated by ";", or the structure text of a temporary
// table.
bool TfGENEINIC::CreacionTablaOK(TKVOTable* Tabla, const QString& ArchivoDATABASETXT, int CodEmpresa)
{
    Q_UNUSED(CodEmpresa); // chooses the alternative connection's company, which the "?" name already gives
    if (!Tabla)
        return false;
    // Closed first, because its name, database and exclusive mode change below.
    Tabla->Close();

    const bool temporal = ArchivoDATABASETXT.contains(QLatin1String("Tabla Temporal"));
    QStringList lineas;
    try {
        QString texto;
        if (temporal)
            texto = ArchivoDATABASETXT;
        else if (ArchivoDATABASETXT.isEmpty())
            texto = GetArchivoCfgDefecto();
        else
            texto = GetArchivoCfg(ExtraerElemento(0, ArchivoDATABASETXT, QStringLiteral(";")),
                                  ExtraerElemento(1, ArchivoDATABASETXT, QStringLiteral(";")), QString());
        TStringList lista;
        lista.SetText(texto);
        lineas = lista.Lines();
    } catch (const std::exception&) {
        ::MensajeError(QStringLiteral("¡ Imposible abrir el fichero de estructuras de la Base de Datos !"));
        return false;
    }

    if (temporal) {
        const QString primera = lineas.isEmpty() ? QString() : lineas.takeFirst();
        // The first line is a heading and was taken off the list, so only structure lines remain.
        // "Tabla Temporal 3" gives instance 3; anything that is not a number gives 0.
        const int instancia = StrToIntDef(QString(primera).remove(QStringLiteral("Tabla Temporal ")).trimmed(), 0);
        Tabla->SetDatabaseName(AliasBaseDatosTemporales);
        QObject* propietario = Tabla->Owner() ? Tabla->Owner()->AsQObject() : nullptr;
        Tabla->SetTableName(TModuloDatos::NombreTablaReal(TModuloDatos::NombreTablaTemporal(propietario, instancia)));
    }

    // Noted now because the "?" is cut off the database name before the statements run.
    const bool alternativa = Tabla->DatabaseName().startsWith(u'?');
    const QString tabla = TModuloDatos::NombreTablaOriginal(Tabla->TableName());
    // The original name serves for comparing and creating; the real one is put back once the table
    // exists.
    Tabla->SetTableName(tabla);
    const bool general = EsTablaGeneral(tabla);

    if (!temporal) {
        QString conexion = general ? QStringLiteral("DatabaseGeneral") : QStringLiteral("Database");
        if (alternativa)
            conexion = Tabla->DatabaseName();
        const QString existentes = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT name FROM sysobjects WHERE xtype = 'U'"), conexion,
            QStringLiteral("Silenciosa,No Crear Tabla"));
        // A list that cannot be read does not count as finding the table: creation goes on, and
        // the server answers if the name is taken.
        if (!existentes.startsWith(QLatin1String("Error.")))
            for (const QString& existente : existentes.split(QStringLiteral("\r\n")))
                if (TModuloDatos::NombreTablaOriginal(existente).compare(tabla, Qt::CaseInsensitive) == 0)
                    return false;
    }

    // A table the structure text does not define is not made (not even of
    // user fields alone), and nothing is asked of CAMPOUSR for it.
    QStringList campos = LineasTabla(lineas, tabla, QStringLiteral("C"), temporal);
    // Checked before the user fields are added, as they would make the list non-empty.
    if (campos.isEmpty())
        return false;
    // The statements need the bare database name; the "?" may be put back at the end.
    if (alternativa)
        Tabla->SetDatabaseName(Tabla->DatabaseName().mid(1));
    // Lives until the method is left, so the cursor is also restored when Abort throws.
    CursorEspera cursor;
    Tabla->Close();
    Tabla->SetExclusive(true);

    // CAMPOUSR cannot ask itself for user fields while it is being created, and a temporary table
    // brings its whole structure in the text.
    if (!temporal && tabla.compare(QLatin1String("CAMPOUSR"), Qt::CaseInsensitive) != 0) {
        const QString filas = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT NombreTabla, NombreCampo, TipoCampo, LongitudCampo FROM CAMPOUSR "
                           "ORDER BY NombreTabla, OrdenCampo"),
            QStringLiteral("DatabaseGeneral"), QStringLiteral("Silenciosa,No Crear Tabla"));
        // Failing to read the user fields is a warning: the table is still made, with the columns
        // of the structure alone.
        if (filas.startsWith(QLatin1String("Error."))) {
            ::MensajeAviso(QStringLiteral("Se ha producido un error al incorporar los Campos de Usuario en la tabla: ") +
                           tabla + QStringLiteral(". ") + QStringLiteral("Motivo: ") + MotivoDe(filas));
        } else {
            // The number fills field 2 to complete the line; the SQL builder does not read it.
            int numero = 1000;
            const QString real = TModuloDatos::NombreTablaReal(tabla);
            for (const QString& fila : filas.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
                // Both sides are converted to the real name, so either way of writing the table
                // matches.
                if (TModuloDatos::NombreTablaReal(ExtraerElemento(0, fila, QStringLiteral("|"))) != real)
                    continue;
                const QString tipo = TipoCampoUsuario(ExtraerElemento(2, fila, QStringLiteral("|")));
                if (tipo.isEmpty())
                    continue;
                // "NO" in field 6 is not "*", so a user field stays out of the key and admits
                // NULL: "ART/C/1000/Color/ftString/20/NO".
                campos << tabla + QStringLiteral("/C/") + IntToStr(numero++) + u'/' +
                        ExtraerElemento(1, fila, QStringLiteral("|")) + u'/' + tipo + u'/' +
                        ExtraerElemento(3, fila, QStringLiteral("|")) + QStringLiteral("/NO");
            }
        }
    }
    const QStringList indices = LineasTabla(lineas, tabla, QStringLiteral("I"), temporal);

    // The transaction must be on the connection that works on the table's database: the general
    // one for general tables, and for temporary ones when it is on the temporary database; the
    // company one otherwise.
    TKVODatabase* transaccion =
        (temporal && BaseDatosConexion(*this, "DatabaseGeneral") == AliasBaseDatosTemporales) || general
        ? ConexionMarco(*this, "DatabaseGeneral")
        : ConexionMarco(*this, "Database");
    // Without an open connection the creation runs outside any transaction, and abandonar then
    // depends on dropping the table.
    if (transaccion && !transaccion->Connected())
        transaccion = nullptr;
    bool creada = false;
    // A failure leaves nothing of the table: the transaction is rolled back
    // and a table made outside it is dropped again.
    auto abandonar = [&]() {
        if (transaccion && transaccion->InTransaction())
            transaccion->Rollback();
        // The OBJECT_ID test lets this run after a rollback that has already removed the table.
        if (creada)
            TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("IF OBJECT_ID(") + EntrecomillarSQL(tabla) +
                                                   QStringLiteral(", 'U') IS NOT NULL DROP TABLE ") + tabla,
                                               Tabla->DatabaseName(), QStringLiteral("Silenciosa,No Crear Tabla"));
        Tabla->SetExclusive(false);
        // Abort throws, so abandonar does not return and the lines after a call to it are not
        // reached. The user has already seen the message by then.
        Abort();
    };

    TSentenciasCreacionTabla sentencias;
    try {
        // A temporary table is made without "dbo." unless Windows authentication is in use.
        sentencias = SentenciasCreacionTabla(tabla, campos, indices, temporal && !::AutenticacionWindows);
    } catch (const EEstructuraTabla& e) {
        ::MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. Motivo: ") + e.Message());
        abandonar();
    }
    // Begun only now, so an unsound structure is told without having opened a transaction.
    if (transaccion)
        transaccion->StartTransaction();

    bool resultado = false;
    if (!sentencias.CrearTabla.isEmpty()) {
        // A temporary table left with the same name is replaced; an existing permanent one already
        // made the method return false above.
        if (temporal)
            TModuloDatos::EjecutarSentenciaSQL(QStringLiteral("IF OBJECT_ID(") + EntrecomillarSQL(tabla) +
                                                   QStringLiteral(", 'U') IS NOT NULL DROP TABLE ") + tabla,
                                               Tabla->DatabaseName(), QStringLiteral("Silenciosa"));
        if (const QString error = EjecutarCreacion(*this, Tabla->DatabaseName(), sentencias.CrearTabla); !error.isEmpty()) {
            ::MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. Motivo: ") + error);
            if (!ProcesoSilencioso())
                ShowMessage(sentencias.CrearTabla);
            abandonar();
        }
        // Set only after the statement succeeds, so abandonar drops a table made here and not one
        // that already had the name.
        creada = true;
        resultado = true;
        // An index that fails undoes the whole table: none is left with part of its indexes.
        for (const QString& indice : sentencias.CrearIndices)
            if (const QString error = EjecutarCreacion(*this, Tabla->DatabaseName(), indice); !error.isEmpty()) {
                ::MensajeAviso(QStringLiteral("No es posible crear el índice en SQL. Mensaje: ") + error);
                abandonar();
            }
    }
    if (transaccion && transaccion->InTransaction())
        transaccion->Commit();

    Tabla->SetTableName(TModuloDatos::NombreTablaReal(tabla));
    Tabla->SetExclusive(false);
    // A database that no connection of the frame is on is reached, as
    // before, through a connection of its own.
    if (alternativa) {
        bool conectada = false;
        // If one of these three connections is already on the database, the plain name is enough.
        for (const char* nombre : {"Database", "DatabaseGeneral", "DatabaseAlt"})
            conectada = conectada || (ConexionMarco(*this, nombre) &&
                                      BaseDatosConexion(*this, nombre) == Tabla->DatabaseName());
        if (!conectada)
            Tabla->SetDatabaseName(u'?' + Tabla->DatabaseName());
    }
    // A temporary table is handed back open and in exclusive mode, whereas a permanent one is left
    // closed.
    if (temporal && resultado) {
        Tabla->SetExclusive(true);
        try {
            Tabla->Open();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // Under Windows authentication a second attempt is made with the user code as schema,
            // "U1.TABLA"; if that fails too, the exception goes to the caller.
            if (::AutenticacionWindows) {
                Tabla->SetTableName(CodigoUsuarioActual + u'.' + tabla);
                Tabla->Open();
            } else {
                const auto* propia = dynamic_cast<const Exception*>(&e);
                ::MensajeError(QStringLiteral("¡Imposible crear la tabla temporal! Motivo: ") +
                               (propia ? propia->Message() : QString::fromUtf8(e.what())));
                if (Tabla->Active())
                    Tabla->Cancel();
            }
        }
    }

    const TComponent* propietario = Tabla->Owner();
    // A newly made companies table gets company 1 at once. The step is skipped when the owner is
    // fGENEACTU.
    if (resultado && !temporal && tabla.contains(QLatin1String("EMPRESA")) &&
        !(propietario && propietario->Name() == QLatin1String("fGENEACTU"))) {
        // The installation's owner is not known here: the first company
        // takes an empty name, which the companies form lets the user fill.
        const QString nombre;
        const QString alta = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("INSERT INTO ") + TModuloDatos::NombreTablaReal(tabla) +
                QStringLiteral(" (Codigo, Nombre, Abreviatura) VALUES (1, ") + EntrecomillarSQL(nombre) +
                QStringLiteral(", ") + EntrecomillarSQL(nombre.left(15)) + u')',
            Tabla->DatabaseName(), QStringLiteral("Silenciosa,No Crear Tabla"));
        // The company's database is created only after its row is in place, so a failed insert
        // leaves neither.
        if (alta.startsWith(QLatin1String("Error.")))
            ::MensajeError(QStringLiteral("¡ Imposible crear el registro de la empresa 1 !"));
        else
            CreacionBDEmpresaOK(1);
    }
    return resultado;
}

// Makes a table from names alone, through a table object that lives for this call. The database
// may be given as a connection name, as "?" plus a database name, or as the database name itself;
// empty means the company connection.
bool TfGENEINIC::CreacionTablaSQLOk(const QString& NombreTabla, const QString& NombreDataBase, const QString& ArchivoCfg)
{
    auto tabla = std::make_unique<TKVOTable>(this);
    tabla->SetTableName(NombreTabla);
    QString baseDatos;
    if (NombreDataBase.startsWith(u'?'))
        baseDatos = NombreDataBase.mid(1);
    else if (NombreDataBase == QLatin1String("DatabaseGeneral"))
        baseDatos = BaseDatosConexion(*this, "DatabaseGeneral");
    else if (NombreDataBase == QLatin1String("DatabaseAlt"))
        baseDatos = BaseDatosConexion(*this, "DatabaseAlt");
    else if (NombreDataBase == QLatin1String("Database") || NombreDataBase.isEmpty())
        baseDatos = BaseDatosConexion(*this, "Database");
    else
        baseDatos = NombreDataBase;
    // The "?" makes CreacionTablaOK look for an existing table in exactly this database, instead
    // of in the one that the kind of table would choose.
    tabla->SetDatabaseName(u'?' + baseDatos);
    return CreacionTablaOK(tabla.get(), ArchivoCfg, CodigoEmpresaActual);
}
