#pragma once
// The system's own words for an error, for messages of the Qt-free layer.
#include <string>

namespace kx {

// strerror's text for an errno value; on Windows the system's message for a
// GetLastError() code, in UTF-8 whatever the code page.
std::string systemErrorText(unsigned long code);

// The text for the error the last failed system call left.
std::string lastSystemErrorText();

} // namespace kx
