#pragma once
// The requests to end a program that come from outside it: SIGINT, SIGTERM
// and SIGHUP, and on Windows the console's Ctrl+C, Ctrl+Break and close.
// The handler only notes the request (on POSIX also a byte into a pipe that
// an event loop can watch); the program looks for it where it can stop
// safely and does its clean-up there, never inside the handler. A third
// request ends the program at once, as if none were caught.
namespace kx {

// Installs the handlers, once. A signal the program was started with
// ignored (nohup, a background job) stays ignored.
void catchStopSignals();

// The request's name ("SIGINT", "SIGTERM", "SIGHUP", "Ctrl+C", "Ctrl+Break",
// "console close"); nullptr while none came.
const char* stopSignalName();

// POSIX: readable once a request came (-1 before catchStopSignals, and on
// Windows, where there is none).
int stopSignalPipe();

// The clean-up after a request is done. On Windows the console's close
// ends the process once its handler returns: the handler waits for this
// (at most about 4.5 s of the 5 Windows gives).
void stopSignalHandled();

} // namespace kx
