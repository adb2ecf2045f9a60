/*
 * Swaps Qt's message handler for the guard's lifetime, so that a fatal message ends the program
 * with a plain explanation built from the environment's display name.
 */
#include "app/NoDisplay.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "common/ConsoleOutput.h"

namespace kx {
namespace {

// One slot for the whole program, so guards must not overlap: a second would save onQtMessage
// here, which would then call itself.
QtMessageHandler previousHandler = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type != QtFatalMsg) {
        if (previousHandler) previousHandler(type, context, text);
        return;
    }
    writeText(stderr, noDisplayMessage(displayNamed()));
    // _Exit() need not flush stdio buffers, so this comes first.
    std::fflush(stderr);
    // Not exit(): the half-made application must not be destroyed.
    std::_Exit(2);
}

} // namespace

std::string noDisplayMessage(const std::string& display)
{
    const std::string advice = "start it on a desktop; kx4160-check tests a card without one\n";
    if (display.empty()) return "kx4160-test: no display: " + advice;
    return "kx4160-test: no display: cannot open a window on \"" + display + "\"; " + advice;
}

std::string displayNamed()
{
    // A variable set to nothing counts as unset: an empty WAYLAND_DISPLAY with DISPLAY at :0 gives
    // :0.
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return value;
    return {};
}

NoDisplayGuard::NoDisplayGuard() { previousHandler = qInstallMessageHandler(onQtMessage); }

NoDisplayGuard::~NoDisplayGuard() { qInstallMessageHandler(previousHandler); }

} // namespace kx
