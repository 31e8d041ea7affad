/*
 * Sets up a temporary folder as the data source of SQLite databases. Building the object registers
 * the provider and sets the SQL date format, which is global, and destroying it resets that
 * format. Databases are created through the master catalogue first and then filled with SQL by
 * name, each call using a connection that lives only as long as the call.
 */
#pragma once
// A data folder of the embedded engine for the data-access tests, and the
// plain-message catcher they use.
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"
#include "support/MensajesSimples.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class CarpetaDatos {
public:
    explicit CarpetaDatos(const QString& subcarpeta = QString())
    {
        RegisterSqliteProvider();
        SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
        m_carpeta = m_dir.path();
        if (!subcarpeta.isEmpty()) {
            QDir(m_carpeta).mkdir(subcarpeta);
            m_carpeta = QDir(m_carpeta).filePath(subcarpeta);
        }
    }
    ~CarpetaDatos() { SetSqlDateFormat(QString()); }

    const QString& Ruta() const { return m_carpeta; }
    // The connection string the parameters of a SQLite connection give.
    QString Cadena(const QString& catalogo) const
    {
        return QStringLiteral("Provider=SQLite;Persist Security Info=False;User ID=;Password=;Connect Timeout=0;"
                              "Initial Catalog=%1;Data Source=%2;Application Name=")
            .arg(catalogo, m_carpeta);
    }
    void CrearBaseDatos(const QString& nombre) const
    {
        // The new database cannot be the catalogue of its own creation, hence master.
        TADOConnection master;
        master.SetConnectionString(Cadena(QStringLiteral("master")));
        master.Open();
        master.Execute(QStringLiteral("CREATE DATABASE ") + nombre);
    }
    void Ejecutar(const QString& catalogo, const QString& sql) const
    {
        TADOConnection c;
        c.SetConnectionString(Cadena(catalogo));
        c.Open();
        c.Execute(sql);
    }

private:
    // Owns the folder, which is deleted with the object.
    QTemporaryDir m_dir;
    QString m_carpeta;
};
