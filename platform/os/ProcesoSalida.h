#pragma once
// Running an outside program for its output: an argument list, never a
// shell; the caller gets its exit code, standard output and error output.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct TResultadoProceso {
    // 0 once started; otherwise the errno of the failed start (-1: unknown).
    int Error = 0;
    // The program ended by itself (not killed, not crashed, not timed out).
    bool Terminado = false;
    int CodigoSalida = -1;
    QByteArray Salida;
    QByteArray Errores;
};

// Runs Programa (a path, or a bare name looked for in PATH only) with
// Argumentos in the folder Carpeta (empty: the current one), no standard
// input, and waits up to Espera milliseconds (-1: no limit) for its end;
// a program still running then is killed.
TResultadoProceso EjecutarConSalida(const QString& Programa, const QStringList& Argumentos,
                                    const QString& Carpeta = QString(), int Espera = -1);

// The same with Entrada written to the program's standard input, which is
// then closed.
TResultadoProceso EjecutarConEntrada(const QString& Programa, const QStringList& Argumentos, const QByteArray& Entrada,
                                     int Espera = -1);
