#pragma once
// The files named on kx4160-check's command line, looked at before the card
// is touched: a report goes only where a file is or none yet, the log and the
// trace never into a device or a FIFO (nor, on Windows, a device's name), no
// file serves two purposes, and each can be written where it is.
#include <string>

#include "check/cli/CheckOptions.h"
#include "common/Sentence.h"

namespace kx::check {

// Empty when every file can be used; else why not, naming the option.
Sentence outputPathsError(const CheckOptions& options);

} // namespace kx::check
