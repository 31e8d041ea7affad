/*
 * Gives each SQLite test a folder of its own, where a catalog is a .db file, and turns results and
 * errors into plain text that can be compared in one line. A test normally calls CreateDatabase,
 * which works through a short-lived session on master, then Connect for the new catalog, and
 * passes what Execute returns to RowsText. The SQL date format is shared state: SetUp fixes it and
 * TearDown clears it, so a derived fixture that overrides either must call the base version.
 */
#pragma once
// A data folder in a temporary directory, with helpers to open connections
// to it and to read results.
#include "support/TestSupport.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SqliteFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
    }
    void TearDown() override { SetSqlDateFormat(QString()); }

    QString Folder() const { return m_dir.path(); }
    QString ConnectionText(const QString& catalog, const QString& app = QString()) const
    {
        // The three values are filled in with one arg call, so a percent sign in a path or name is
        // not taken for another placeholder.
        return QStringLiteral("Provider=SQLite;Persist Security Info=False;User ID=sa;Password=;Connect Timeout=0;"
                              "Initial Catalog=%1;Data Source=%2;Application Name=%3")
            .arg(catalog, Folder(), app);
    }
    std::unique_ptr<SqliteSession> Connect(const QString& catalog, const QString& app = QString()) const
    {
        auto s = std::make_unique<SqliteSession>();
        s->Open(ConnectionText(catalog, app));
        return s;
    }
    void CreateDatabase(const QString& name) const
    {
        auto master = Connect(QStringLiteral("master"));
        master->Execute(QStringLiteral("USE master CREATE DATABASE %1  COLLATE SQL_Latin1_General_Cp1_CI_AI").arg(name));
    }
    bool CatalogFileExists(const QString& name) const
    {
        return QFileInfo::exists(QDir(Folder()).filePath(name + QStringLiteral(".db")));
    }

private:
    QTemporaryDir m_dir;
};

// Rows as text: fields joined by "|", rows by "\n"; Null as "NULL", dates as
// yyyy-mm-dd hh:nn:ss.
inline QString RowsText(const SqlResult& r)
{
    QStringList rows;
    for (const SqlRow& row : r.Rows) {
        QStringList fields;
        for (const Variant& v : row) {
            if (v.IsNull())
                fields << QStringLiteral("NULL");
            else if (v.VarType() == TVarType::DateTime)
                fields << FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.AsDateTime());
            else if (v.VarType() == TVarType::Float)
                fields << QString::number(v.AsFloat(), 'g', 15);
            else
                fields << v.AsString();
        }
        rows << fields.join(u'|');
    }
    return rows.join(u'\n');
}

// The message of the EDatabaseError a call raises; empty when it raises none.
template <typename F>
QString ErrorOf(F&& f)
{
    // Other exception types pass through and fail the test.
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}
