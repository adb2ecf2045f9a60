/*
 * Turns results into sentences for a person. Only outcomeShown needs the language; the others
 * return a Sentence that is rendered later, and both list builders join with kItemSeparator.
 */
#include "check/writers/ResultWords.h"

#include "check/model/FigureNames.h"

namespace kx::check {

std::string outcomeShown(Outcome outcome, Language language)
{
    const std::string word = outcomeWord(outcome);
    if (language == Language::English) return word;
    return std::string(text(outcomeText(outcome), language)) + " " + word;
}

Sentence listed(const std::vector<Text>& words)
{
    std::vector<Sentence> items(words.begin(), words.end());
    return Sentence::list(std::move(items), kItemSeparator);
}

Sentence stepFound(const StepResult& step, const Sentence& finding)
{
    return Sentence(KX_TEXT("{function}: {finding}"), {{"function", stepName(step.step).function}, {"finding", finding}});
}

Sentence stepNames(const std::vector<std::string>& names)
{
    std::vector<Sentence> items;
    // Step names are the machine's, so they are passed on verbatim and read the same in each
    // language.
    for (const std::string& n : names) items.push_back(Sentence::verbatim(n));
    return Sentence::list(std::move(items), kItemSeparator);
}

std::optional<Sentence> figureName(const std::string& key)
{
    if (std::optional<FigureWords> words = figureWords(key)) return std::move(words->name);
    return std::nullopt;
}

} // namespace kx::check
