/*
 * Catches what escapes event delivery, turns it into an Exception and gives it to the single
 * installed handler or to the log. ApplicationHandleException sorts by type, then Handle chooses
 * where it goes.
 */
#include "platform/ui/TQuorixApplication.h"

#include "platform/component/TComponent.h"

#include <QThread>
#include <QtDebug>

namespace {

TExceptionHandler g_handler;

QObject* SenderOf(QObject* receiver)
{
    // The search starts at the receiver itself, so a plain button inside a component reports that
    // component.
    for (QObject* o = receiver; o; o = o->parent())
        if (ComponentOf(o))
            return o;
    return receiver;
}

void Log(const QString& text) { qCritical().noquote() << "Excepción no tratada:" << text; }

void Handle(QObject* receiver, const Exception& e)
{
    // Widgets belong to the main thread, so errors from other threads are only logged.
    if (!g_handler || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        Log(e.Message());
        return;
    }
    // The handler shows dialogs; a failure inside it must not reach the loop either.
    try {
        g_handler(SenderOf(receiver), e);
    } catch (const std::exception& inner) {
        Log(e.Message() + QStringLiteral(" / ") + QString::fromLocal8Bit(inner.what()));
    } catch (...) {
        Log(e.Message());
    }
}

} // namespace

TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler)
{
    TExceptionHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

void ApplicationHandleException(QObject* Receiver)
{
    try {
        // Rethrows the exception in progress so that the clauses below can sort it; with none in
        // progress this would end the program.
        throw;
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        Handle(Receiver, e);
    } catch (const std::exception& e) {
        Handle(Receiver, Exception(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        Handle(Receiver, Exception(QStringLiteral("Se ha producido una excepción desconocida.")));
    }
}

TQuorixApplication::TQuorixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQuorixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ApplicationHandleException(receiver);
        return false;
    }
}
