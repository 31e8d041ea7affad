/*
 * Rebuilds the benchmark catalog from nothing and fills its one table with values computed from
 * the row number, so two runs with the same arguments hold the same rows.
 */
#pragma once
// The benchmarks' table: MOVIMIENTO with a two-column primary key
// (Codigo, Linea), Filas rows of LineasPorCodigo lines per code, built in a
// fresh catalog of the embedded engine.
#include "platform/db/sqlite/SqliteSession.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <vector>

inline void CrearTablaMovimientos(const QString& Base, const QString& Catalogo, int Filas, int LineasPorCodigo)
{
    {
        // The block ends the session on master before the new catalog is opened.
        SqliteSession master;
        master.Open(Base + QStringLiteral("master"));
        master.Execute(QStringLiteral("IF DB_ID('%1') IS NOT NULL DROP DATABASE %1").arg(Catalogo));
        master.Execute(QStringLiteral("USE master CREATE DATABASE %1  COLLATE SQL_Latin1_General_Cp1_CI_AI").arg(Catalogo));
    }
    SqliteSession db;
    db.Open(Base + Catalogo);
    db.Execute(QStringLiteral(
        "CREATE TABLE dbo.MOVIMIENTO (Codigo INTEGER DEFAULT 0, Linea INTEGER DEFAULT 0, Texto VARCHAR(40) "
        "DEFAULT '' NULL, Importe DECIMAL(28,8) DEFAULT 0 NULL, Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, "
        "CONSTRAINT MOVIMIENTO_Clave1 PRIMARY KEY (Codigo, Linea))"));
    QElapsedTimer build;
    build.start();
    // One transaction around the inserts spares SQLite a commit, with its disk sync, per row.
    db.BeginTransaction();
    const QString insert =
        QStringLiteral("INSERT INTO MOVIMIENTO (Codigo, Linea, Texto, Importe, Fecha) VALUES (?, ?, ?, ?, ?)");
    for (int i = 0; i < Filas; ++i) {
        const int code = i / LineasPorCodigo + 1, line = i % LineasPorCodigo + 1;
        db.Execute(insert, std::vector<Variant>{code, line, QStringLiteral("Movimiento %1").arg(i), double(i % 1000) / 8,
                                                Variant::FromDateTime(45000 + i % 365)});
    }
    db.CommitTransaction();
    std::printf("tabla de %d filas (clave de dos columnas) creada en %.1f s\n", Filas, build.elapsed() / 1000.0);
}
