// Connections of the frame: start-up, company switching, connection
// strings and the transactions that keep each connection and its twin together.
#include "genew/frame/GENEINIC.h"

#include "genew/common/RutinasBusqueda.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOHelpers.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/os/ArchivoINI.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ExceptionText.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Keeps the frame's named connections: TKVODatabase components and TADOConnection ones, looked up
// by component name and created on first request. Start-up opens the model and general databases;
// switching company closes, refills and reopens Database and its ADO twin, and DatabaseAlt with
// its twin serves a second company. The transaction methods begin and end a connection and its
// twin together. Settings come from global variables, which must be loaded before
// IniciarConexiones runs. TransaccionActiva and CambiosEnTransaccion are shared by all these
// connections, not kept for each one.
const QString CRLF = QStringLiteral("\r\n");

// A text as an SQL string literal.
QString Literal(const QString& Texto)
{
    QString t = Texto;
    return u'\'' + t.replace(QStringLiteral("'"), QStringLiteral("''")) + u'\'';
}

// The twin of a connection of the frame, when it has a connection string.
TADOConnection* Gemela(TfGENEINIC& Marco, TKVODatabase* Conexion)
{
    // Twins are matched by comparing pointers, so DatabaseGeneral or a connection from elsewhere
    // gets null. A twin without a connection string could not be opened and also counts as none;
    // callers then work on the one connection alone.
    TADOConnection* gemela = nullptr;
    if (Conexion == Marco.ConexionKVO(QStringLiteral("Database")))
        gemela = Marco.ConexionADO(QStringLiteral("ADOConnection"));
    else if (Conexion == Marco.ConexionKVO(QStringLiteral("DatabaseAlt")))
        gemela = Marco.ConexionADO(QStringLiteral("ADOConnectionAlt"));
    return gemela && !gemela->ConnectionString().isEmpty() ? gemela : nullptr;
}

// The failure is told by its message text, in English or Spanish. The answer decides the start-up
// path: a match asks for the password again, anything else leads to creating the database.
bool EsErrorDeInicioDeSesion(const QString& Texto)
{
    return Texto.contains(QLatin1String("Unknown user name or password")) ||
        Texto.contains(QLatin1String("Login failed for user")) ||
        Texto.contains(QLatin1String("Error de inicio de sesión del usuario"));
}

// The parameter lines of a company connection.
void LlenarParametrosEmpresa(TKVODatabase& Db, const QString& NombreBase, const QString& NombreAplicacion)
{
    // The list is emptied first so that no line of the previous company survives. The new lines
    // count from the next Open, so callers close the connection before and open it after.
    TStringList& p = Db.Params();
    p.Clear();
    p.Add(QStringLiteral("SERVER NAME=") + NombreServidorSQL);
    p.Add(QStringLiteral("DATABASE NAME=") + NombreBase);
    p.Add(QStringLiteral("USER NAME=") + CodigoUsuarioSQL);
    p.Add(QStringLiteral("HOST NAME=") + CodigoUsuarioSQL);
    p.Add(QStringLiteral("APPLICATION NAME=") + NombreAplicacion);
    p.Add(QStringLiteral("OPEN MODE=READ/WRITE"));
    p.Add(QStringLiteral("SCHEMA CACHE SIZE=8"));
    p.Add(QStringLiteral("LANGDRIVER="));
    p.Add(QStringLiteral("SQLQRYMODE="));
    p.Add(QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    p.Add(QStringLiteral("SCHEMA CACHE TIME=-1"));
    p.Add(QStringLiteral("PASSWORD=") + ClaveUsuarioSQL);
    p.Add(QStringLiteral("DRIVER NAME=") + ProviderMSSQL);
    p.Add(QStringLiteral("AUTENTICACION WINDOWS=") + SiNo(AutenticacionWindows));
}

// Sets a line (added when missing); an empty value removes it.
void FijarParametro(TStringList& Params, const QString& Nombre, const QString& Valor)
{
    GrabarValorLista(Nombre, Valor, Params);
}

// The start-up settings of a connection (steps shared by both connections).
void ConfigurarConexionInicial(TKVODatabase& Db, const QString& Alias)
{
    // Unlike LlenarParametrosEmpresa, this changes single lines and leaves the rest of the list
    // alone. Under Windows authentication IniciarConexiones has emptied the user and password, so
    // their lines are removed here.
    Db.FormatoFechaSQL = FormatoFechaSQLGeneral;
    Db.SetServerName(NombreServidorSQL);
    Db.SetAliasName(Alias);
    Db.SetDatabaseName(Alias);
    Db.SetTransIsolation(tiReadCommitted);
    FijarParametro(Db.Params(), QStringLiteral("USER NAME"), CodigoUsuarioSQL);
    FijarParametro(Db.Params(), QStringLiteral("HOST NAME"), CodigoUsuarioSQL);
    FijarParametro(Db.Params(), QStringLiteral("PASSWORD"), ClaveUsuarioSQL);
    FijarParametro(Db.Params(), QStringLiteral("DRIVER NAME"), ProviderMSSQL);
    FijarParametro(Db.Params(), QStringLiteral("AUTENTICACION WINDOWS"), SiNo(AutenticacionWindows));
}

// The level comes from the INI and is pasted into the statement: only the
// levels SQL Server knows get there, written as it writes them; anything
// else is replaced by the default once, with a warning.
QString SentenciaAislamiento()
{
    static const QString defecto = QStringLiteral("READ UNCOMMITTED");
    static const QStringList niveles = {defecto, QStringLiteral("READ COMMITTED"), QStringLiteral("REPEATABLE READ"),
                                        QStringLiteral("SNAPSHOT"), QStringLiteral("SERIALIZABLE")};
    // Case and spacing are evened out before the comparison: " read   committed" becomes READ
    // COMMITTED and is accepted.
    const QString nivel = NivelAislamientoTransaccionesMSSQL.simplified().toUpper();
    if (niveles.contains(nivel)) {
        // The clean form goes back to the global variable, so later calls find a valid level.
        NivelAislamientoTransaccionesMSSQL = nivel;
    } else {
        MensajeAviso(QStringLiteral("El nivel de aislamiento de transacciones «") + NivelAislamientoTransaccionesMSSQL +
                     QStringLiteral("» del archivo de configuración no es válido. Se usa ") + defecto +
                     QStringLiteral("."));
        // Storing the default is what limits the warning to one: the next call finds READ
        // UNCOMMITTED in the list.
        NivelAislamientoTransaccionesMSSQL = defecto;
    }
    return QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + NivelAislamientoTransaccionesMSSQL;
}

} // namespace

// Returns the existing component or creates it, so callers need not care about order. Null comes
// back for a name outside the three known ones, which is why the callers here dereference the
// result for those names without a test.
TKVODatabase* TfGENEINIC::ConexionKVO(const QString& Nombre)
{
    if (auto* db = ComponentCast<TKVODatabase>(FindComponent(Nombre)))
        return db;
    if (Nombre != QLatin1String("Database") && Nombre != QLatin1String("DatabaseGeneral") &&
        Nombre != QLatin1String("DatabaseAlt"))
        return nullptr;
    // The frame is the owner and frees the connection with itself. The name set on the next line
    // is what FindComponent matches on the next call; without it, each request would create
    // another.
    auto* db = new TKVODatabase(this);
    db->SetName(Nombre);
    db->SetConnectionTimeout(0);
    db->SetLoginPrompt(false);
    db->SetIsolationLevel(ilReadUncommitted);
    // This is the level at creation; ConfigurarConexionInicial and ActivarBaseDatosAltEmpresa
    // later set read committed on the connections they prepare.
    db->SetTransIsolation(tiDirtyRead);
    return db;
}

// Same find-or-create scheme as ConexionKVO, for the two twins. A new one has no connection
// string, so Gemela ignores it until a company is activated.
TADOConnection* TfGENEINIC::ConexionADO(const QString& Nombre)
{
    if (auto* c = ComponentCast<TADOConnection>(FindComponent(Nombre)))
        return c;
    if (Nombre != QLatin1String("ADOConnection") && Nombre != QLatin1String("ADOConnectionAlt"))
        return nullptr;
    auto* c = new TADOConnection(this);
    c->SetName(Nombre);
    // In ADO a time-out of zero means waiting without limit, so long statements are not cut off.
    c->SetCommandTimeout(0);
    c->SetConnectionTimeout(0);
    c->SetLoginPrompt(false);
    return c;
}

// Can be called again at no cost, as existing components are found and kept. The activation
// methods call it first for that reason.
void TfGENEINIC::CrearConexiones()
{
    for (const char* n : {"Database", "DatabaseGeneral", "DatabaseAlt"})
        ConexionKVO(QLatin1String(n));
    for (const char* n : {"ADOConnection", "ADOConnectionAlt"})
        ConexionADO(QLatin1String(n));
}

// Opens the model database, then the general one, and reports a failure in a message instead of
// throwing, so the caller gets no signal of it.
void TfGENEINIC::IniciarConexiones()
{
    try {
        CrearConexiones();
        TKVODatabase& db = *ConexionKVO(QStringLiteral("Database"));
        // Must come before the configuration, which copies both values into the parameters.
        if (AutenticacionWindows) {
            CodigoUsuarioSQL.clear();
            ClaveUsuarioSQL.clear();
        }
        ConfigurarConexionInicial(db, AliasBaseDatosModelo);
        // The loop ends when the connection opens or when the failure is not about the login. A
        // login failure asks for a password and tries again.
        for (;;) {
            QString motivo;
            try {
                db.Open();
                break;
            } catch (const std::exception& e) {
                // The reason is copied out so that the dialogs below run after the exception has
                // been dealt with.
                motivo = MotivoDe(e);
            }
            if (!EsErrorDeInicioDeSesion(motivo)) {
                // A database that cannot be opened for another reason is taken as not existing
                // yet, and creation is tried; CreacionBaseDatosOK shows its own message if that
                // fails.
                CreacionBaseDatosOK(AliasBaseDatosModelo);
                break;
            }
            ClaveUsuarioSQL.clear();
            // The proposed answer "Password" makes the box mask what is typed.
            QString clave = QStringLiteral("Password");
            MensajePregunta(QStringLiteral("La clave de inicio de sesión de SQL Server no coincide con la registrada. "
                                           "Puede introducirla ahora si lo desea: "),
                            clave);
            ClaveUsuarioSQL = clave;
            if (clave.isEmpty()) {
                QString respuesta;
                // An empty password is legal but may be a slip, so it needs confirming. NO returns
                // to the top with the PASSWORD line untouched, and the next failed login asks
                // again.
                MensajeConfirmacion(QStringLiteral("¿Está seguro de que desea dejar la contraseña en blanco?"),
                                    QStringLiteral("NO"), respuesta);
                if (respuesta == QLatin1String("NO"))
                    continue;
            }
            // The connection reads its parameters, not the global variable, so the new password
            // has to reach the list before the next Open.
            FijarParametro(db.Params(), QStringLiteral("PASSWORD"), ClaveUsuarioSQL);
            TArchivoINI ini(ArchivoINI);
            // The password is passed through EncriptarTextoKVO before it is written, so the INI
            // does not hold it as typed.
            ini.GrabarSecreto(QStringLiteral("Microsoft SQL Server"), QStringLiteral("ClaveUsuarioSQL"),
                              EncriptarTextoKVO(ClaveUsuarioSQL));
            ini.Guardar();
        }
        // The isolation level belongs to the server session. Keeping the connection open preserves
        // it; a reconnection would start at the server's default, so the statement follows each
        // opening in this code.
        db.SetKeepConnection(true);
        TModuloDatos::EjecutarSentenciaSQL(SentenciaAislamiento(), QStringLiteral("Database"), QString());

        TKVODatabase& general = *ConexionKVO(QStringLiteral("DatabaseGeneral"));
        ConfigurarConexionInicial(general, AliasBaseDatosGeneral);
        // The general database gets a single attempt with no password question, since the login
        // has been settled with the model database.
        try {
            general.Open();
        } catch (const std::exception&) {
            CreacionBaseDatosOK(AliasBaseDatosGeneral);
        }
        general.SetKeepConnection(true);
        TModuloDatos::EjecutarSentenciaSQL(SentenciaAislamiento(), QStringLiteral("DatabaseGeneral"), QString());
        // Keeps the collation of a column of TXIDIOMA as the general database's collation.
        IntercalacionBaseDatosGeneral = TModuloDatos::EjecutarSentenciaSQL(
            QStringLiteral("SELECT TOP 1 collation_name   FROM information_schema.columns   WHERE table_name = ") +
                Literal(QStringLiteral("TXIDIOMA")),
            QStringLiteral("DatabaseGeneral"), QString());
        // No transaction has been started on the new connections, so both shared flags begin
        // cleared.
        TransaccionActiva = false;
        CambiosEnTransaccion = false;
    } catch (const std::exception& e) {
        MensajeError(QStringLiteral("¡Imposible iniciar la aplicación!. Motivo: ") + MotivoDe(e));
    }
}

// With the prefix ABC and a program file named app.exe the result is ABC_app.exe. The folder is
// dropped.
QString TfGENEINIC::GetFullAPPLICATIONNAME(const QString& Prefijo)
{
    const QString prefijo = Prefijo.isEmpty() ? QStringLiteral("QuorixERP") : Prefijo;
    return prefijo + u'_' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString TfGENEINIC::NombreAplicacionSesion()
{
    // The user code is read at the moment of the call, so a connection carries the user who was
    // current when its string or parameters were built.
    return GetFullAPPLICATIONNAME(QString()) + u'|' + CodigoUsuarioActual;
}

QString TfGENEINIC::DatabaseNameEmpresa(int CodEmpresa)
{
    // Code 0 stands for the model database itself; with an alias of KVO, 0 gives KVO and 12 gives
    // KVO12.
    return CodEmpresa == 0 ? AliasBaseDatosModelo : AliasBaseDatosModelo + QString::number(CodEmpresa);
}

QString TfGENEINIC::DatabaseNameTabla(const QString& NombreTabla)
{
    const char* nombre = EsTablaBaseDatosGeneral(NombreTabla) ? "DatabaseGeneral" : "Database";
    // The name is read from the live connection, so it follows a change made to that connection.
    return ConexionKVO(QLatin1String(nombre))->DatabaseName();
}

QString TfGENEINIC::GetADOConnectionString(const QString& NombreDatabase, const QString& NombreServidor)
{
    const QString servidor = NombreServidor.isEmpty() ? NombreServidorSQL : NombreServidor;
    QString catalogo;
    // The name is resolved in order: after a ? the rest is taken literally; DatabaseGeneral and
    // DatabaseAlt give what those connections point to; empty or Database gives the current
    // company; other text is itself the catalogue. Thus ?master gives master, and msdb falls
    // through to the last case.
    if (NombreDatabase.startsWith(u'?'))
        catalogo = NombreDatabase.mid(1);
    else if (NombreDatabase == QLatin1String("DatabaseGeneral") || NombreDatabase == QLatin1String("DatabaseAlt"))
        catalogo = ConexionKVO(NombreDatabase)->DatabaseName();
    else if (NombreDatabase.isEmpty() || NombreDatabase == QLatin1String("Database"))
        catalogo = DatabaseNameEmpresa(CodigoEmpresaActual);
    else
        catalogo = NombreDatabase;
    // Values are quoted where needed, so none can add keywords of its own.
    const auto v = [](const QString& t) { return ValorCadenaConexion(t); };
    QString cadena = QStringLiteral("Provider=") + v(ProviderMSSQL);
    // Both branches end in a semicolon because Initial Catalog is appended directly after them.
    // With Windows authentication neither user nor password enters the string.
    if (AutenticacionWindows)
        cadena += QStringLiteral(";Integrated Security=SSPI;Persist Security Info=False;");
    else
        cadena += QStringLiteral(";Persist Security Info=False;User ID=") + v(CodigoUsuarioSQL) +
            QStringLiteral(";Password=") + v(ClaveUsuarioSQL) + QStringLiteral(";Connect Timeout=0;");
    cadena += QStringLiteral("Initial Catalog=") + v(catalogo) + QStringLiteral(";Data Source=") + v(servidor) +
        QStringLiteral(";Application Name=") + v(NombreAplicacionSesion());
    // The name has 12 characters, so variants with a suffix match too, while plain MSOLEDBSQL does
    // not. This driver demands encryption by default, and Optional lifts that. Compatibility 80
    // presents newer column types in a form ADO knows, and MARS allows several open results on one
    // connection.
    if (ProviderMSSQL.left(12) == QLatin1String("MSOLEDBSQL19"))
        cadena += QStringLiteral(";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True");
    return cadena;
}

// Moves Database and its twin to a company. Exceptions go to the caller, and if an Open throws,
// that connection stays closed, since it was closed just before.
void TfGENEINIC::ActivarBaseDatosEmpresa(int CodEmpresa)
{
    CrearConexiones();
    const QString base = CodEmpresa != 0 ? DatabaseNameEmpresa(CodEmpresa) : AliasBaseDatosGeneral;
    TKVODatabase& db = *ConexionKVO(QStringLiteral("Database"));
    db.FormatoFechaSQL = FormatoFechaSQLGeneral;
    // The parameters describe the next session, so the present one is closed before they are
    // replaced.
    db.Close();
    LlenarParametrosEmpresa(db, base, NombreAplicacionSesion());
    db.Open();
    db.SetKeepConnection(true);
    // Reopening gives a new session, so the isolation level has to be set again.
    TModuloDatos::EjecutarSentenciaSQL(SentenciaAislamiento(), QStringLiteral("Database"), QString());
    // The level can differ between companies, so it is read again after each switch.
    NivelCompatibilidadBD = TModuloDatos::EjecutarSentenciaSQL(
        QStringLiteral("SELECT compatibility_level FROM sys.databases   WHERE name =  ") + Literal(base),
        QStringLiteral("Database"), QString());
    TADOConnection& ado = *ConexionADO(QStringLiteral("ADOConnection"));
    ado.Close();
    ado.SetConnectionString(GetADOConnectionString(DatabaseNameEmpresa(CodEmpresa), NombreServidorSQL));
    ado.Open();
}

void TfGENEINIC::CambioEmpresa()
{
    Variant valores;
    // No choice, or a result without elements, leaves company 0 selected and the connections as
    // they were. IsArray is tested first so that the count is asked of an array.
    if (!BuscarDatos(QStringLiteral("EMPRESA"), 0, QString(), valores) || !valores.IsArray()
        || valores.ArrayCount() == 0) {
        CodigoEmpresaActual = 0;
        return;
    }
    bool ok = false;
    // " 12 " gives 12. Text that is not a whole number leaves ok false and is treated like no
    // choice.
    const int codigo = valores[0].AsString().trimmed().toInt(&ok);
    if (!ok) {
        CodigoEmpresaActual = 0;
        return;
    }
    CodigoEmpresaActual = codigo;
    ActivarBaseDatosEmpresa(CodigoEmpresaActual);
}

void TfGENEINIC::ActivarBaseDatosAltEmpresa(int CodEmpresa, const QString& NombreBaseDatos)
{
    CrearConexiones();
    TKVODatabase& db = *ConexionKVO(QStringLiteral("DatabaseAlt"));
    db.FormatoFechaSQL = FormatoFechaSQLGeneral;
    // If the connection is open on the requested database nothing is done, which spares a
    // reconnection when many datasets ask for the same company.
    const QString pedida = NombreBaseDatos.isEmpty() ? DatabaseNameEmpresa(CodEmpresa) : NombreBaseDatos;
    if (db.Connected() && db.DatabaseName() == pedida)
        return;
    // Code -1 means a database given by name: the alias is the model's and the name comes from
    // NombreBaseDatos, which must then be filled in. For other codes both come from the company
    // code.
    const QString alias = CodEmpresa == -1 ? AliasBaseDatosModelo : DatabaseNameEmpresa(CodEmpresa);
    const QString base = CodEmpresa == -1 ? pedida : DatabaseNameEmpresa(CodEmpresa);
    db.Close();
    LlenarParametrosEmpresa(db, base, NombreAplicacionSesion());
    db.SetAliasName(alias);
    db.SetDatabaseName(base);
    db.SetTransIsolation(tiReadCommitted);
    db.Open();
    db.SetKeepConnection(true);
    TModuloDatos::EjecutarSentenciaSQL(SentenciaAislamiento(), QStringLiteral("DatabaseAlt"), QString());
    TADOConnection& ado = *ConexionADO(QStringLiteral("ADOConnectionAlt"));
    ado.Close();
    // The twin receives the same database name, so that a transaction begun on both covers the
    // same data.
    ado.SetConnectionString(GetADOConnectionString(base, NombreServidorSQL));
    ado.Open();
}

void TfGENEINIC::AsignarDatabaseNameAlternativo(TDataSet* Tabla, int CodEmpresa)
{
    // The two classes have separate SetDatabaseName calls, so each is tried. A null pointer or
    // another kind of dataset matches neither and is left alone.
    auto* tabla = dynamic_cast<TKVOTable*>(Tabla);
    auto* consulta = dynamic_cast<TKVOQuery*>(Tabla);
    if (!tabla && !consulta)
        return;
    // Code 0 means the current company here. There is one DatabaseAlt, so asking for another
    // company moves that shared connection.
    ActivarBaseDatosAltEmpresa(CodEmpresa == 0 ? CodigoEmpresaActual : CodEmpresa, QString());
    // The ? marks a literal database name, as in GetADOConnectionString, rather than the name of a
    // connection.
    const QString nombre = u'?' + ConexionKVO(QStringLiteral("DatabaseAlt"))->DatabaseName();
    if (tabla)
        tabla->SetDatabaseName(nombre);
    else
        consulta->SetDatabaseName(nombre);
}

// --- Transactions ---

bool TfGENEINIC::IniciarTransaccion(TKVODatabase* TransDatabase)
{
    bool resultado = true;
    try {
        TKVODatabase* db = TransDatabase ? TransDatabase : ConexionKVO(QStringLiteral("Database"));
        // A connection already in a transaction is left as it is and the call returns true. There
        // is no nesting count, so the first call that finishes ends it for everyone.
        if (!db->InTransaction()) {
            db->StartTransaction();
            if (TADOConnection* gemela = Gemela(*this, db)) {
                // The twin may be configured but still closed, and a transaction can only begin on
                // an open connection.
                if (!gemela->Connected())
                    gemela->Open();
                gemela->BeginTrans();
            }
        }
    } catch (const std::exception&) {
        resultado = false;
    }
    // The flag follows the outcome, including true when the transaction was already open. A
    // failure is told by the return value alone, with no message.
    TransaccionActiva = resultado;
    return resultado;
}

bool TfGENEINIC::IntentarIniciarTransaccionOK(TKVODatabase* TransDatabase)
{
    // The notice informs and does not stop the call; the returned value is that of
    // IniciarTransaccion.
    if (TransaccionActiva || CambiosEnTransaccion)
        MensajeAviso(QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."));
    return IniciarTransaccion(TransDatabase);
}

bool TfGENEINIC::IntentarFinalizarTransaccionOK(TKVODatabase* TransDatabase)
{
    // CambiosEnTransaccion still set at this point means that the work was left incomplete, so the
    // transaction is rolled back instead of committed.
    if (!CambiosEnTransaccion)
        return FinalizarTransaccion(TransDatabase);
    MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo."));
    FinalizarTransaccionSinCambiosSinConfirmar(TransDatabase);
    // False even when the rollback succeeds: it tells the caller that nothing was saved.
    return false;
}

bool TfGENEINIC::FinalizarTransaccion(TKVODatabase* TransDatabase)
{
    try {
        TKVODatabase* db = TransDatabase ? TransDatabase : ConexionKVO(QStringLiteral("Database"));
        if (db->InTransaction()) {
            db->Commit();
            // The twin is tested on its own because it may have had no connection string when the
            // transaction began, and so never joined it.
            if (TADOConnection* gemela = Gemela(*this, db); gemela && gemela->InTransaction())
                gemela->CommitTrans();
        }
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No se puede finalizar la transacción!. Mensaje Original: ") + MotivoDe(e));
        // The flags keep their values when this fails, so the transaction still counts as active
        // and the caller can try again or undo it.
        return false;
    }
    // Also reached when no transaction was open, so the call clears leftover flags and returns
    // true.
    TransaccionActiva = false;
    CambiosEnTransaccion = false;
    return true;
}

namespace {

// Shared by both ways of discarding changes. It catches nothing: the callers turn an exception
// into their own message. The connection must be in a transaction, which they check first.
void DeshacerTransaccion(TKVODatabase* db, TADOConnection* gemela)
{
    db->Rollback();
    if (gemela && gemela->InTransaction())
        gemela->RollbackTrans();
}

} // namespace

bool TfGENEINIC::FinalizarTransaccionSinCambios(TKVODatabase* TransDatabase)
{
    TKVODatabase* db = TransDatabase ? TransDatabase : ConexionKVO(QStringLiteral("Database"));
    // The question appears only when there is something to lose; otherwise the flags are cleared
    // without asking.
    if (db->InTransaction()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Realmente desea finalizar la transacción sin grabar los cambios realizados?"),
                            QStringLiteral("NO"), respuesta);
        // Anything but an explicit SI keeps the transaction open with its flags unchanged, and
        // false tells the caller that it goes on.
        if (respuesta != QLatin1String("SI"))
            return false;
        try {
            DeshacerTransaccion(db, Gemela(*this, db));
        } catch (const std::exception&) {
            MensajeAviso(QStringLiteral("¡No se puede finalizar la transacción!"));
            return false;
        }
    }
    TransaccionActiva = false;
    CambiosEnTransaccion = false;
    return true;
}

// Used where no answer can be awaited, as when IntentarFinalizarTransaccionOK discards incomplete
// work. The lookup of the connection is inside the try too, so a failure there also ends in a
// message and false.
bool TfGENEINIC::FinalizarTransaccionSinCambiosSinConfirmar(TKVODatabase* TransDatabase)
{
    try {
        TKVODatabase* db = TransDatabase ? TransDatabase : ConexionKVO(QStringLiteral("Database"));
        if (db->InTransaction())
            DeshacerTransaccion(db, Gemela(*this, db));
    } catch (const std::exception& e) {
        MensajeAviso(QStringLiteral("¡No se puede finalizar la transacción! Mensaje: ") + MotivoDe(e));
        return false;
    }
    TransaccionActiva = false;
    CambiosEnTransaccion = false;
    return true;
}
