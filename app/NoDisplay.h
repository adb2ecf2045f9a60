#pragma once
// Without a display Qt cannot start its windows: it ends the program with
// abort() and advice to reinstall it. kx4160-test says what is wrong instead
// and ends with exit code 2, as for any run that could not start.
#include <string>

namespace kx {

// What the user is told when the windows cannot start. display: the X
// display or Wayland socket the environment names, empty when it names none.
// Qt's warnings before it (the display it could not reach, a plugin it could
// not load) are printed as they come; its advice to reinstall is not.
std::string noDisplayMessage(const std::string& display);

// The display the environment names for the windows: WAYLAND_DISPLAY, else
// DISPLAY; empty when there is neither.
std::string displayNamed();

// While one lives, a fatal Qt message (the platform cannot start) prints
// noDisplayMessage on stderr and ends the program with exit code 2; other
// messages go on as before. Made around the QApplication's construction.
class NoDisplayGuard {
public:
    NoDisplayGuard();
    ~NoDisplayGuard();
    NoDisplayGuard(const NoDisplayGuard&) = delete;
    NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};

} // namespace kx
