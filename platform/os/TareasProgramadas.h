#pragma once
// The current user's daily scheduled tasks: each is an entry of the user's
// crontab under a comment line that names it. The table is read and written
// through the crontab program (argument lists; the new table goes on its
// standard input), so a task runs as that user and needs no password.
#include <QString>
#include <QStringList>

// The comment line that marks the entry of the task Nombre.
QString MarcaTareaProgramada(const QString& Nombre);

// The command field of an entry running Programa with Argumentos: every word
// in single quotes for the shell cron hands it to, "%" (a line break for
// cron) escaped and backslashes kept out of the way of that escape.
QString ComandoTareaProgramada(const QString& Programa, const QStringList& Argumentos);

// The table without the task Nombre (its marker and the entry after it).
QString TablaSinTarea(const QString& Tabla, const QString& Nombre);

// Removes the task Nombre from the user's table; a missing task is no error.
// Raises Exception "¡Error creando la tarea programada!" when there is no
// crontab program, and the program's own text when it fails.
void EliminarTareaProgramada(const QString& Nombre);

// Replaces the task Nombre with one that runs Programa with Argumentos every
// day at Hora:Minuto. Names, programs and arguments holding a line break
// are refused; errors as EliminarTareaProgramada.
void CrearTareaProgramadaDiaria(const QString& Nombre, int Hora, int Minuto, const QString& Programa,
                                const QStringList& Argumentos);
