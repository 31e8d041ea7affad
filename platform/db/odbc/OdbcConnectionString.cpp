#include "platform/db/odbc/OdbcConnectionString.h"

#include "platform/rtl/Exceptions.h"

#include <QFileInfo>

#include <sql.h>
#include <sqlext.h>

bool QuoteOdbcValue(const QString& value, QString& quoted)
{
    if (value.contains(QChar(0)))
        return false;
    bool braces = false;
    for (const QChar c : value)
        if (c == u';' || c == u'{' || c.isSpace()) {
            braces = true;
            break;
        }
    const bool closing = value.contains(u'}');
    if (!braces) {
        quoted = value;
    } else if (!closing) {
        quoted = u'{' + value + u'}';
    } else if (!value.contains(u';') && !value.startsWith(u'{')) {
        // Read up to the next ";" either way: safe without braces.
        quoted = value;
    } else {
        return false;
    }
    return true;
}

namespace {

// "(local)" and "." name this machine on Windows; here that is localhost.
QString ServerForFreeTds(const QString& dataSource)
{
    QString server = dataSource.trimmed();
    qsizetype cut = server.indexOf(u'\\');
    if (cut < 0)
        cut = server.indexOf(u',');
    const QString host = cut < 0 ? server : server.left(cut);
    if (host == u"." || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("localhost") + server.mid(host.size());
    return server;
}

// OLE DB's encryption setting in FreeTDS's words.
QString EncryptionForFreeTds(const QString& useEncryption)
{
    const QString v = useEncryption.trimmed();
    if (v.compare(QLatin1String("Optional"), Qt::CaseInsensitive) == 0 ||
        v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        v.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("request");
    return QStringLiteral("require");
}

} // namespace

OdbcLogin OdbcLoginFromOleDb(const ConnectionString& oleDb, const QString& driver, bool kerberos)
{
    if (!oleDb.IsSqlServer())
        throw EDatabaseError(QStringLiteral("El proveedor \"%1\" no corresponde a SQL Server").arg(oleDb.Provider));
    const QString server = ServerForFreeTds(oleDb.DataSource);
    if (server.isEmpty())
        throw EDatabaseError(QStringLiteral("No se ha indicado el servidor de SQL Server (Data Source)"));
    if (oleDb.IntegratedSecurity && !kerberos)
        throw EDatabaseError(QStringLiteral("La seguridad integrada de Windows no está disponible en esta plataforma"));
    if (driver.isEmpty())
        throw EDatabaseError(
            QStringLiteral("El controlador ODBC de SQL Server (FreeTDS, paquete tdsodbc) no está instalado"));

    // Every item ends with ";": the driver's parser needs it after braces.
    QString text;
    auto add = [&](const char* key, const QString& value, const char* what) {
        QString quoted;
        if (!QuoteOdbcValue(value, quoted))
            throw EDatabaseError(QStringLiteral("%1 no se puede enviar al controlador ODBC de SQL Server: "
                                                "contiene un carácter nulo, o \"}\" junto a \";\" o a un \"{\" inicial")
                                     .arg(QString::fromUtf8(what)));
        text += QLatin1String(key) + u'=' + quoted + u';';
    };
    if (driver.contains(u'}') || driver.contains(QChar(0)))
        throw EDatabaseError(QStringLiteral("El nombre del controlador ODBC de SQL Server no es válido"));
    text += QStringLiteral("DRIVER={") + driver + QStringLiteral("};");
    add("Server", server, "El servidor");
    if (!oleDb.InitialCatalog.isEmpty())
        add("Database", oleDb.InitialCatalog, "La base de datos");
    if (oleDb.IntegratedSecurity) {
        add("Trusted_Connection", QStringLiteral("Yes"), "");
    } else {
        add("UID", oleDb.UserId, "El usuario");
        add("PWD", oleDb.Password, "La contraseña");
    }
    if (!oleDb.ApplicationName.isEmpty())
        add("APP", oleDb.ApplicationName, "El nombre de la aplicación");
    if (oleDb.Contains(QStringLiteral("Use Encryption for Data")))
        add("Encryption", EncryptionForFreeTds(oleDb.Value(QStringLiteral("Use Encryption for Data"))), "");

    OdbcLogin login;
    login.ConnectionString = text;
    bool ok = false;
    const int timeout = oleDb.Value(QStringLiteral("Connect Timeout")).trimmed().toInt(&ok);
    login.LoginTimeout = ok && timeout > 0 ? timeout : 0;
    return login;
}

#ifndef QUORIX_TDSODBC_PATH
#define QUORIX_TDSODBC_PATH ""
#endif

QString FreeTdsDriver()
{
    // Drivers registered in odbcinst.ini.
    SQLHENV env = SQL_NULL_HENV;
    QString registered;
    if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLCHAR name[256];
        SQLCHAR attributes[1024];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT attributesLength = 0;
        SQLUSMALLINT direction = SQL_FETCH_FIRST;
        while (SQL_SUCCEEDED(SQLDrivers(env, direction, name, sizeof name, &nameLength, attributes,
                                        sizeof attributes, &attributesLength))) {
            direction = SQL_FETCH_NEXT;
            const QString driver = QString::fromUtf8(reinterpret_cast<const char*>(name));
            if (driver.compare(QLatin1String("FreeTDS"), Qt::CaseInsensitive) == 0) {
                registered = driver;
                break;
            }
        }
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    if (!registered.isEmpty())
        return registered;
    const QString path = QString::fromUtf8(QUORIX_TDSODBC_PATH);
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    return QString();
}

bool KerberosConfigured()
{
    const QString config = qEnvironmentVariable("KRB5_CONFIG");
    if (!config.isEmpty()) {
        for (const QString& file : config.split(u':'))
            if (QFileInfo::exists(file))
                return true;
        return false;
    }
    return QFileInfo::exists(QStringLiteral("/etc/krb5.conf"));
}
