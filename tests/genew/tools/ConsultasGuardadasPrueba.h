#pragma once
// The company catalog the user SQL queries and the custom reports run on:
// five users (an administrator, a configurator, a profile, a user with that
// profile and one without) and the FILTRO table their statements live in.
#include "../datamodule/UsuariosPrueba.h"

#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ConsultasGuardadasPrueba : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    QString aliasAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = "GENERAL";
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        usuarios->Alta("ADMIN", "Administrador");
        usuarios->Alta("CONF", "Configurador");
        usuarios->Alta("PERFIL", "Usuario");
        usuarios->Alta("ANA", "Usuario", QString(), "PERFIL");
        usuarios->Alta("LUIS", "Usuario");
        usuarios->CrearModulo();
        Sql("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
            "Filtro TEXT, Instrucciones TEXT, CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, Descripcion))");
        CodigoUsuarioActual = "ADMIN";
    }
    void TearDown() override
    {
        SetClock(nullptr);
        usuarios.reset();
        AliasBaseDatosGeneral = aliasAnterior;
    }
    static QString Sql(const QString& sentencia) { return EntornoUsuarios::Sql(sentencia, "Database"); }
    // Every row, its fields joined by "|"; none for a closed data set.
    static QStringList Filas(TDataSet* d)
    {
        QStringList r;
        if (!d->Active())
            return r;
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList campos;
            for (int i = 0; i < d->FieldCount(); ++i)
                campos << d->Fields(i)->AsString();
            r << campos.join(u'|');
        }
        return r;
    }
};
