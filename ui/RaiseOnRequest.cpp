#include "ui/RaiseOnRequest.h"

#include <QWidget>

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

#include "common/CardLock.h"

namespace kx {

void RaiseOnRequest::watch(const CardLock* lock)
{
    delete notifier_;
    if (!lock) return;
    auto raise = [this, lock] {
        lock->takeRaiseRequests();
        QWidget* target = window_;
        if (!target) return;
        // Best effort: a desktop may keep the focus where the user is.
        if (target->isMinimized()) target->showNormal();
        target->raise();
        target->activateWindow();
    };
#ifdef _WIN32
    if (!lock->raiseRequestEvent()) return;
    auto* n = new QWinEventNotifier(lock->raiseRequestEvent(), this);
    connect(n, &QWinEventNotifier::activated, this, raise);
#else
    if (lock->raiseRequestFd() < 0) return;
    auto* n = new QSocketNotifier(lock->raiseRequestFd(), QSocketNotifier::Read, this);
    connect(n, &QSocketNotifier::activated, this, raise);
#endif
    notifier_ = n;
}

} // namespace kx
