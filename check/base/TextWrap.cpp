/*
 * Wraps UTF-8 text to a number of columns, counting wide East Asian characters as two. Text is
 * split into glyphs, these are grouped into pieces that settle where a line may break, and
 * wrapText places the pieces and settles where it does break. displayWidth uses the same glyph
 * widths, so the lead and the text are measured alike.
 */
#include "check/base/TextWrap.h"

#include <vector>

namespace kx::check {
namespace {

// The bytes are a view into the caller's text, which must outlive the glyph.
struct Glyph {
    std::string_view bytes;
    char32_t code;
};

// A byte that is not valid UTF-8 stands for itself, one column wide.
std::vector<Glyph> glyphs(std::string_view s)
{
    std::vector<Glyph> out;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        char32_t code = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        size_t len = 1;
        while (len < n && i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80)
            code = (code << 6) | (static_cast<unsigned char>(s[i + len++]) & 0x3F);
        // A sequence cut short gives up only its first byte, and the rest is looked at again. E4
        // B8 at the end of the text becomes two glyphs of one byte each.
        if (len != n) {
            code = b;
            len = 1;
        }
        out.push_back({s.substr(i, len), code});
        i += len;
    }
    return out;
}

bool wide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A closing mark may not begin a line and an opening one may not end it; pieces applies this only
// where no space stands between.
bool closing(char32_t c) { return std::u32string_view(U"，。、；：？！）」』》〉”’,.;:?!)").find(c) != std::u32string_view::npos; }
bool opening(char32_t c) { return std::u32string_view(U"（「『《〈“‘(").find(c) != std::u32string_view::npos; }

// A piece that no line breaks inside, and whether a space stood before it.
struct Piece {
    std::string text;
    size_t width = 0;
    bool afterSpace = false;
};

std::vector<Piece> pieces(std::string_view text)
{
    std::vector<Piece> out;
    bool space = false;
    // Points into the glyph list, which must not change during the loop. It is null only for the
    // first glyph, where the empty output keeps it from being read.
    const Glyph* last = nullptr;
    const std::vector<Glyph> all = glyphs(text);
    for (const Glyph& g : all) {
        // A run of spaces shrinks to one flag, and spaces at the end of the text vanish.
        if (g.code == U' ') {
            space = true;
            continue;
        }
        // Without a space, a break needs a wide character on either side: "ab中文。" gives "ab", "中"
        // and "文。", the full stop staying with the character before it.
        const bool breakable = !out.empty() && (space || ((wide(g.code) || wide(last->code)) && !closing(g.code) &&
                                                           !opening(last->code)));
        if (out.empty() || breakable) out.push_back({{}, 0, space});
        out.back().text += g.bytes;
        out.back().width += wide(g.code) ? 2 : 1;
        space = false;
        last = &g;
    }
    return out;
}

} // namespace

size_t displayWidth(std::string_view utf8)
{
    size_t width = 0;
    for (const Glyph& g : glyphs(utf8)) width += wide(g.code) ? 2 : 1;
    return width;
}

std::string wrapText(std::string_view lead, std::string_view text, size_t indent, size_t width)
{
    std::string out(lead);
    size_t column = displayWidth(lead);
    // The lead needs a blank after it: with an indent of 8, a lead of 7 columns shares the line
    // and one of 8 stands alone. This also keeps indent - column from going below zero.
    if (column + 1 > indent && !lead.empty() && !text.empty()) {
        out += "\n";
        column = 0;
    }
    if (!text.empty()) {
        out.append(indent - column, ' ');
        column = indent;
    }
    bool lineEmpty = true;
    for (const Piece& p : pieces(text)) {
        const size_t gap = !lineEmpty && p.afterSpace ? 1 : 0;
        // A piece wider than the line is not split but overruns the width; the lineEmpty test
        // avoids breaking before it again on a line that is still empty.
        if (!lineEmpty && column + gap + p.width > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        // After a break the line counts as empty, so the space that stood there is dropped and
        // does not shift the indent.
        if (!lineEmpty && p.afterSpace) {
            out += ' ';
            ++column;
        }
        out += p.text;
        column += p.width;
        lineEmpty = false;
    }
    return out + "\n";
}

} // namespace kx::check
