#pragma once
// Database-structure update: rebuilds the chosen tables of a database to the
// merged structure text keeping their rows (one transaction per table) and
// creates the tables a database lacks, logging progress and errors.
#include "platform/db/SqlResult.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TADOConnection;

class TfGENEACTS {
public:
    // Every statement runs on this connection (the general database's),
    // preceded by "USE [D]; ".
    TADOConnection* Conexion = nullptr;
    // The general database's name: its tables are the general ones.
    QString BaseDatosGeneral;
    // The merged structure text the tables are rebuilt and created to.
    QString ArchivoCfg;
    // The tables chosen for the rebuild, in order.
    QStringList TablasSeleccionadas;
    // Mapping lines "TABLA=CampoViejo,CampoNuevo", maybe behind a "(*...)" prefix.
    QStringList ListaMapeado;
    // Whether the dated "SQL" lines run after the rebuild, and from which date
    // ("Inicio" or any text that is not a date: all of them).
    bool AjustarSentenciasSQL = false;
    QString FechaSQLDesde = QStringLiteral("Inicio");

    // What the run wrote: every progress line, and the lines that were errors.
    QStringList Progreso;
    QStringList Errores;
    QStringList Avisos;

    void RegistrarLineaProgreso(const QString& Linea);
    // Runs the statement in the database; false, with an "ERROR:" line
    // unless Opciones holds "SinMensaje", when it fails.
    bool EjecutarSentencia(const QString& BaseDatos, const QString& Sentencia, const QString& Opciones = QString());
    // The rows of a query in the database; nothing (and an "ERROR:" line
    // unless "SinMensaje") when it fails.
    std::optional<SqlResult> AbrirConsulta(const QString& BaseDatos, const QString& Sentencia,
                                           const QString& Opciones = QString());

    void EjecutarActualizacionTablas(const QString& BaseDatos);
    void EjecutarCreacionTablas(const QString& BaseDatos);
    void DeshacerTransaccion(const QString& BaseDatos, const QString& Tabla);

    // The date of an "SQL" line's date text ("yyyymmdd", "yymmdd", "ymmdd";
    // longer texts cut to 8); a null date, after a warning, for any other.
    QDate FechaLineaSQL(const QString& Texto);

    // "[name]" with "]" doubled: database names reach USE as identifiers.
    static QString IdentificadorBaseDatos(const QString& Nombre);

private:
    QString m_ultimoError;
    bool EsBaseDatosGeneral(const QString& BaseDatos) const;
    // The table's lines of the merged text with the installation's user fields.
    QString EstructuraTabla(const QString& Tabla);
};
