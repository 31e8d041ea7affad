#pragma once
// The application object of the program: every event is delivered with a
// net under it, so an exception that escapes an event handler never
// unwinds through Qt's event loop. It goes to the application's exception
// handler (the OnException the frame installs) and the loop goes on.
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <functional>

class QObject;

// Sender: the component the failing event was for (the receiver, or the
// nearest parent that is a component; the receiver when there is none).
using TExceptionHandler = std::function<void(QObject* Sender, const Exception& E)>;

// Installs the handler (an empty one removes it); returns the previous one.
TExceptionHandler SetApplicationExceptionHandler(TExceptionHandler handler);

// Call inside a catch block only: hands the exception being handled to the
// installed handler. EAbort is silent; other exceptions that are no
// Exception arrive as one with their text. Without a handler, outside the
// main thread, or when the handler itself fails, the text goes to the log.
void ApplicationHandleException(QObject* Receiver);

class TQuorixApplication : public QApplication {
public:
    TQuorixApplication(int& argc, char** argv);

    // Delivers the event; an exception that escapes it goes to
    // ApplicationHandleException and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;
};
