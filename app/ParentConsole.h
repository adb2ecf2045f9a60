#pragma once
// On Windows kx4160-test is a windowed (GUI-subsystem) program: no console
// opens when it is double-clicked. Started from a console, it still prints
// --help, --version and command-line errors there.

namespace kx {

// Points stdout and stderr at the console of the process that started this
// one, unless they already lead somewhere (a pipe or a file). Does nothing
// elsewhere than on Windows, or without such a console.
void useParentConsole();

} // namespace kx
