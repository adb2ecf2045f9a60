#pragma once
// The program's command line.
#include <QStringList>
#include <optional>

#include "driver/Backend.h"

namespace kx {

struct AppOptions {
    BackendOptions backend;
};

// Parses the arguments (argv[0] first). Prints --help / --version, or an
// error, and sets *exitCode when the program is to end at once.
std::optional<AppOptions> parseAppOptions(const QStringList& arguments, int* exitCode);

} // namespace kx
