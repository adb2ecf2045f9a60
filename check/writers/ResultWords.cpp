#include "check/writers/ResultWords.h"

#include <string_view>

namespace kx::check {
namespace {

Text outcomeSaid(Outcome o)
{
    switch (o) {
    case Outcome::Pass: return KX_TEXT("PASS");
    case Outcome::Skip: return KX_TEXT("SKIP");
    case Outcome::NotJudged: return KX_TEXT("NOT JUDGED");
    case Outcome::Fail: break;
    }
    return KX_TEXT("FAIL");
}

// The functions' names for people, by the step table's English.
struct FunctionWord {
    std::string_view english;
    Text said;
};

constexpr FunctionWord kFunctions[] = {
    {"card lookup", KX_TEXT("card lookup")},
    {"digital I/O", KX_TEXT("digital I/O")},
    {"DA0", KX_TEXT("DA0")},
    {"DA1", KX_TEXT("DA1")},
    {"channel isolation", KX_TEXT("channel isolation")},
    {"counter 1", KX_TEXT("counter 1")},
    {"counter 2", KX_TEXT("counter 2")},
    {"noise", KX_TEXT("noise")},
    {"acquisition", KX_TEXT("acquisition")},
};

Sentence functionSaid(std::string_view english)
{
    for (const FunctionWord& f : kFunctions)
        if (f.english == english) return Sentence(f.said);
    return Sentence::verbatim(std::string(english));
}

} // namespace

std::string outcomeShown(Outcome outcome, Language language)
{
    const std::string word = outcomeWord(outcome);
    if (language == Language::English) return word;
    return std::string(text(outcomeSaid(outcome), language)) + " " + word;
}

Sentence functionsWhere(const CheckReport& run, Outcome outcome)
{
    std::vector<Sentence> names;
    for (const StepResult& s : run.steps)
        if (s.outcome == outcome) names.push_back(functionSaid(stepName(s.step).function));
    return Sentence::list(std::move(names), kItemSeparator);
}

Sentence notCoveredShown()
{
    // Channels 3 and 4 see only the counters' TTL levels; one run sees one window of the stream.
    return Sentence::list({Sentence(KX_TEXT("the accuracy of channels 3 and 4")),
                           Sentence(KX_TEXT("faults rarer than the acquisition window"))},
                          kItemSeparator);
}

Sentence stepNames(const std::vector<std::string>& names)
{
    std::vector<Sentence> items;
    for (const std::string& n : names) items.push_back(Sentence::verbatim(n));
    return Sentence::list(std::move(items), kItemSeparator);
}

std::optional<Sentence> figureName(const std::string&) { return std::nullopt; }

Sentence figureNamed(const std::string& key)
{
    const std::optional<Sentence> name = figureName(key);
    if (!name) return Sentence::verbatim(key);
    return Sentence(KX_TEXT("{name} ({key})"), {{"name", *name}, {"key", key}});
}

} // namespace kx::check
