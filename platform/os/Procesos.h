#pragma once
// Starting programs: always an argument list, never a shell. A command
// handed over as one text is split here, so nothing in it can make a shell
// run. The launcher is a seam: tests put a fake in its place.
#include <QString>
#include <QStringList>

// Splits a command line the way Windows programs read theirs: blanks and
// tabs separate arguments, double quotes group (and "" inside quotes is a
// quote), 2n backslashes before a quote give n backslashes and 2n+1 give n
// and a literal quote; other backslashes stay. The first argument, the
// program, is taken as it stands: up to the closing quote or the first blank.
QStringList DividirLineaComandos(const QString& linea);

// The launch codes the program reports, from the errno of a failed start:
// 0 no memory or resources, 2 file not found, 3 folder (path) not found,
// 11 not a program; any other errno is returned as it is.
int CodigoErrorLanzamiento(int error, const QString& programa);

class TLanzadorProcesos {
public:
    virtual ~TLanzadorProcesos() = default;
    // Starts the program and returns at once: 0, or the errno of the failure
    // (-1 when the cause is not known).
    virtual int Iniciar(const QString& programa, const QStringList& argumentos) = 0;
    // Starts the program and waits for its end while the event loop runs; the
    // wait stops early when the application quits (the program goes on).
    // 0 once started and ended, or the errno of a failed start.
    virtual int IniciarYEsperar(const QString& programa, const QStringList& argumentos) = 0;
};

// The process-wide launcher: QProcess unless replaced.
TLanzadorProcesos& LanzadorProcesos();
// Installs another launcher (null: the real one again); returns the previous one.
TLanzadorProcesos* SetLanzadorProcesos(TLanzadorProcesos* lanzador);

// Returns after that many milliseconds, processing events meanwhile and
// sleeping while there are none; zero or less returns at once.
void EsperarProcesandoEventos(int milisegundos);
