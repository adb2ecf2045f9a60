#pragma once
// The language of the texts the user reads: Simplified Chinese, as the
// windows are designed, or English on request (--language).
#include <optional>
#include <string_view>

namespace kx {

enum class Language { Chinese, English };

// The names --language takes: "zh_CN" (the default) and "en".
inline std::optional<Language> languageNamed(std::string_view name)
{
    if (name == "zh_CN") return Language::Chinese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

} // namespace kx
