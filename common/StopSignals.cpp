#include "common/StopSignals.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kx {
namespace {

// The names by index; 0 is none. An atomic int is safe in a signal handler
// (and in the console handler's thread on Windows) where it is lock-free.
constexpr const char* kNames[] = {nullptr, "SIGINT", "SIGTERM", "SIGHUP", "Ctrl+C", "Ctrl+Break", "console close"};
std::atomic<int> requested{0};
std::atomic<int> requests{0};
std::atomic<bool> handled{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// The first request is kept; the third gives the program up to the system.
bool note(int name)
{
    int none = 0;
    requested.compare_exchange_strong(none, name);
    return requests.fetch_add(1) + 1 < 3;
}

#ifdef _WIN32

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT: return note(4) ? TRUE : FALSE;
    case CTRL_BREAK_EVENT: return note(5) ? TRUE : FALSE;
    case CTRL_CLOSE_EVENT:
        note(6);
        // Windows ends the process when this returns: the run's clean-up and
        // its files first.
        for (int waited = 0; !handled.load() && waited < 4500; waited += 20) Sleep(20);
        return TRUE;
    default: return FALSE;
    }
}

#else

int pipeEnds[2] = {-1, -1};

void onSignal(int signal)
{
    const int saved = errno;
    const int name = signal == SIGINT ? 1 : signal == SIGTERM ? 2 : 3;
    if (!note(name)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    const char byte = static_cast<char>(name);
    if (pipeEnds[1] >= 0 && ::write(pipeEnds[1], &byte, 1) < 0) {
        // A full pipe holds a byte already: the request is seen.
    }
    errno = saved;
}

#endif

} // namespace

void catchStopSignals()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) pipeEnds[0] = pipeEnds[1] = -1;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction was {};
        if (::sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

const char* stopSignalName() { return kNames[requested.load()]; }

int stopSignalPipe()
{
#ifdef _WIN32
    return -1;
#else
    return pipeEnds[0];
#endif
}

void stopSignalHandled() { handled.store(true); }

} // namespace kx
