#pragma once
// Help in both windows: a 帮助 menu above the designed controls, and F1,
// for the program's version, its licence and where its manual is, with a
// button that opens the manual where it is installed.
class QWidget;
class QString;

namespace kx {

// Adds the menu to `window`, whose layout addScrollingArea made, and F1.
void addHelpMenu(QWidget* window);

// The installed manual: README.txt beside the program on Windows; on Linux
// the package's README.md (share/doc/kx4160-test beside the program's
// prefix); else the README of the source tree the program was built from.
// Empty when none of these is there.
QString installedManual();

// Opens the About box (as F1 does) over `window`; it is not modal and goes
// with the window.
void showAbout(QWidget* window);

} // namespace kx
