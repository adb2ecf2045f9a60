#pragma once
// Where a save dialog starts, so that a file never lands unasked in the
// folder the program happened to be started from.
#include <QString>

namespace kx {

// `last` (the folder chosen last time) while it still exists, else the
// user's documents folder when there is one, else the home folder.
QString saveFolder(const QString& last = {});

} // namespace kx
