#pragma once
// The language of the texts the user reads: Simplified Chinese, as the
// windows are designed, or English on request (--language).
#include <optional>
#include <string_view>

namespace kx {

enum class Language { Chinese, English };

// The names --language takes, each a language's catalogue (po/NAME.po);
// English is the texts' own, with no catalogue.
struct LanguageName {
    std::string_view name;
    Language language;
};
inline constexpr LanguageName kLanguageNames[] = {
    {"zh_CN", Language::Chinese}, // the default
    {"en", Language::English},
};

inline std::optional<Language> languageNamed(std::string_view name)
{
    for (const LanguageName& l : kLanguageNames)
        if (l.name == name) return l.language;
    return std::nullopt;
}

// The name of the language, as --language takes it.
inline std::string_view nameOf(Language language)
{
    for (const LanguageName& l : kLanguageNames)
        if (l.language == language) return l.name;
    return {};
}

} // namespace kx
