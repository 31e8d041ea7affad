#pragma once
// Shared by the structure-file tests: the fixture folder, a data folder of
// the embedded engine with a general and a model database, and the frame
// with its connections to them.
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/TStringList.h"

#include "support/MensajesSimples.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString CarpetaFixturesEstructura()
{
    return QStringLiteral(QUORIX_FIXTURES "/estructura/");
}

inline QString CarpetaInstalacion()
{
    return QStringLiteral(QUORIX_FIXTURES "/../../installation/");
}

inline QString LeerTexto(const QString& ruta)
{
    TStringList lista;
    lista.LoadFromFile(ruta);
    return lista.Text();
}

// The lines of a text as a list (CR LF between them).
inline QStringList Lineas(const QString& texto)
{
    TStringList lista;
    lista.SetText(texto);
    return lista.Lines();
}

// A data folder with the databases GENERAL and EMPRESA1, and the frame
// (owned by the application, as the data-access components expect) with
// the connections DatabaseGeneral and Database open on them.
class EntornoEstructura : public ::testing::Test {
protected:
    QTemporaryDir carpeta;
    MensajesSimples simples;
    TfGENEINIC* marco = nullptr;
    TKVODatabase* general = nullptr;
    TKVODatabase* empresa = nullptr;
    QString aliasAnterior, fechaCeroAnterior, pathAnterior, directorioAnterior;
    QString servidorAnterior, proveedorAnterior, modeloAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(carpeta.isValid());
        RegisterSqliteProvider();
        SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
        aliasAnterior = AliasBaseDatosGeneral;
        fechaCeroAnterior = FechaCeroSQL;
        pathAnterior = PathBaseDatosGeneral;
        directorioAnterior = DirectorioTrabajo;
        servidorAnterior = NombreServidorSQL;
        proveedorAnterior = ProviderMSSQL;
        modeloAnterior = AliasBaseDatosModelo;
        AliasBaseDatosGeneral = QStringLiteral("GENERAL");
        // what the start-up reads, for the frame's own connections (master)
        NombreServidorSQL = carpeta.path();
        ProviderMSSQL = QStringLiteral("SQLite");
        AliasBaseDatosModelo = QStringLiteral("EMPRESA");
        FechaCeroSQL = QStringLiteral("12/30/1899 00:00:00");
        CrearBaseDatos(QStringLiteral("GENERAL"));
        CrearBaseDatos(QStringLiteral("EMPRESA1"));
        marco = new TfGENEINIC(Application());
        general = Conexion(QStringLiteral("DatabaseGeneral"), QStringLiteral("GENERAL"));
        empresa = Conexion(QStringLiteral("Database"), QStringLiteral("EMPRESA1"));
        marco->InicializarListaMensajes(QStringLiteral("ON"));
    }

    void TearDown() override
    {
        if (marco)
            marco->InicializarListaMensajes(QStringLiteral("OFF"));
        delete marco;
        marco = nullptr;
        AliasBaseDatosGeneral = aliasAnterior;
        FechaCeroSQL = fechaCeroAnterior;
        PathBaseDatosGeneral = pathAnterior;
        DirectorioTrabajo = directorioAnterior;
        NombreServidorSQL = servidorAnterior;
        ProviderMSSQL = proveedorAnterior;
        AliasBaseDatosModelo = modeloAnterior;
        SetSqlDateFormat(QString());
    }

    QString Cadena(const QString& catalogo) const
    {
        return QStringLiteral("Provider=SQLite;Persist Security Info=False;User ID=;Password=;Connect Timeout=0;"
                              "Initial Catalog=%1;Data Source=%2;Application Name=")
            .arg(catalogo, carpeta.path());
    }

    void CrearBaseDatos(const QString& nombre) const
    {
        TADOConnection master;
        master.SetConnectionString(Cadena(QStringLiteral("master")));
        master.Open();
        master.Execute(QStringLiteral("CREATE DATABASE ") + nombre);
    }

    TKVODatabase* Conexion(const QString& nombre, const QString& catalogo)
    {
        auto* db = new TKVODatabase(marco);
        db->SetName(nombre);
        db->SetDriverName(QStringLiteral("SQLite"));
        db->SetServerName(carpeta.path());
        db->SetDatabaseName(catalogo);
        db->Open();
        return db;
    }

    // Runs a statement on a catalog through a connection of its own.
    void Ejecutar(const QString& catalogo, const QString& sql) const
    {
        TADOConnection c;
        c.SetConnectionString(Cadena(catalogo));
        c.Open();
        c.Execute(sql);
    }

    // Rows of a SELECT as "a|b" lines.
    QStringList Filas(const QString& catalogo, const QString& sql) const
    {
        TADOConnection c;
        c.SetConnectionString(Cadena(catalogo));
        c.Open();
        TADOQuery q;
        q.SetConnection(&c);
        q.SQL().SetText(sql);
        q.Open();
        QStringList filas;
        for (; !q.Eof(); q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.FieldCount(); ++i)
                campos << q.Fields(i)->AsString();
            filas << campos.join(u'|');
        }
        return filas;
    }

    QStringList Mensajes() const { return Lineas(ListaMensajes); }
};
