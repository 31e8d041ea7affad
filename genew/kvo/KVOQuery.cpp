/*
 * Turns a database name into a connection for a query or a table, and gives TKVOQuery its running
 * and refreshing. SetDatabaseName passes the name to ResolverDatabaseName, which only looks and
 * decides; AsignarConexionDatabaseName carries the decision out on the dataset, and
 * AvisarErrorDatabaseName shows a failure. The decision is made once, at the assignment: the query
 * must have its owner and the frame its connections by then, since connections added later are not
 * noticed. Private strings come from a frame connection's parameters with the catalog replaced.
 */
#include "genew/kvo/KVOQuery.h"

#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOHelpers.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/Exceptions.h"

#include <vector>

namespace {

const QString kNombreMarco = QStringLiteral("fGENEINIC");
const QString kNombreDatabase = QStringLiteral("Database");
const QString kInitialCatalog = QStringLiteral("Initial Catalog");
const QString kDataSource = QStringLiteral("Data Source");

// Where the key Clave (as written) of a connection string starts; values,
// quoted ones included, are skipped, so a password or a catalog that holds
// the key's text is never taken for it. -1 when the key is missing.
qsizetype InicioClave(const QString& Cadena, const QString& Clave)
{
    const qsizetype n = Cadena.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype igual = Cadena.indexOf(u'=', i);
        qsizetype puntoComa = Cadena.indexOf(u';', i);
        // No "=" is left, so no further key can follow. A string that ends in a bare "Data Source"
        // therefore counts as having no such key.
        if (igual < 0)
            return -1;
        // A piece without "=" before its ";" is no key and is passed over.
        if (puntoComa >= 0 && puntoComa < igual) {
            i = puntoComa + 1;
            continue;
        }
        qsizetype inicio = i;
        while (inicio < igual && Cadena[inicio] == u' ')
            ++inicio;
        // Upper and lower case count here, and the blanks around the key do not. The position
        // returned is that of the key's first letter, after any blanks.
        if (Cadena.mid(inicio, igual - inicio).trimmed() == Clave)
            return inicio;
        qsizetype j = igual + 1;
        while (j < n && Cadena[j] == u' ')
            ++j;
        // A quote encloses the value only when it is the first character after the blanks. In
        // Password="a;Data Source=b""c" the doubled quote is skipped as text, and the scan goes on
        // after the closing one. Without a closing quote the scan runs to the end and the key is
        // not found.
        if (j < n && (Cadena[j] == u'"' || Cadena[j] == u'\'')) {
            const QChar comilla = Cadena[j++];
            while (j < n) {
                if (Cadena[j] == comilla) {
                    if (j + 1 < n && Cadena[j + 1] == comilla) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
        }
        // Searched from the end of the value, because the first search may have found a ";" inside
        // the quotes.
        puntoComa = Cadena.indexOf(u';', j);
        i = puntoComa < 0 ? n : puntoComa + 1;
    }
    return -1;
}

// The base's connection string pointed at another catalog: what comes
// before "Initial Catalog" and from "Data Source" on stays as it is.
QString CadenaConCatalogo(const QString& Base, const QString& Catalogo)
{
    const qsizetype catalogo = InicioClave(Base, kInitialCatalog);
    const qsizetype servidor = InicioClave(Base, kDataSource);
    const QString antes = catalogo < 0 ? QString() : Base.left(catalogo);
    // Cut after the key's name, so this part begins with "=" and the server. For catalog B,
    // "Provider=P;Initial Catalog=A;Data Source=S" becomes "Provider=P;Initial Catalog=B;Data
    // Source=S".
    const QString despues = servidor < 0 ? QString() : Base.mid(servidor + kDataSource.size());
    return antes + kInitialCatalog + u'=' + ValorCadenaConexion(Catalogo) + u';' + kDataSource + despues;
}

TConexionDatabaseName Compartida(TKVODatabase* Database)
{
    TConexionDatabaseName r;
    r.Modo = TConexionDatabaseName::Compartida;
    r.Database = Database;
    return r;
}

TConexionDatabaseName Privada(const QString& CadenaConexion)
{
    TConexionDatabaseName r;
    r.Modo = TConexionDatabaseName::Privada;
    r.CadenaConexion = CadenaConexion;
    return r;
}

} // namespace

TConexionDatabaseName ResolverDatabaseName(const TComponent& Componente, const QString& DatabaseName,
                                           bool ParaTabla)
{
    const TComponent* propietario = Componente.Owner();
    // The frame is looked for from above the component's owner, so a component without an owner,
    // or whose owner has none, keeps its connection, tables included.
    if (!propietario || !propietario->Owner())
        return {};
    const TComponent* raiz = propietario->Owner();
    while (raiz->Owner())
        raiz = raiz->Owner();

    std::vector<TKVODatabase*> conexiones;
    for (int i = 0; i < raiz->ComponentCount(); ++i) {
        const TComponent* marco = raiz->Components(i);
        if (marco->Name() != kNombreMarco)
            continue;
        for (int j = 0; j < marco->ComponentCount(); ++j)
            if (auto* db = ComponentCast<TKVODatabase>(marco->Components(j)))
                conexiones.push_back(db);
        // Only the first component with the frame's name counts, even if it holds no connection.
        break;
    }

    QString catalogo = DatabaseName;
    catalogo.remove(u'?');
    // A table without the frame's connections names no server: it cannot
    // open until its DatabaseName is set again once the frame exists.
    const auto sinServidor = [&] {
        return ParaTabla ? Privada(kInitialCatalog + u'=' + ValorCadenaConexion(catalogo) + u';' + kDataSource)
                         : TConexionDatabaseName();
    };
    if (conexiones.empty())
        return sinServidor();

    TKVODatabase* base = nullptr;
    TKVODatabase* database = nullptr;
    for (TKVODatabase* db : conexiones) {
        // A name with "?" never shares: "?HIST" gives a private string for catalog HIST, built on
        // the first connection in component order, whatever its name.
        if (DatabaseName.startsWith(u'?')) {
            base = conexiones.front();
            break;
        }
        // Names are compared exactly and in component order, so a connection that shows the name
        // wins over the rule for Database if it comes earlier. An empty name likewise matches an
        // earlier connection whose own DatabaseName is empty.
        if (db->DatabaseName() == DatabaseName)
            return Compartida(db);
        if (db->Name() == kNombreDatabase) {
            if (DatabaseName.isEmpty() || DatabaseName == QLatin1String("DERIDI"))
                return Compartida(db);
            database = db;
        }
    }
    // No connection shows the name. A table then shares Database and its catalog, while a query
    // gets a private string for the catalog it named, built on Database. Without a Database
    // neither is possible.
    if (!base) {
        if (ParaTabla && database)
            return Compartida(database);
        if (!ParaTabla)
            base = database;
    }
    if (!base)
        return sinServidor();
    return Privada(CadenaConCatalogo(base->GetConnectionString(), catalogo));
}

void AsignarConexionDatabaseName(TADOQuery& DataSet, const TConexionDatabaseName& Conexion)
{
    switch (Conexion.Modo) {
    case TConexionDatabaseName::SinCambio: break;
    case TConexionDatabaseName::Compartida:
        // The other kind of connection is cleared first in both modes, so a dataset that changes
        // mode does not keep the old one beside the new.
        DataSet.SetConnectionString(QString());
        DataSet.SetConnection(Conexion.Database);
        break;
    case TConexionDatabaseName::Privada:
        DataSet.SetConnection(nullptr);
        DataSet.SetConnectionString(Conexion.CadenaConexion);
        break;
    }
}

void AvisarErrorDatabaseName(const QString& ClaseComponente, const QString& NombreComponente,
                             const std::exception& Error)
{
    // The library's exceptions carry their message as Unicode text; for others what() is read as
    // UTF-8.
    const auto* propia = dynamic_cast<const Exception*>(&Error);
    const QString motivo = propia ? propia->Message() : QString::fromUtf8(Error.what());
    if (motivo.contains(QLatin1String("Access violation")))
        return;
    Dialogos().MostrarMensaje(QStringLiteral("Error en la asignación de la propiedad DatabaseName en el ") +
                              ClaseComponente + u' ' + NombreComponente + QStringLiteral("\r\nMotivo: ") + motivo);
}

TKVOQuery::TKVOQuery(TComponent* owner) : TADOQuery(owner)
{
    SetEnableBCD(false);
}

TKVOQuery::TKVOQuery(TComponent* owner, TDesdeFormulario) : TADOQuery(owner) {}

void TKVOQuery::SetDatabaseName(const QString& value)
{
    m_databaseName = value;
    try {
        // The last argument asks for the query's rules: an unknown name leads to a private string
        // and not to sharing Database.
        AsignarConexionDatabaseName(*this, ResolverDatabaseName(*this, value, false));
    } catch (const std::exception& e) {
        AvisarErrorDatabaseName(QStringLiteral("TKVOQuery"), Name(), e);
    }
}

void TKVOQuery::SetReadOnly(bool value)
{
    m_readOnly = value;
    try {
        SetLockType(value ? ltReadOnly : ltOptimistic);
    } catch (const std::exception&) {
    }
}

void TKVOQuery::Open()
{
    SetCommandTimeout(0);
    TADOQuery::Open();
}

void TKVOQuery::ExecSQL()
{
    SetCommandTimeout(0);
    TADOQuery::ExecSQL();
}

void TKVOQuery::Refresh()
{
    if (!Active())
        return;
    try {
        // Taken before Requery, which loses the current row. The bookmark can be empty, and then
        // there is no row to return to.
        const TBookmark posicion = GetBookmark();
        Requery();
        if (!posicion.isEmpty())
            GotoBookmark(posicion);
        FreeBookmark(posicion);
    } catch (const std::exception&) {
    }
}
