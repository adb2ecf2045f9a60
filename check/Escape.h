#pragma once
// Text and numbers as the machine reports write them.
#include <cstddef>
#include <string>
#include <string_view>

namespace kx::check {

// Decodes the UTF-8 sequence at text[i] into *cp; its length, or 0 when the
// bytes there are no UTF-8 (overlong forms and surrogates included).
size_t utf8Sequence(std::string_view text, size_t i, char32_t* cp);

// A JSON string literal, quotes included. A byte that is not part of UTF-8
// text (a file name in another encoding) is written as the four characters
// \xHH, so that the report stays valid JSON and the byte can be told.
std::string jsonString(const std::string& text);

// A JSON number to nine significant digits, or null for a value that is not
// finite.
std::string jsonNumber(double value);

// Text for XML character data and attribute values: the five special
// characters escaped, line ends and tabs as character references, a byte
// that is not UTF-8 as \xHH as in JSON, and characters XML 1.0 cannot carry
// (other controls, U+FFFE, U+FFFF) replaced by '?'.
std::string xmlEscape(const std::string& text);

} // namespace kx::check
