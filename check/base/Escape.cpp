/*
 * Decodes UTF-8 strictly and escapes text for XML. xmlEscape steps through its input by the
 * lengths utf8Sequence returns; a length of 0 sends a single byte through byteEscape and decoding
 * resumes at the next one, so a bad byte does not take the valid text after it along.
 */
#include "check/base/Escape.h"

#include <cstdio>

namespace kx::check {

std::string byteEscape(char c)
{
    char buf[8];
    // Without the cast to unsigned char, a signed char such as 0xE9 would widen to FFFFFFE9.
    std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    return buf;
}

// The caller must keep i below text.size(), as the first byte is read unchecked. *cp is set only
// on success.
size_t utf8Sequence(std::string_view text, size_t i, char32_t* cp)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    // The sequence's length and the bits of its first byte.
    size_t len = 0;
    char32_t c = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, so they are turned down here. For E2 82 AC
    // the first byte gives 0x02, and the next two make it 0x82 and then 0x20AC.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length. E0 80 80 passes the checks above but decodes to 0, below the
    // 0x800 that three bytes need; F4 90 80 80 gives 0x110000, which is too large.
    if (c < least[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    *cp = c;
    return len;
}

std::string xmlEscape(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        char32_t cp = 0;
        const size_t len = utf8Sequence(s, i, &cp);
        if (len == 0) {
            out += byteEscape(c);
            ++i;
            continue;
        }
        if (len > 1) {
            if (cp == 0xFFFE || cp == 0xFFFF)
                out += '?';
            else
                out.append(s, i, len);
            i += len;
            continue;
        }
        // Only single-byte characters get this far.
        ++i;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Kept as line ends in attributes too, where a bare one would be
        // read as a blank.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
        }
    }
    return out;
}

} // namespace kx::check
