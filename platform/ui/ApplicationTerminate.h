#pragma once
// Ending the application: every running event loop returns once the current
// handler is done, so the caller's statements after the request still run;
// a program that has not entered its main loop yet must not enter it
// (ApplicationTerminated). Tests replace what the request does.
#include <functional>

void ApplicationTerminate();
bool ApplicationTerminated();

using TTerminateHook = std::function<void()>;
// Replaces the request (an empty hook restores the real one); returns the previous hook.
TTerminateHook SetTerminateHook(TTerminateHook hook);
