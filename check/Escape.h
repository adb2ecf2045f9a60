#pragma once
// Text and numbers as the machine reports write them.
#include <string>

namespace kx::check {

// A JSON string literal, quotes included.
std::string jsonString(const std::string& text);

// A JSON number to nine significant digits, or null for a value that is not
// finite.
std::string jsonNumber(double value);

// Text for XML character data and attribute values: the five special
// characters escaped, line ends and tabs as character references, and
// characters XML 1.0 cannot carry replaced by '?'.
std::string xmlEscape(const std::string& text);

} // namespace kx::check
