#pragma once
// The frame's company connection "fGENEINIC.Database" to the benchmarks' catalog,
// as the table components find it by name.
#include "genew/kvo/KVODatabase.h"

#include <QString>

inline void AbrirConexionEmpresa(TNonVisualComponent& Raiz, const QString& Carpeta, const QString& Catalogo)
{
    auto* marco = new TNonVisualComponent(&Raiz);
    marco->SetName(QStringLiteral("fGENEINIC"));
    auto* database = new TKVODatabase(marco);
    database->SetName(QStringLiteral("Database"));
    database->Params().SetValues(QStringLiteral("DRIVER NAME"), QStringLiteral("SQLite"));
    database->Params().SetValues(QStringLiteral("SERVER NAME"), Carpeta);
    database->Params().SetValues(QStringLiteral("DATABASE NAME"), Catalogo);
    database->FormatoFechaSQL = QStringLiteral("mm/dd/yyyy");
    database->Open();
}
