/*
 * Keeps a finding as a format and values, and turns it into text only when a reader's language is
 * known. in() renders each place's value first, nested sentences included, then fills the
 * translated format. One class holds three shapes: a list, verbatim words, and a format with
 * places; the list flag is tested first, then an empty English format means verbatim.
 */
#include "common/Sentence.h"

#include "common/Places.h"

namespace kx {

Sentence::Sentence(Text format) : format_(format) {}

Sentence::Sentence(Text format, std::initializer_list<Place> places) : format_(format), places_(places) {}

Sentence::Sentence(Text format, std::vector<Place> places) : format_(format), places_(std::move(places)) {}

Sentence::Sentence(Verbatim, std::string words) : verbatim_(std::move(words)) {}

Sentence Sentence::verbatim(std::string words) { return Sentence(Verbatim{}, std::move(words)); }

Sentence Sentence::list(std::vector<Sentence> items, Text separator)
{
    // A list keeps its separator in format_, so isList_ must be tested before the format is read
    // as a sentence.
    Sentence s(separator);
    s.items_ = std::move(items);
    s.isList_ = true;
    return s;
}

std::string Sentence::in(Language language) const
{
    if (isList_) {
        std::string out;
        const char* separator = text(format_, language);
        for (const Sentence& item : items_) {
            if (!out.empty()) out += separator;
            out += item.in(language);
        }
        return out;
    }
    if (!*format_.english()) return verbatim_;
    std::vector<std::string> values;
    values.reserve(places_.size());
    for (const Place& p : places_) values.push_back(p.in(language));
    // These places only view the strings in values, so values must be complete and outlive the
    // fill.
    std::vector<kx::Place> filled;
    filled.reserve(places_.size());
    for (size_t i = 0; i < places_.size(); ++i) filled.push_back({places_[i].name, values[i]});
    return fillPlaces(text(format_, language), filled);
}

std::string Sentence::format() const
{
    // A list has no single format, so its whole English text stands for it.
    if (isList_ || !*format_.english()) return english();
    return format_.english();
}

std::vector<std::pair<std::string, std::string>> Sentence::englishPlaces() const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (isList_ || !*format_.english()) return out;
    for (const Place& p : places_) out.emplace_back(p.name, p.in(Language::English));
    return out;
}

bool Sentence::empty() const
{
    if (isList_) return items_.empty();
    return !*format_.english() && verbatim_.empty();
}

std::vector<std::string> inEach(const std::vector<Sentence>& sentences, Language language)
{
    std::vector<std::string> out;
    out.reserve(sentences.size());
    for (const Sentence& s : sentences) out.push_back(s.in(language));
    return out;
}

} // namespace kx
