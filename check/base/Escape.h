#pragma once
// Text as the XML reports write it, and the UTF-8 it is read by.
#include <cstddef>
#include <string>
#include <string_view>

namespace kx::check {

// Decodes the UTF-8 sequence at text[i] into *cp; its length, or 0 when the
// bytes there are no UTF-8 (overlong forms and surrogates included).
size_t utf8Sequence(std::string_view text, size_t i, char32_t* cp);

// The four characters \xHH that stand for a byte that is not UTF-8 text (a
// file name in another encoding) in every report, so that the byte can be told.
std::string byteEscape(char c);

// Text for XML character data and attribute values: the five special
// characters escaped, line ends and tabs as character references, a byte
// that is not UTF-8 as \xHH as in JSON, and characters XML 1.0 cannot carry
// (other controls, U+FFFE, U+FFFF) replaced by '?'.
std::string xmlEscape(const std::string& text);

} // namespace kx::check
