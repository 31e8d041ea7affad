#pragma once
// The suite's query, and how queries and tables find their connection from
// a database name text: the frame's connections (Database, DatabaseGeneral,
// DatabaseAlt) are shared by the name of their database; "?" and a catalog,
// or for a query any other name, give a private connection string to that
// catalog on the server of the company connection.
#include "platform/db/TADOQuery.h"

#include <QString>
#include <exception>

class TKVODatabase;

// What a DatabaseName text gives a query or table.
struct TConexionDatabaseName {
    enum TModo {
        SinCambio,  // no owner chain or no frame: the connection stays as it was
        Compartida, // Database: the frame connection to share
        Privada,    // CadenaConexion: a connection string of its own
    };
    TModo Modo = SinCambio;
    TKVODatabase* Database = nullptr;
    QString CadenaConexion;
};

// The resolution of DatabaseName for Componente (a query, or a table when
// ParaTabla): the frame is the component named "fGENEINIC" among those of
// the top owner of Componente's owner. A table shares Database for a name
// no connection shows, and without the frame gets a string naming no
// server. Raises nothing.
TConexionDatabaseName ResolverDatabaseName(const TComponent& Componente, const QString& DatabaseName,
                                           bool ParaTabla);
// Puts the resolved connection on a query (or on a table and its helper
// query); the data layer's errors (an open dataset) reach the caller.
void AsignarConexionDatabaseName(TADOQuery& DataSet, const TConexionDatabaseName& Conexion);
// A failed assignment, told in a plain message box: "Error en la asignación
// de la propiedad DatabaseName en el <ClaseComponente> <name>" and the reason.
void AvisarErrorDatabaseName(const QString& ClaseComponente, const QString& NombreComponente,
                             const std::exception& Error);

class TKVOQuery : public TADOQuery {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(bool RequestLive READ RequestLive WRITE SetRequestLive)
    Q_PROPERTY(bool UniDirectional READ UniDirectional WRITE SetUniDirectional)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
public:
    // Created by code: decimal columns come back as floating-point fields.
    explicit TKVOQuery(TComponent* owner = nullptr);
    // As a form description creates it: EnableBCD stays on.
    struct TDesdeFormulario {};
    TKVOQuery(TComponent* owner, TDesdeFormulario);

    // Stored whatever follows; points the query at its connection. Failures
    // are shown, never raised; the query then keeps its connection.
    QString DatabaseName() const { return m_databaseName; }
    void SetDatabaseName(const QString& value);
    // Kept for form descriptions; no effect.
    bool RequestLive() const { return m_requestLive; }
    void SetRequestLive(bool value) { m_requestLive = value; }
    bool UniDirectional() const { return m_uniDirectional; }
    void SetUniDirectional(bool value) { m_uniDirectional = value; }
    // Read-only or optimistic locking; ignored while the query is open.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool value);

    // Both run without command time-out, whatever was set before.
    void Open();
    void ExecSQL();
    // Runs the query again and returns to the current row; errors ignored.
    void Refresh();

private:
    QString m_databaseName;
    bool m_requestLive = false;
    bool m_uniDirectional = false;
    bool m_readOnly = false;
};
