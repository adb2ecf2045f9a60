#pragma once
// A sentence for a person, made once where the finding is and written in
// whichever language its reader needs: the text report and the page in the
// run's language, the machine reports and the store in English.
//
// It is a marked format (KX_TEXT, with named places "{name}") and the values
// of its places. A value is written as it is in every language (a number in
// its fixed form, hex, a name of the card's such as DA0), or is itself a
// sentence or a word, translated with the sentence around it.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/Language.h"
#include "common/Text.h"

namespace kx {

class Sentence {
public:
    struct Place;

    Sentence() = default;
    Sentence(Text format); // NOLINT: a format without places is a sentence
    Sentence(Text format, std::initializer_list<Place> places);
    Sentence(Text format, std::vector<Place> places);

    // Words that are the same in every language: the operating system's own
    // (strerror, dlerror), a name the user gave. Shown as they stand.
    static Sentence verbatim(std::string words);
    // The sentences one after another, each separated by the separator (a
    // marked text, since its punctuation is the language's: "; " or "；").
    static Sentence list(std::vector<Sentence> items, Text separator);


    std::string in(Language language) const;
    std::string english() const { return in(Language::English); }

    // The English format, and each place's value in English: what the store
    // keeps, so that runs group by the finding and not by its numbers.
    // Verbatim words are their own format, with no places.
    std::string format() const;
    std::vector<std::pair<std::string, std::string>> englishPlaces() const;

    bool empty() const;
    // Two sentences are the same when they say the same in English.
    friend bool operator==(const Sentence& a, const Sentence& b) { return a.english() == b.english(); }

private:
    // A plain string is never a sentence by itself: it is verbatim() words.
    struct Verbatim {};
    Sentence(Verbatim, std::string words);

    Text format_;
    std::string verbatim_;
    std::vector<Place> places_;
    std::vector<Sentence> items_; // a list's
    bool isList_ = false;
};

struct Sentence::Place {
    Place(std::string_view name_, std::string value) : name(name_), literal(std::move(value)) {}
    Place(std::string_view name_, const char* value) : name(name_), literal(value) {}
    Place(std::string_view name_, Text word) : name(name_), sentence(std::make_shared<const Sentence>(word)) {}
    Place(std::string_view name_, Sentence s) : name(name_), sentence(std::make_shared<const Sentence>(std::move(s))) {}

    std::string name;
    std::string literal;                     // written as it is
    std::shared_ptr<const Sentence> sentence; // or translated
    std::string in(Language language) const { return sentence ? sentence->in(language) : literal; }
};

// Each sentence in the language, in order.
std::vector<std::string> inEach(const std::vector<Sentence>& sentences, Language language);

} // namespace kx
