/*
 * Walks a page from one "<" to the next, decoding the text between and judging each piece of
 * markup by its name. Tags outside the inline list, CDATA sections and attribute texts put a
 * kTextBreak into the result, which is where englishSentences ends a run of words. References are
 * decoded only after the markup has been split off, so a "&lt;" in the text is never taken for the
 * start of a tag.
 */
#pragma once
// What a person reads of an HTML or XML page: its text and the tips and
// labels its elements carry, each element's text apart from the next
// (kTextBreak between them), without its scripts, styles and the data it
// holds for machines; the character references decoded.
#include <string>
#include <string_view>

#include "tests/check/ForeignWords.h"

namespace kx::test {

namespace page_text {

// Copies the text byte by byte and writes each reference as UTF-8: "&#x4E2D;" gives code 0x4E2D,
// which takes the three-byte branch and comes out as E4 B8 AD.
inline std::string decoded(std::string_view s)
{
    std::string out;
    for (size_t at = 0; at < s.size();) {
        if (s[at] != '&') {
            out += s[at++];
            continue;
        }
        const size_t end = s.find(';', at);
        // An "&" with no ";" within the next ten bytes is plain text: it is kept, and reading goes
        // on at the byte after it.
        if (end == std::string_view::npos || end - at > 10) {
            out += s[at++];
            continue;
        }
        const std::string_view name = s.substr(at + 1, end - at - 1);
        unsigned long code = 0;
        if (name == "amp") code = '&';
        else if (name == "lt") code = '<';
        else if (name == "gt") code = '>';
        else if (name == "quot") code = '"';
        else if (name == "apos") code = '\'';
        else if (name == "nbsp") code = 0xA0;
        else if (name.size() > 1 && name[0] == '#')
            code = name[1] == 'x' ? std::stoul(std::string(name.substr(2)), nullptr, 16)
                                  : std::stoul(std::string(name.substr(1)));
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        at = end + 1;
    }
    return out;
}

// Elements inside a sentence: their text runs on with the text around them.
inline bool isInline(std::string_view name)
{
    for (std::string_view n : {"b", "i", "em", "strong", "code", "span", "a", "abbr", "sub", "sup", "small", "tspan"})
        if (name == n) return true;
    return false;
}

} // namespace page_text

inline std::string pageText(std::string_view page)
{
    using namespace page_text;
    std::string out;
    for (size_t at = 0; at < page.size();) {
        const size_t open = page.find('<', at);
        out += decoded(page.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at));
        if (open == std::string_view::npos) break;
        // Tested before the general tag, since a ">" inside a comment would end it too early. No
        // break is added, so a sentence runs on across a comment.
        if (page.compare(open, 4, "<!--") == 0) {
            const size_t end = page.find("-->", open);
            at = end == std::string_view::npos ? page.size() : end + 3;
            continue;
        }
        if (page.compare(open, 9, "<![CDATA[") == 0) {
            const size_t end = page.find("]]>", open);
            at = end == std::string_view::npos ? page.size() : end + 3;
            out += kTextBreak;
            continue;
        }
        const size_t close = page.find('>', open);
        if (close == std::string_view::npos) break;
        const std::string_view tag = page.substr(open + 1, close - open - 1);
        const bool closing = !tag.empty() && tag[0] == '/';
        const std::string_view rest = closing ? tag.substr(1) : tag;
        // The slash ends the name too, so "br/" gives "br".
        const std::string_view name = rest.substr(0, rest.find_first_of(" \t\n/"));
        at = close + 1;
        if (!closing && (name == "script" || name == "style")) {
            const size_t end = page.find("</" + std::string(name), at);
            // Stops at the closing tag, not after it: the next round reads that as an ordinary
            // tag, and it adds the break.
            at = end == std::string_view::npos ? page.size() : end;
            continue;
        }
        // The tips and labels a reader sees on an element.
        for (std::string_view attribute : {" title=\"", " aria-label=\"", " alt=\"", " message=\""}) {
            // The space that begins each pattern keeps " title=" from matching inside a longer
            // name such as "data-title=".
            const size_t a = tag.find(attribute);
            if (a == std::string_view::npos) continue;
            const size_t from = a + attribute.size();
            const size_t to = tag.find('"', from);
            out += kTextBreak;
            out += decoded(tag.substr(from, to - from));
        }
        // Opening and closing tags alike: "read <b>this</b> page" stays one run of three words,
        // while the words of two table cells are kept apart.
        if (!isInline(name)) out += kTextBreak;
    }
    return out;
}

} // namespace kx::test
