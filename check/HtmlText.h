#pragma once
// A text of the HTML report in each of the program's languages.
#include "common/Language.h"

namespace kx::check {

struct HtmlText {
    const char* english;
    const char* chinese;
};

inline const char* in(Language language, const HtmlText& t)
{
    return language == Language::English ? t.english : t.chinese;
}

} // namespace kx::check
