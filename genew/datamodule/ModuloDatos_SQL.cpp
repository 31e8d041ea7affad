/*
 * Runs SQL statements for the program, either on a query of its own with the outcome returned as
 * text, or on the caller's query with a true or false result. In the text form the statement is
 * normalised, its connection name becomes a database name, and the rows are joined with line
 * breaks; a failure comes back as text beginning "Error.". A missing table can lead to its
 * creation and one more run. Reported failures inside an open transaction set the shared flag
 * CambiosEnTransaccion. The buffered lookup and the insert helpers are built on the text form.
 */
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasNumeros.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/frame/GENEINIC_Rutinas.h" // missing-table test
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/TField.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumConv.h"
#include "platform/rtl/ExceptionText.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The common routines run their statements through the data module.
[[maybe_unused]] const bool EjecutorInstalado = [] {
    // The pointer is set as a side effect of initialising this constant, so initialisers of
    // globals in other files cannot count on it being there yet.
    EjecutarSentenciaSQLModuloDatos = &TModuloDatos::EjecutarSentenciaSQL;
    return true;
}();

bool Contiene(const QString& Opciones, const char* Clave)
{
    // A plain, case-sensitive substring test: "Silenciosa" also satisfies a search for "Silencio",
    // so a new option name must not contain, or be contained in, one that means something else.
    return Opciones.contains(QLatin1String(Clave));
}

// The frame's connection names become the names of their databases; "?"
// asks for a catalog by name; any other text is a database name already.
QString DatabaseNameDe(const QString& NombreDatabase)
{
    // An empty name and "master" both end up at "Database", while "?Ventas" gives "Ventas". When
    // the frame or its component is not there, "Database" gives an empty name and the other two
    // connections give their own name.
    QString conexion = NombreDatabase;
    if (conexion == QLatin1String("master"))
        conexion = QStringLiteral("Database");
    else if (conexion.startsWith(u'?'))
        return conexion.mid(1);
    if (conexion.isEmpty())
        conexion = QStringLiteral("Database");
    if (conexion != QLatin1String("Database") && conexion != QLatin1String("DatabaseGeneral") &&
        conexion != QLatin1String("DatabaseAlt"))
        return NombreDatabase;
    if (fGENEINIC)
        if (const auto* db = ComponentCast<TKVODatabase>(fGENEINIC->FindComponent(conexion)))
            return db->DatabaseName();
    return conexion == QLatin1String("Database") ? QString() : conexion;
}

// The statement's kind: the text before its first blank, or "Query" by option.
QString TipoSentencia(const QString& Sentencia, const QString& Opciones)
{
    // The kind decides whether rows are read, and the later test is exact: "SELECT * ..." returns
    // rows, while "select * ..." is executed without any unless the "Query" option is given.
    if (Contiene(Opciones, "Query"))
        return QStringLiteral("Query");
    const qsizetype blanco = Sentencia.indexOf(u' ');
    return blanco < 0 ? Sentencia : Sentencia.left(blanco);
}

bool DevuelveFilas(const QString& Tipo)
{
    return Tipo == QLatin1String("SELECT") || Tipo == QLatin1String("WITH") || Tipo == QLatin1String("Query") ||
        Tipo == QLatin1String("EXEC");
}

// The value of a Name=Value item of the option text (items between commas).
QString ValorOpcion(const QString& Opciones, const QString& Nombre, const QString& Defecto)
{
    QString texto = Opciones;
    // LeerValorTexto is given one item per line, so commas become line breaks; a value therefore
    // cannot hold a comma, and an empty one gives Defecto.
    texto.replace(u',', CRLF);
    const QString valor = LeerValorTexto(Nombre, texto);
    return valor.isEmpty() ? Defecto : valor;
}

QString NormalizarSentencia(const QString& Sentencia, bool ProtegerComillasDobles)
{
    static const QString marca = QStringLiteral("_DOBLESCOMILLAS_");
    QString texto = Sentencia;
    // The normalisation would change double quotes, so under protection they travel as a mark and
    // are put back afterwards: the quotes of b="1" survive.
    if (ProtegerComillasDobles)
        texto.replace(u'"', marca);
    texto = NormalizarCondicionesVacias(texto);
    if (ProtegerComillasDobles)
        texto.replace(marca, QStringLiteral("\""));
    return texto;
}

QString ReescribirNULL(QString Texto, bool ForzarNULL)
{
    // Plain text replacement over the whole statement: "WHERE A=NULL" becomes "WHERE A IS NULL ".
    // Callers apply it only to statements they open, since in an UPDATE it would turn "SET A=NULL"
    // into invalid SQL.
    Texto.replace(QLatin1String("=NULL"), QLatin1String(" IS NULL "));
    Texto.replace(QLatin1String("= NULL"), QLatin1String(" IS NULL "));
    if (ForzarNULL) {
        Texto.replace(QLatin1String(" = ''"), QLatin1String(" IS NULL "));
        Texto.replace(QLatin1String(" = \"\""), QLatin1String(" IS NULL "));
    }
    return Texto;
}

bool EsReal(TFieldType tipo)
{
    return tipo == ftFloat || tipo == ftCurrency || tipo == ftBCD;
}

// One value of a row of several columns (or of the INI form).
QString ValorCampo(const TField& Campo, const QString& DelimitadorMemo, bool PuntoDecimal)
{
    if (Campo.IsNull())
        return QString();
    if (IsMemoType(Campo.DataType())) {
        try {
            QString valor = Campo.AsString();
            // Line breaks separate the rows of the result, so those inside a memo have to give way
            // to the delimiter.
            return valor.replace(CRLF, DelimitadorMemo);
        } catch (const std::exception&) {
            return QString(); // a memo that cannot be read
        }
    }
    if (PuntoDecimal && EsReal(Campo.DataType()))
        return FloatToStr(Campo.AsFloat()).replace(u',', u'.');
    return Campo.AsString();
}

// The rows of an open query as the result text.
QString TextoResultado(TDataSet& Consulta, const QString& Opciones)
{
    const QString separador = ValorOpcion(Opciones, QStringLiteral("DelimitadorStd"), QStringLiteral("|"));
    const QString memo = ValorOpcion(Opciones, QStringLiteral("DelimitadorCRLFMemo"), QStringLiteral(" "));
    const bool sinRowguid = Contiene(Opciones, "rowguidOFF");
    const bool formatoINI = Contiene(Opciones, "FormatoINI");
    const bool puntoDecimal = Contiene(Opciones, "PuntoDecimal");
    const int columnas = Consulta.FieldCount();
    const auto esRowguid = [&](int i) { return Consulta.Fields(i)->FieldName() == QLatin1String("rowguid"); };

    QString filas;
    Consulta.First();
    // The heading is added only when there is a row, so that no rows still means empty text, which
    // callers test for.
    if (Contiene(Opciones, "FieldNamesON") && !Consulta.Eof()) {
        QStringList nombres;
        for (int i = 0; i < columnas; ++i)
            if (!(sinRowguid && esRowguid(i)))
                nombres << Consulta.Fields(i)->FieldName();
        filas += nombres.join(separador) + CRLF;
    }
    for (; !Consulta.Eof(); Consulta.Next()) {
        if (formatoINI) {
            QStringList pares;
            for (int i = 0; i < columnas; ++i) {
                const TField& campo = *Consulta.Fields(i);
                // In the INI form a rowguid column keeps its name with an empty value;
                // "rowguidOFF" removes the pair.
                if (esRowguid(i)) {
                    if (!sinRowguid)
                        pares << campo.FieldName() + u'=';
                    continue;
                }
                pares << campo.FieldName() + u'=' + ValorCampo(campo, memo, puntoDecimal);
            }
            filas += pares.join(QChar(0x00B7)) + CRLF;
        } else if (columnas == 1) {
            // A single column skips ValorCampo: its memo line breaks are kept, "PuntoDecimal" has
            // no effect and a rowguid shows its value.
            filas += Consulta.Fields(0)->AsString() + CRLF;
        } else {
            QStringList valores;
            for (int i = 0; i < columnas; ++i) {
                if (esRowguid(i)) {
                    // The empty entry holds the place of the rowguid column, so later columns keep
                    // their positions; "rowguidOFF" drops the place too.
                    if (!sinRowguid)
                        valores << QString();
                    continue;
                }
                valores << ValorCampo(*Consulta.Fields(i), memo, puntoDecimal);
            }
            filas += valores.join(separador) + CRLF;
        }
    }
    // Without the last line break a single value can be used directly. Keeping it lets a caller
    // tell one row with an empty value, which gives a line break, from no rows at all.
    return Contiene(Opciones, "NoEliminarUltimoCRLF") ? filas : QuitarCRLFFinal(filas);
}

// Runs the statement (already normalised) on the query: open for the row
// kinds, executed otherwise.
void Lanzar(TKVOQuery& Consulta, const QString& Tipo, const QString& Texto)
{
    Consulta.Close();
    Consulta.SQL().SetText(Texto);
    if (DevuelveFilas(Tipo))
        Consulta.Open();
    else
        Consulta.ExecSQL();
}

// The second failure form: anything past running the statement.
QString ErrorSentencia(const QString& Motivo, const QString& SentenciaSQL, const QString& Opciones,
                       const QString& Prefijo)
{
    // The open transaction must not be committed after a failed statement.
    if (TransaccionActiva)
        CambiosEnTransaccion = true;
    const QString error = Prefijo + Motivo;
    if (!Contiene(Opciones, "Silenciosa")) {
        if (fGENEINIC)
            fGENEINIC->ShowMessage(QStringLiteral("La siguiente sentencia SQL es errónea:") + CRLF + SentenciaSQL);
        MensajeError(error);
    }
    return error;
}

// The first failure form: the statement could not run.
QString ErrorEjecucion(const QString& Motivo, const QString& TextoEjecutado, const QString& Opciones)
{
    // "Silenciosa" drops the messages but not this mark, so DoInsertarRegistro has to put the flag
    // back after its expected failures.
    if (TransaccionActiva)
        CambiosEnTransaccion = true;
    // The engine's reason stays in the returned text, because DoInsertarRegistro searches it for
    // "PRIMARY KEY".
    const QString resultado = QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") + Motivo;
    if (!Contiene(Opciones, "Silenciosa")) {
        MensajeAviso(resultado);
        const QString aviso = QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF + TextoEjecutado;
        if (fGENEINIC)
            fGENEINIC->ShowMessage(aviso);
        else
            Dialogos().MostrarMensaje(aviso);
    }
    return resultado;
}

// The missing-table creation; with "Silenciosa" it tells nothing either.
bool CrearTablasQueFaltan(const QString& Texto, const QString& NombreBase, const QString& Opciones)
{
    if (!Contiene(Opciones, "Silenciosa"))
        return TModuloDatos::CreacionTablasSentenciaSQL(Texto, NombreBase);
    // GradoSilencioProceso is a global, so the silence set for this creation must be undone
    // afterwards; MensajeProceso is likewise put back to what it held before.
    const QString grado = GradoSilencioProceso, proceso = MensajeProceso;
    GradoSilencioProceso = QStringLiteral("Silenciosa");
    bool creadas = false;
    try {
        // Swallowing the exception lets the restoring lines run and counts as "not created"; the
        // path without "Silenciosa" lets exceptions through.
        creadas = TModuloDatos::CreacionTablasSentenciaSQL(Texto, NombreBase);
    } catch (...) {
    }
    GradoSilencioProceso = grado;
    MensajeProceso = proceso;
    return creadas;
}

// An SQL string literal: inner single quotes doubled.
QString LiteralSQL(const QString& Valor)
{
    QString texto = Valor;
    return u'\'' + texto.replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

const QString ErrorSegundo = QStringLiteral("Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: ");

} // namespace

// Gives the rows as text, empty text when the statement returns none, or an error text; callers
// that need to tell failure from data look for "Error.". An empty statement gives empty text
// without reaching the database.
QString TModuloDatos::EjecutarSentenciaSQL(const QString& SentenciaSQL, const QString& NombreDatabase,
                                           const QString& Opciones)
{
    if (SentenciaSQL.isEmpty())
        return QString();
    const QString tipo = TipoSentencia(SentenciaSQL, Opciones);
    QString texto = NormalizarSentencia(SentenciaSQL, Contiene(Opciones, "XML"));
    if (tipo != QLatin1String("EXEC") && DevuelveFilas(tipo))
        texto = ReescribirNULL(texto, Contiene(Opciones, "ForzarNULL"));
    try {
        TKVOQuery consulta(fGENEINIC);
        consulta.SetEnableBCD(false);
        consulta.SetDatabaseName(DatabaseNameDe(NombreDatabase));
        // Text from outside the program: the engine itself refuses any write.
        const bool soloLectura = Contiene(Opciones, "SoloLectura");
        consulta.SetOnlyReads(soloLectura);
        QString motivo;
        // This inner try covers the first run alone. A failure here may still be cured by creating
        // tables; one in the rerun or while reading rows goes to the outer catch and gets the
        // other error text.
        try {
            Lanzar(consulta, tipo, texto);
        } catch (const std::exception& e) {
            motivo = MotivoDe(e);
        }
        if (!motivo.isNull()) {
            // The creation is the last condition because it changes the database: a read-only run,
            // "No Crear Tabla", EXEC or another kind of error stops the test before it.
            const bool reintentar = !soloLectura && !Contiene(Opciones, "No Crear Tabla") && tipo != QLatin1String("EXEC") &&
                EsErrorTablaInexistente(motivo) && CrearTablasQueFaltan(texto, consulta.DatabaseName(), Opciones);
            if (!reintentar)
                return ErrorEjecucion(motivo, texto, Opciones);
            Lanzar(consulta, tipo, texto); // a failure here is of the second form
        }
        if (!DevuelveFilas(tipo))
            return QString();
        return TextoResultado(consulta, Opciones);
    } catch (const std::exception& e) {
        return ErrorSentencia(MotivoDe(e), SentenciaSQL, Opciones, ErrorSegundo);
    }
}

// Returns the answer kept in Buffer for the same database name and statement, and runs the
// statement only when there is none. Opciones is not part of the key, so calls that share a buffer
// should give one statement the same options.
QString TModuloDatos::EjecutarSentenciaSQLBuffer(const QString& SentenciaSQL, TStringList& Buffer,
                                                 const QString& NombreDatabase, const QString& Opciones)
{
    if (!BufferActivado && !Contiene(Opciones, "BufferActivado"))
        return EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
    // The first entry makes room before a new one is added, so a list filled only through here
    // stays at 20001 entries or fewer.
    if (Buffer.Count() > 20000)
        Buffer.Delete(0);
    static const QString igual = QStringLiteral("$IGUAL$"), salto = QStringLiteral("$CRLF$"),
                         vacio = QStringLiteral("Conjunto_Vacio");
    static const QString signoIgual = QStringLiteral("=");
    // Results may be whole query answers: the fast replace of the frame.
    const auto reemplazar = [](const QString& texto, const QString& buscado, const QString& nuevo) {
        return TfGENEINIC::StringReplaceBoyerMoore(texto, buscado, nuevo, rfReplaceAll);
    };
    const QString clave = reemplazar(NombreDatabase + SentenciaSQL, signoIgual, igual);
    const int i = Buffer.IndexOfName(clave);
    if (i >= 0) {
        const QString guardado = Buffer.ValueFromIndex(i);
        if (guardado == vacio)
            return QString();
        return reemplazar(reemplazar(guardado, igual, signoIgual), salto, CRLF);
    }
    const QString resultado = EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
    // An empty answer is stored as a word of its own, so it is recognised next time. Other results
    // lose their "=" and line breaks: "A=1" is kept as "A$IGUAL$1" and decoded above.
    const QString guardado =
        resultado.isEmpty() ? vacio : reemplazar(reemplazar(resultado, signoIgual, igual), CRLF, salto);
    Buffer.Add(clave + u'=' + guardado);
    return resultado;
}

QString TModuloDatos::EjecutarSentenciaADOSQL(const QString& SentenciaSQL, const QString& NombreDatabase,
                                              const QString& Opciones)
{
    // This overload has no ADO connection to work with and follows the ordinary path; the one
    // taking a TADOConnection is the one that uses a TADOQuery.
    return EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
}

// Builds and runs an INSERT from lines of text, the first being the table and the rest Name=Value.
// "CLIENTE", "Codigo=7" and "Tipo=A" give INSERT INTO CLIENTE (Codigo, Tipo) VALUES ('7', 'A').
// The result is true when the run returns empty text.
bool TModuloDatos::InsertSQL(const QString& ListaParametros, const QString& NombreDatabase, const QString& Opciones)
{
    QStringList lineas = ListaParametros.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lineas.isEmpty() || lineas.first().isEmpty())
        return false;
    const QString tabla = lineas.takeFirst();
    QStringList nombres, valores;
    for (const QString& linea : lineas) {
        const qsizetype igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nombre = linea.left(igual);
        QString valor = linea.mid(igual + 1);
        // Single quotes must go before double ones are converted; in the other order the new pairs
        // would be deleted too.
        if (!Contiene(Opciones, "NoSustituirComillaSimple"))
            valor.remove(u'\'');
        if (!Contiene(Opciones, "NoSustituirComillaDoble"))
            valor.replace(QStringLiteral("\""), QStringLiteral("''"));
        // Tested after the quotes are handled, so a value whose single quotes were its whole
        // content also counts as empty. An empty value leaves its column out of the INSERT
        // altogether.
        if (nombre.isEmpty() || valor.isEmpty())
            continue;
        if (Contiene(Opciones, "SustituirCRLF"))
            valor.replace(QChar(0x00B7), CRLF);
        nombres << nombre;
        valores << LiteralSQL(valor);
    }
    QString sentencia = QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) +
        QStringLiteral(") ") + QStringLiteral(" VALUES (") + valores.join(QStringLiteral(", ")) + QStringLiteral(") ");
    if (Contiene(Opciones, "SustituirSubCRLF"))
        sentencia.replace(u';', QChar(0x00B7));
    // Double quotes left in a value must stay inside its literal: the
    // normalisation would otherwise turn them into single quotes.
    QString opciones = Opciones;
    if (Contiene(Opciones, "NoSustituirComillaDoble") && sentencia.contains(u'"'))
        opciones += QStringLiteral(",XML");
    const QString resultado = Contiene(Opciones, "ADOConnection")
        ? EjecutarSentenciaADOSQL(sentencia, NombreDatabase, opciones)
        : EjecutarSentenciaSQL(sentencia, NombreDatabase, opciones);
    return resultado.isEmpty();
}

bool TModuloDatos::InsertADOSQL(const QString& ListaParametros, const QString& NombreDatabase, const QString& Opciones)
{
    return InsertSQL(ListaParametros, NombreDatabase,
                     Opciones.isEmpty() ? QStringLiteral("ADOConnection") : Opciones + QStringLiteral(",ADOConnection"));
}

// Runs an insert, replacing NombreVariable by a number that goes up by one after each primary key
// violation. Returns the number that worked, or the last error text. Starting at 5 with 5 and 6
// taken, the third run succeeds and the result is "7".
QString TModuloDatos::DoInsertarRegistro(const QString& SentenciaSQL, const QString& NombreVariable, int ValorInicial,
                                         const QString& Opciones)
{
    // "Ilimitadas" still ends: a key violation that the value does not cure
    // would otherwise loop for ever.
    constexpr int MaximoIlimitadas = 1000000;
    const QString opciones = u',' + Opciones + u',';
    const QString maximo = ValorOpcion(opciones, QStringLiteral("MaxIteraciones"), QString());
    // A missing or unreadable limit means 100 runs. The limit is tested after the run, so 0 still
    // gives one attempt.
    const int intentos = maximo == QLatin1String("Ilimitadas") ? MaximoIlimitadas : StrToIntDef(maximo, 100);
    // Counting in 64 bits keeps a start near the top of int from overflowing.
    qint64 valor = ValorInicial;
    QString resultado;
    // Key violations cured by a later value do not spoil an open transaction.
    const bool marcada = CambiosEnTransaccion;
    for (int intento = 1;; ++intento, ++valor) {
        QString sentencia = SentenciaSQL;
        if (!NombreVariable.isEmpty())
            sentencia.replace(NombreVariable, QString::number(valor));
        // Violations are expected here, so no messages are shown; "XML" protects double quotes
        // inside the values.
        resultado = EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"), QStringLiteral("Silenciosa,XML"));
        if (!resultado.contains(QLatin1String("PRIMARY KEY")) || intento >= intentos)
            break;
    }
    // Only success restores the flag; after a final failure it stays as that failure left it.
    if (resultado.isEmpty())
        CambiosEnTransaccion = marcada;
    return resultado.isEmpty() ? QString::number(valor) : resultado;
}

// Lists the parameters written as ":" followed by $, #, & or *, one per line. For "A = :$Nom AND B
// = :#Tot(0)" the result is "$Nom" and "#Tot", or "#Tot(0)" with "ConValoresPorDefecto".
QString TModuloDatos::GetParametrosSentenciaSQL(const QString& SentenciaSQL, const QString& Opciones)
{
    const QStringList piezas = SentenciaSQL.split(u':');
    QStringList parametros;
    for (qsizetype i = 1; i < piezas.size(); ++i) {
        QString pieza = piezas[i];
        if (pieza.isEmpty())
            break;
        if (!QStringLiteral("$#&*").contains(pieza[0]))
            continue;
        pieza = SustituirSaltosLinea(pieza, QStringLiteral(" "));
        // A blank or line break ends the name, so a comma or closing parenthesis written right
        // after it would be taken as part of it.
        QString parametro = pieza.section(u' ', 0, 0);
        if (!Contiene(Opciones, "ConValoresPorDefecto")) {
            const qsizetype parentesis = parametro.indexOf(u'(');
            if (parentesis >= 0)
                parametro = parametro.left(parentesis);
        }
        // Repeats get a suffix from the number already listed: with "$A" and "$B" found, another
        // "$A" becomes "$A_1".
        if (parametros.contains(parametro))
            parametro += u'_' + QString::number(parametros.size() - 1);
        parametros << parametro;
    }
    QString resultado;
    for (const QString& p : parametros)
        resultado += p + CRLF;
    return resultado;
}

// The form for ADO connections opens only SELECT statements and does not try to create missing
// tables. Columns are separated by "|", and of the options that shape the result it knows just
// "DelimitadorCRLFMemo" and "NoEliminarUltimoCRLF".
QString TModuloDatos::EjecutarSentenciaADOSQL(TADOConnection* ADOConnectionLocal, const QString& SentenciaSQL,
                                              const QString& NombreDatabase, const QString& Opciones)
{
    if (SentenciaSQL.isEmpty())
        return QString();
    QString servidor;
    if (const qsizetype i = Opciones.indexOf(QLatin1String("ServerName=")); i >= 0)
        servidor = Opciones.mid(i + 11).section(u',', 0, 0);
    const bool filas = TipoSentencia(SentenciaSQL, QString()) == QLatin1String("SELECT");
    QString texto = NormalizarSentencia(SentenciaSQL, false);
    if (filas)
        texto = ReescribirNULL(texto, Contiene(Opciones, "ForzarNULL"));
    try {
        TADOQuery consulta;
        consulta.SetEnableBCD(false);
        // In ADO a timeout of 0 means waiting without limit.
        consulta.SetCommandTimeout(0);
        // A given connection wins. Otherwise "Database", an empty name and "DatabaseAlt" use the
        // frame's connections, and another name goes into a connection string together with the
        // "ServerName=" option.
        if (ADOConnectionLocal)
            consulta.SetConnection(ADOConnectionLocal);
        else if (fGENEINIC && (NombreDatabase.isEmpty() || NombreDatabase == QLatin1String("Database")))
            consulta.SetConnection(fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")));
        else if (fGENEINIC && NombreDatabase == QLatin1String("DatabaseAlt"))
            consulta.SetConnection(fGENEINIC->ConexionADO(QStringLiteral("ADOConnectionAlt")));
        else if (fGENEINIC)
            consulta.SetConnectionString(fGENEINIC->GetADOConnectionString(NombreDatabase, servidor));
        consulta.SQL().SetText(texto);
        try {
            if (filas) {
                if (!consulta.Prepared())
                    consulta.SetPrepared(true);
                consulta.Open();
            } else {
                consulta.ExecSQL();
            }
        } catch (const std::exception& e) {
            return ErrorEjecucion(MotivoDe(e), texto, Opciones);
        }
        if (!filas)
            return QString();
        const QString memo = ValorOpcion(Opciones, QStringLiteral("DelimitadorCRLFMemo"), QStringLiteral(" "));
        QString resultado;
        for (; !consulta.Eof(); consulta.Next()) {
            if (consulta.FieldCount() == 1) {
                resultado += consulta.Fields(0)->AsString() + CRLF;
                continue;
            }
            QStringList valores;
            for (int i = 0; i < consulta.FieldCount(); ++i)
                valores << ValorCampo(*consulta.Fields(i), memo, false);
            resultado += valores.join(u'|') + CRLF;
        }
        return Contiene(Opciones, "NoEliminarUltimoCRLF") ? resultado : QuitarCRLFFinal(resultado);
    } catch (const std::exception& e) {
        return ErrorSentencia(MotivoDe(e), SentenciaSQL, Opciones,
                              QStringLiteral("Error. Se ha producido un error en la Sentencia SQL!. Motivo: "));
    }
}

// Runs the caller's query, whose database name and text may be changed on the way. False means a
// failure already dealt with, but a failure in the rerun after creating tables is thrown, so
// callers need a catch as well.
bool TModuloDatos::EjecutarQuery(TKVOQuery* Query, const QString& Modo)
{
    if (Query->Active())
        Query->Close();
    Query->SetEnableBCD(false);
    QString base = Query->DatabaseName();
    if (base.startsWith(u'?'))
        base = base.mid(1);
    if (base.isEmpty())
        base = DatabaseNameDe(QStringLiteral("Database"));
    else if (base == QLatin1String("DatabaseGeneral"))
        base = DatabaseNameDe(base);
    Query->SetDatabaseName(base);

    QString modo = Modo;
    // With neither word in Modo the start of the text decides, ignoring case. EXEC is not among
    // the row kinds here, so a procedure's rows need "Open".
    if (!modo.contains(QLatin1String("Open")) && !modo.contains(QLatin1String("ExecSQL"))) {
        const QString sql = Query->SQL().Text().toUpper();
        const bool filas = sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("(SELECT")) ||
            sql.startsWith(QLatin1String("WITH")) || sql.startsWith(QLatin1String("(WITH"));
        modo += filas ? QStringLiteral(",Open") : QStringLiteral(",ExecSQL");
    }
    const bool abrir = modo.contains(QLatin1String("Open"));
    if (abrir) {
        QString sql = ReescribirNULL(Query->SQL().Text(), false);
        sql.replace(QLatin1String("='NULL'"), QLatin1String(" IS NULL "));
        sql.replace(QLatin1String("= 'NULL'"), QLatin1String(" IS NULL "));
        Query->SQL().SetText(sql);
    }
    const auto lanzar = [&] {
        if (abrir)
            Query->Open();
        else
            Query->ExecSQL();
    };
    // "Open" + "Temporal": the rows go to the module's working table and the
    // query is pointed at it (the module names that table, so it needs the
    // instance; before it exists the query keeps its own rows).
    const bool temporal = abrir && modo.contains(QLatin1String("Temporal"));
    const auto volcar = [&] {
        if (temporal && ModuloDatos)
            ModuloDatos->VolcarQueryEnTablaTemporal(Query);
    };
    QString motivo;
    try {
        lanzar();
        // The move to the working table is inside the try, so its failure is handled like one of
        // the statement.
        volcar();
        return true;
    } catch (const std::exception& e) {
        motivo = MotivoDe(e);
    }
    if (EsErrorTablaInexistente(motivo) &&
        CrearTablasQueFaltan(Query->SQL().Text(), Query->DatabaseName(), modo.contains(QLatin1String("Silencio"))
                                                                            ? QStringLiteral("Silenciosa")
                                                                            : QString())) {
        lanzar(); // a second failure reaches the caller
        volcar();
        return true;
    }
    if (!modo.contains(QLatin1String("Silencio"))) {
        MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") + motivo);
        if (fGENEINIC)
            fGENEINIC->ShowMessage(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF +
                                   Query->SQL().Text());
    }
    // The open transaction must not be committed after a failed statement.
    if (TransaccionActiva)
        CambiosEnTransaccion = true;
    return false;
}

void TModuloDatos::CrearParametro(TADOQuery* Query, const QString& Nombre, TParameterDirection Direccion,
                                  TFieldType Tipo, int Tamano)
{
    Query->Parameters().CreateParameter(Nombre, Tipo, Direccion, Tamano);
}

// Gives the query its parameters, taking the values between "|" in Valores by position. ":$A" and
// ":#B" with "x|3" make $A the text x and #B the integer 3; a missing value counts as empty.
void TModuloDatos::AsignaParametrosQuery(TKVOQuery* Query, const QString& Valores)
{
    const QString texto = Query->SQL().Text();
    const QStringList parametros = GetParametrosSentenciaSQL(texto, QString()).split(CRLF, Qt::SkipEmptyParts);
    const QStringList conDefecto =
        GetParametrosSentenciaSQL(texto, QStringLiteral("ConValoresPorDefecto")).split(CRLF, Qt::SkipEmptyParts);
    QString sql = texto;
    for (const QString& p : conDefecto)
        if (const qsizetype parentesis = p.indexOf(u'('); parentesis >= 0)
            sql.replace(p, p.left(parentesis));
    if (sql != texto)
        Query->SQL().SetText(sql);
    Query->Parameters().Clear();
    const QStringList valores = Valores.split(u'|');
    for (qsizetype i = 0; i < parametros.size(); ++i) {
        const QString& nombre = parametros[i];
        const QString valor = i < valores.size() ? valores[i] : QString();
        switch (nombre.isEmpty() ? u' ' : nombre[0].unicode()) {
        case u'$':
            Query->Parameters().CreateParameter(nombre, ftString, pdInput, 255, Variant(valor));
            break;
        case u'#': {
            int entero = 0;
            // Whole numbers, and text without point or comma even if its conversion failed, make
            // an integer parameter; "3,5" makes a real one through TextoAReal.
            if (TryStrToInt(valor.trimmed(), entero) || !valor.contains(QRegularExpression(QStringLiteral("[.,]"))))
                Query->Parameters().CreateParameter(nombre, ftInteger, pdInput, 4, Variant(entero));
            else
                Query->Parameters().CreateParameter(nombre, ftFloat, pdInput, 8,
                                                    Variant(TextoAReal(valor, QString())));
            break;
        }
        case u'&':
            Query->Parameters().CreateParameter(nombre, ftDateTime, pdInput, 8,
                                                Variant::FromDateTime(StrToDate(valor.trimmed())));
            break;
        // A parameter of this kind still uses up one position in Valores.
        default: // "*": no query parameter
            break;
        }
    }
}

namespace {

// Reruns after an unspecified provider error are bounded: the error may persist.
constexpr int MaximoReintentosEFAIL = 3;

// Does the work of EjecutarQuery for ADO queries and calls itself for reruns. Reintentos counts
// those nested runs, so a lasting unspecified error is tried four times, with counts 0 to 3,
// before it is reported.
bool EjecutarQueryADO(TADOQuery* Query, const QString& Modo, int Reintentos)
{
    if (Query->Active())
        Query->Close();
    Query->SetEnableBCD(false);
    if (Query->ConnectionString().startsWith(u'?'))
        Query->SetConnectionString(Query->ConnectionString().mid(1));
    if (Query->ConnectionString().isEmpty() && !Query->Connection() && fGENEINIC)
        Query->SetConnection(fGENEINIC->ConexionADO(QStringLiteral("ADOConnection")));

    QString modo = Modo;
    if (!modo.contains(QLatin1String("Open")) && !modo.contains(QLatin1String("ExecSQL"))) {
        const QString palabra = Query->SQL().Text().section(u' ', 0, 0).toUpper();
        // Just SELECT is recognised, so a statement starting with WITH needs "Open" in Modo.
        const bool filas = palabra.startsWith(QLatin1String("SELECT")) || palabra.startsWith(QLatin1String("(SELECT"));
        modo += filas ? QStringLiteral(",Open") : QStringLiteral(",ExecSQL");
    }
    const bool abrir = modo.contains(QLatin1String("Open"));
    const qsizetype t = modo.indexOf(QLatin1String("TimeOut="));
    // For "Open,TimeOut=30" the text is "30"; without the item, or with one that is not a number,
    // the limit becomes 0.
    const QString textoEspera = t >= 0 ? modo.mid(t + 8).section(u',', 0, 0) : QString();
    Query->SetCommandTimeout(StrToIntDef(textoEspera, 0));
    const auto lanzar = [&] {
        if (abrir)
            Query->Open();
        else
            Query->ExecSQL();
    };
    QString motivo;
    try {
        lanzar();
        return true;
    } catch (const std::exception& e) {
        motivo = MotivoDe(e);
    }
    const auto sinEspera = [&] {
        QString nuevo = modo;
        nuevo.replace(QStringLiteral("TimeOut=") + textoEspera, QStringLiteral("TimeOut=0"));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        bool ok = false;
        // Qt keeps override cursors on a stack, so the one set above needs its restore even when
        // the nested run throws.
        try {
            ok = EjecutarQueryADO(Query, nuevo, Reintentos + 1);
        } catch (...) {
            QGuiApplication::restoreOverrideCursor();
            throw;
        }
        QGuiApplication::restoreOverrideCursor();
        return ok;
    };
    if (EsErrorTablaInexistente(motivo)) {
        TADOConnection* conexion = Query->Connection();
        const QString cadena = conexion ? conexion->ConnectionString() : Query->ConnectionString();
        const QString catalogo = ConnectionStringValue(cadena, QStringLiteral("Initial Catalog"));
        if (!TModuloDatos::CreacionTablasSentenciaSQL(Query->SQL().Text(),
                                                      catalogo.isEmpty() ? QString() : u'?' + catalogo))
            return false;
        lanzar(); // a second failure reaches the caller
        return true;
    }
    // The timeout is recognised by the Spanish wording of the error, and only counts when Modo set
    // a limit. Under "Silencio" nobody is asked and the answer is false.
    if (motivo.toLower().contains(QLatin1String("tiempo de espera")) && t >= 0) {
        if (modo.contains(QLatin1String("Silencio")))
            return false;
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El tiempo de espera para la consulta se ha agotado. ¿Desea continuar en "
                                           "cualquier caso con el proceso?. Puede llevar un tiempo."),
                            QStringLiteral("NO"), respuesta);
        return respuesta == QLatin1String("SI") && sinEspera();
    }
    if ((motivo.contains(QLatin1String("E_FAIL")) || motivo.contains(QLatin1String("Error no especificado"))) &&
        Reintentos < MaximoReintentosEFAIL)
        return sinEspera();
    if (!modo.contains(QLatin1String("Silencio"))) {
        MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") + motivo);
        if (fGENEINIC)
            fGENEINIC->ShowMessage(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF +
                                   Query->SQL().Text());
    }
    // "Silencio" hides the messages above but not this mark on the open transaction.
    if (TransaccionActiva)
        CambiosEnTransaccion = true;
    return false;
}

} // namespace

bool TModuloDatos::EjecutarQuery(TADOQuery* Query, const QString& Modo)
{
    return EjecutarQueryADO(Query, Modo, 0);
}
