#pragma once
// The windowed program's end on SIGTERM, SIGHUP or SIGINT: the event loop
// learns of the signal from the pipe common/StopSignals writes, and the
// program ends there as a user would end it, never inside the handler.
#include <QObject>

#include <functional>

namespace kx {

// Installs the handlers (catchStopSignals) and calls `onStop` from the event
// loop of `parent`'s thread once a signal came. Nothing on Windows, where
// a window's close reaches the program as a window message.
void watchStopSignals(QObject* parent, std::function<void()> onStop);

} // namespace kx
