#pragma once
// On Windows the windowed programs (kx4160-test, kx4160-station) are
// GUI-subsystem programs: no console opens when one is double-clicked or
// started from the Start menu. Started from a console, each still prints
// --help, --version and command-line errors there.

namespace kx {

// Points stdout and stderr at the console of the process that started this
// one, unless they already lead somewhere (a pipe or a file). Does nothing
// elsewhere than on Windows, or without such a console.
void useParentConsole();

} // namespace kx
