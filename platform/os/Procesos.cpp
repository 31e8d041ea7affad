/*
 * Splits command lines, starts programs detached or waits for them, and turns launch failures into
 * numeric codes. Callers reach the launcher through one process-wide pointer, which falls back to
 * a static QProcess-based object while it is null. Both ways of starting first resolve the name,
 * then prepare the process, and recover an errno from Qt's error text if the start fails. The
 * waiting functions keep the event loop running when there is an application object and simply
 * block when there is none.
 */
#include "platform/os/Procesos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <cerrno>

QStringList DividirLineaComandos(const QString& linea)
{
    QStringList argumentos;
    const qsizetype n = linea.size();
    auto esBlanco = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype i = 0;
    while (i < n && esBlanco(linea[i]))
        ++i;
    if (i >= n)
        return argumentos;

    // The program: backslashes are part of paths, never escapes.
    QString programa;
    if (linea[i] == u'"') {
        const qsizetype cierre = linea.indexOf(u'"', i + 1);
        // Without a closing quote the length is -1, which takes the rest of the line as the
        // program, and no arguments follow.
        programa = linea.mid(i + 1, cierre < 0 ? -1 : cierre - i - 1);
        i = cierre < 0 ? n : cierre + 1;
    }
    // Text glued to the closing quote still belongs to the program: "C:\a b"\c.exe x gives C:\a
    // b\c.exe. A quote met here is an ordinary character.
    while (i < n && !esBlanco(linea[i]))
        programa += linea[i++];
    argumentos << programa;

    QString actual;
    // Tells an empty argument written as "" from no argument at all, since the text is empty in
    // both cases.
    bool empezado = false;
    bool entreComillas = false;
    while (i < n) {
        const QChar c = linea[i];
        if (c == u'\\') {
            qsizetype barras = 0;
            while (i < n && linea[i] == u'\\') {
                ++barras;
                ++i;
            }
            if (i < n && linea[i] == u'"') {
                // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one makes
                // the quote literal. With two, the quote is left in place and the next turn treats
                // it as opening or closing a group.
                actual += QString(barras / 2, u'\\');
                if (barras % 2) {
                    actual += u'"';
                    ++i;
                }
            } else {
                actual += QString(barras, u'\\');
            }
            empezado = true;
        } else if (c == u'"') {
            if (entreComillas && i + 1 < n && linea[i + 1] == u'"') {
                actual += u'"';
                i += 2;
            } else {
                entreComillas = !entreComillas;
                ++i;
            }
            empezado = true;
        } else if (!entreComillas && esBlanco(c)) {
            if (empezado)
                argumentos << actual;
            actual.clear();
            empezado = false;
            ++i;
        } else {
            actual += c;
            empezado = true;
            ++i;
        }
    }
    if (empezado)
        argumentos << actual;
    return argumentos;
}

int CodigoErrorLanzamiento(int error, const QString& programa)
{
    switch (error) {
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
        return 0;
    case ENOENT:
        // Windows tells a missing folder from a missing file.
        if (programa.contains(u'/') && !QFileInfo(QFileInfo(programa).absolutePath()).isDir())
            return 3;
        // For /no/such/prog the folder /no/such is missing, so the answer is 3; with the folder
        // present, or with a bare name, it is 2.
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EACCES:
    case ENOEXEC:
    case EISDIR:
    case ELIBBAD:
        return 11;
    default:
        return error;
    }
}

namespace {

// QProcess reports a failed start as "function: <system text>"; the errno is
// the one whose system text that is.
int ErrnoDe(const QProcess& proceso)
{
    const QString texto = proceso.errorString();
    const qsizetype separador = texto.indexOf(QLatin1String(": "));
    const QString causa = separador >= 0 ? texto.mid(separador + 2) : texto;
    // Both texts come from the same system messages in the same language, so comparing them works
    // in any locale. An unmatched text leaves the cause unknown.
    for (int e = 1; e < 256; ++e)
        if (qt_error_string(e) == causa)
            return e;
    return -1;
}

// A bare name is looked for in PATH only, never in the current folder.
int Resolver(const QString& programa, QString& ruta)
{
    if (programa.isEmpty())
        return ENOENT;
    // A path is accepted unchecked; if nothing is there, the start itself fails and gives the
    // errno.
    if (programa.contains(u'/')) {
        ruta = programa;
        return 0;
    }
    ruta = QStandardPaths::findExecutable(programa);
    return ruta.isEmpty() ? ENOENT : 0;
}

void Preparar(QProcess& proceso, const QString& ruta, const QStringList& argumentos)
{
    proceso.setProgram(ruta);
    proceso.setArguments(argumentos);
    proceso.setStandardInputFile(QProcess::nullDevice());
}

class TLanzadorQProcess : public TLanzadorProcesos {
public:
    int Iniciar(const QString& programa, const QStringList& argumentos) override
    {
        QString ruta;
        if (const int e = Resolver(programa, ruta))
            return e;
        QProcess proceso;
        Preparar(proceso, ruta, argumentos);
        // The detached program does not depend on the local QProcess, which is destroyed on
        // return.
        return proceso.startDetached() ? 0 : ErrnoDe(proceso);
    }

    int IniciarYEsperar(const QString& programa, const QStringList& argumentos) override
    {
        QString ruta;
        if (const int e = Resolver(programa, ruta))
            return e;
        // Allocated on the heap because it may have to outlive this call: destroying a QProcess
        // whose program is running kills that program.
        auto* proceso = new QProcess;
        Preparar(*proceso, ruta, argumentos);
        proceso->setProcessChannelMode(QProcess::ForwardedChannels);
        proceso->start();
        if (!proceso->waitForStarted(-1)) {
            const int e = ErrnoDe(*proceso);
            delete proceso;
            return e;
        }
        if (!QCoreApplication::instance()) {
            proceso->waitForFinished(-1);
        } else {
            QEventLoop bucle;
            // Connected before the state is tested: if the program has already ended, its signal
            // is past and the loop would never be left, so the loop is entered only while it still
            // runs.
            QObject::connect(proceso, &QProcess::finished, &bucle, &QEventLoop::quit);
            // Ends on the program's end or when the application quits, which
            // leaves every running event loop.
            if (proceso->state() != QProcess::NotRunning)
                bucle.exec();
        }
        if (proceso->state() != QProcess::NotRunning) {
            // The application is ending: the program goes on by itself.
            QObject::connect(proceso, &QProcess::finished, proceso, &QObject::deleteLater);
            return 0;
        }
        delete proceso;
        return 0;
    }
};

TLanzadorQProcess& LanzadorReal()
{
    static TLanzadorQProcess real;
    return real;
}

TLanzadorProcesos* g_lanzador = nullptr;

} // namespace

TLanzadorProcesos& LanzadorProcesos() { return g_lanzador ? *g_lanzador : LanzadorReal(); }

TLanzadorProcesos* SetLanzadorProcesos(TLanzadorProcesos* lanzador)
{
    // Taken before the change, and never null: with no replacement installed it is the real
    // launcher, which can be handed back later to restore it. The pointer is not owned here, so a
    // replacement must live as long as it is installed.
    TLanzadorProcesos* anterior = &LanzadorProcesos();
    g_lanzador = lanzador;
    return anterior;
}

void EsperarProcesandoEventos(int milisegundos)
{
    if (milisegundos <= 0)
        return;
    const QDeadlineTimer fin(milisegundos, Qt::PreciseTimer);
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(milisegundos));
        return;
    }
    // A timer wakes the wait at the end; between events the thread sleeps.
    QTimer despertador;
    despertador.setTimerType(Qt::PreciseTimer);
    despertador.setSingleShot(true);
    while (!fin.hasExpired()) {
        if (!despertador.isActive()) {
            // Nanoseconds are rounded up to milliseconds: 1,200,000 gives 2, not 1, so the timer
            // does not fire just short of the deadline. The minimum of 1 keeps it from firing at
            // once.
            const qint64 resta = (fin.remainingTimeNSecs() + 999999) / 1000000;
            despertador.start(static_cast<int>(std::max<qint64>(1, resta)));
        }
        // Handlers run inside this call, so the caller's state may change during the wait, and a
        // slow handler can make it last longer than asked.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
