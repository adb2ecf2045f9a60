/*
 * Turns a caught stop signal into a single call of `onStop` on the event loop, through a notifier
 * on the signal pipe; on Windows it compiles to an empty function.
 */
#include "app/StopSignalWatch.h"

#include "common/StopSignals.h"

#ifndef _WIN32
#include <QSocketNotifier>

#include <unistd.h>
#endif

namespace kx {

void watchStopSignals([[maybe_unused]] QObject* parent, [[maybe_unused]] std::function<void()> onStop)
{
#ifndef _WIN32
    catchStopSignals();
    const int fd = stopSignalPipe();
    // Without a pipe there is no notifier, and `onStop` is never called.
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, parent, [notifier, fd, onStop = std::move(onStop)] {
        char bytes[16];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        // Once: a second signal while the windows close changes nothing.
        notifier->setEnabled(false);
        onStop();
    });
#endif
}

} // namespace kx
