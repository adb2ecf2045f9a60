#pragma once
// A text the user reads, in each of the program's languages.
//
// A Text is known by its English: that is what the code names and what a
// translation is found by in the catalogue (common/Catalogue.h, made from
// po/LANGUAGE.po). A Text is made only by KX_TEXT("English"), the mark by
// which xgettext extracts it for the translators, so that no text a person
// reads can miss the catalogue; the build stops when a language lacks one.
// Places are named, "{name}", so that a translation may order them as its
// language needs; fillPlaces (common/Places.h) fills them.
#include "common/Language.h"

namespace kx {

class Text {
public:
    // What only KX_TEXT passes: a Text cannot be made by hand, unmarked.
    struct Marked {
        explicit constexpr Marked() = default;
    };

    constexpr Text() = default; // no text: "" in every language
    constexpr Text(Marked, const char* english) : english_(english) {}

    constexpr const char* english() const { return english_; }

private:
    const char* english_ = "";
};

// The text in the language, from its catalogue.
const char* text(const Text& t, Language language);

} // namespace kx

// A text for a person, written in English and marked for the catalogue.
#define KX_TEXT(english) (::kx::Text(::kx::Text::Marked(), english))
