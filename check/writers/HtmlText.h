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

// The words of the axes that figures of values and of series share.
inline constexpr HtmlText kBitAxis = {"bit", "位"};
inline constexpr HtmlText kCodes = {"codes", "码值"};
inline constexpr HtmlText kVolts = {"volts", "伏"};
inline constexpr HtmlText kCodeAxis = {"code written to the D/A", "写入 D/A 的码值"};
inline constexpr HtmlText kErrorAxis = {"error, codes", "误差，码值"};

} // namespace kx::check
