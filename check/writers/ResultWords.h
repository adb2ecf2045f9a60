#pragma once
// The words a person reads for a run's results, in the report's language:
// a step's outcome (with the machine's word beside it, where a station may
// look for it), the lists the verdict names, and what a measured value is
// called beside its key.
#include <optional>
#include <string>
#include <vector>

#include "check/model/CheckReport.h"
#include "common/Language.h"
#include "common/Sentence.h"

namespace kx::check {

// TRANSLATORS: between the items of a list: "DA0, DA1, channel isolation";
// "serial SN-1, operator Li".
inline constexpr Text kItemSeparator = KX_TEXT(", ");

// "合格 PASS" in Chinese, "PASS" in English: the language's word, then the
// machine's, which a station may grep for.
std::string outcomeShown(Outcome outcome, Language language);

// Words one after another in the language: the functions the verdict names
// ("DA0, DA1, channel isolation"), what the bench wiring cannot show.
Sentence listed(const std::vector<Text>& words);
// The step names, as the reports name them ("da0"), one after another.
Sentence stepNames(const std::vector<std::string>& names);

// What one step found, after the function it tests as the verdict names it:
// "counter 1: does not count" (计数器 1：…).
Sentence stepFound(const StepResult& step, const Sentence& finding);

// What a person calls the value measured under `key` ("worst level error");
// nothing for a key without a name.
std::optional<Sentence> figureName(const std::string& key);

} // namespace kx::check
