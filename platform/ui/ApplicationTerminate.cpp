/*
 * Carries out a termination request: an installed hook runs in place of setting the flag and
 * leaving the event loop, so ApplicationTerminated stays unchanged then.
 */
#include "platform/ui/ApplicationTerminate.h"

#include <QCoreApplication>

namespace {

bool g_terminated = false;
TTerminateHook g_hook;

} // namespace

void ApplicationTerminate()
{
    if (g_hook) {
        g_hook();
        return;
    }
    g_terminated = true;
    QCoreApplication::exit(0);
}

bool ApplicationTerminated() { return g_terminated; }

TTerminateHook SetTerminateHook(TTerminateHook hook)
{
    TTerminateHook previous = g_hook;
    g_hook = std::move(hook);
    return previous;
}
