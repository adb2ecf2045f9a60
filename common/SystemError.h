#pragma once
// The system's own words for an error, for messages of the Qt-free layer.
#include <string>
#include <string_view>

namespace kx {

// The system's own words quoted, “thus”: they follow the program's sentence
// in the system's language, whatever the program's, and the quoting tells a
// reader (and a test of a report's language) where they start and end.
std::string quotedSystemWords(std::string_view words);

// strerror's text for an errno value, quoted; on Windows the system's message
// for a GetLastError() code, in UTF-8 whatever the code page.
std::string systemErrorText(unsigned long code);

// The quoted text for the error the last failed system call left.
std::string lastSystemErrorText();

} // namespace kx
