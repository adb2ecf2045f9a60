#pragma once
// Lays UTF-8 text out for a console of fixed width, where a Chinese
// character takes two columns and a line may break between two of them as
// well as at a space (but not before a closing mark such as "，" or "）",
// nor after an opening one such as "（").
#include <cstddef>
#include <string>
#include <string_view>

namespace kx::check {

// Columns the text takes in a console.
size_t displayWidth(std::string_view utf8);

// The text as lines of at most `width` columns, each ending in "\n": the
// first begins with `lead` (padded to `indent` columns, or on a line of its
// own when it is wider), the others with `indent` spaces. A word wider than
// a line stands alone on its line.
std::string wrapText(std::string_view lead, std::string_view text, size_t indent, size_t width);

} // namespace kx::check
