#pragma once
// The suite's connection: an ADO connection configured through key=value
// parameter lines (Params) and named properties mirrored into them. Any
// change of Params rebuilds the connection string from it.
#include "platform/db/TADOConnection.h"
#include "platform/rtl/TStringList.h"

#include <QString>
#include <array>

enum TTransIsolation { tiReadCommitted, tiDirtyRead, tiRepeatableRead };

class TKVODatabase : public TADOConnection {
    Q_OBJECT
    Q_PROPERTY(QString AliasName READ AliasName WRITE SetAliasName)
    Q_PROPERTY(QString SessionName READ SessionName WRITE SetSessionName)
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
    Q_PROPERTY(QString DriverName READ DriverName WRITE SetDriverName)
    Q_PROPERTY(QString ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString HostName READ HostName WRITE SetHostName)
    Q_PROPERTY(QString Password READ Password WRITE SetPassword)
    Q_PROPERTY(QString AutenticacionWindows READ AutenticacionWindows WRITE SetAutenticacionWindows)
    Q_PROPERTY(int TransIsolation READ TransIsolationValue WRITE SetTransIsolationValue)
public:
    // Params starts with seven empty lines ("ALIAS NAME=" ... "PASSWORD=")
    // and no connection string; the login prompt is off.
    explicit TKVODatabase(TComponent* owner = nullptr);
    ~TKVODatabase() override;

    QString AliasName() const { return Valor(kAlias); }
    void SetAliasName(const QString& value) { Asignar(kAlias, value); }
    // Kept for form descriptions: always reads empty.
    QString SessionName() const { return QString(); }
    void SetSessionName(const QString&) {}
    // The database the connection points at; queries and tables match
    // their own DatabaseName against it.
    QString DatabaseName() const { return Valor(kDatabase); }
    void SetDatabaseName(const QString& value) { Asignar(kDatabase, value); }
    // The OLE DB provider.
    QString DriverName() const { return Valor(kDriver); }
    void SetDriverName(const QString& value) { Asignar(kDriver, value); }
    QString ServerName() const { return Valor(kServer); }
    void SetServerName(const QString& value) { Asignar(kServer, value); }
    QString UserName() const { return Valor(kUser); }
    void SetUserName(const QString& value) { Asignar(kUser, value); }
    QString HostName() const { return Valor(kHost); }
    void SetHostName(const QString& value) { Asignar(kHost, value); }
    QString Password() const { return Valor(kPassword); }
    void SetPassword(const QString& value) { Asignar(kPassword, value); }
    // "SI": Windows (integrated) authentication.
    QString AutenticacionWindows() const { return Valor(kAutenticacion); }
    void SetAutenticacionWindows(const QString& value) { Asignar(kAutenticacion, value); }

    // One key=value line each; a mirrored property set to the empty text
    // removes its line. A change that alters the connection string while
    // connected raises the data layer's error and leaves Params as it was.
    TStringList& Params() { return m_params; }
    const TStringList& Params() const { return m_params; }

    TTransIsolation TransIsolation() const { return m_transIsolation; }
    void SetTransIsolation(TTransIsolation value);

    // Date pattern of SQL date literals of this database ("mm/dd/yyyy");
    // the frame sets it and tables copy it to FormatoFechaSQLActivo on open.
    QString FormatoFechaSQL;

    // The connection string of the parameters.
    QString GetConnectionString() const;

    // Errors of the data layer reach the caller.
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    enum TClave { kAlias, kDatabase, kDriver, kServer, kUser, kHost, kPassword, kAutenticacion, kNumClaves };
    static const std::array<QString, kNumClaves>& Claves();

    const QString& Valor(TClave clave) const { return m_valores[clave]; }
    void Asignar(TClave clave, const QString& value);
    void ParamsChange();
    int TransIsolationValue() const { return m_transIsolation; }
    void SetTransIsolationValue(int value)
    {
        if (value >= tiReadCommitted && value <= tiRepeatableRead)
            SetTransIsolation(static_cast<TTransIsolation>(value));
    }

    std::array<QString, kNumClaves> m_valores;
    TStringList m_params;
    QStringList m_anteriores; // Params before the change under way
    bool m_restaurando = false;
    TTransIsolation m_transIsolation = tiReadCommitted;
};
