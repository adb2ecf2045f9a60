#pragma once
// A text the user reads, in each of the program's languages.
//
// A Text is known by its English: that is what the code names and what a
// translation is found by. Its other languages are read only through
// text(), the one lookup, so that where the translations come from can
// change behind it (a catalogue per language built from the translators'
// files, found by the English) without touching a text's user. Today a
// Text carries its Chinese beside its English.
#include "common/Language.h"

namespace kx {

class Text {
public:
    constexpr Text(const char* english, const char* chinese) : english_(english), chinese_(chinese) {}

    constexpr const char* english() const { return english_; }

    friend constexpr const char* text(const Text& t, Language language);

private:
    const char* english_;
    const char* chinese_;
};

// The text in the language.
constexpr const char* text(const Text& t, Language language)
{
    return language == Language::English ? t.english_ : t.chinese_;
}

} // namespace kx
