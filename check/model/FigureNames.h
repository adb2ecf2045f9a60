#pragma once
// What each measured value is called by people, in both languages, beside
// its key: "worst_level_error_codes" is the worst level error, in codes.
// The key stays in the machine reports, the results log and the store; this
// name is for the text report and the page.
#include <optional>
#include <string_view>

#include "common/Sentence.h"
#include "common/Text.h"

namespace kx::check {

struct FigureWords {
    Sentence name; // "step of bit 3"
    Text unit;     // "codes"; no text for a count
};

// The name of the value a step measured under `key`; a number in the key
// ("channel3_rms_codes") is a place of its name. Nothing for a key that no
// row names.
std::optional<FigureWords> figureWords(std::string_view key);

} // namespace kx::check
