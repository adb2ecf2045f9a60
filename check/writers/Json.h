#pragma once
// Texts and numbers as the JSON reports write them, the parts they share,
// and a report's line.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "check/model/CheckReport.h"

namespace kx::check {

using Json = nlohmann::ordered_json;

// A JSON string. A byte that is not part of UTF-8 text (a file name in
// another encoding) becomes the four characters \xHH, so that the report
// stays valid JSON and the byte can be told.
Json jsonText(const std::string& text);

// The texts as a JSON array of strings.
Json jsonTexts(const std::vector<std::string>& texts);

// A number to nine significant digits, as the reports have always given
// them; a whole number without a fraction ("20", not "20.0"); null for a
// value that is not finite.
Json jsonNumber(double value);

// A text that is a JSON number by its grammar and that the number is written
// back as, character for character, as that number ("1", "-2", "1.5"); any
// other as a string ("2026-01", "v3", "01", "4.10", "1e3",
// "18446744073709551617").
Json jsonNumberOrText(const std::string& text);

// What --json prints of a run, members in its order: the card and its base;
// each step's name, result, part of the run with its time, summary, details
// and measurements ("figures"); each part's time; what was not tested or not covered; the
// verdict, and the error of a run that could not be made.
Json jsonRunObject(const CheckReport& run);

// The object on one line of its own, members in the order they were added.
std::string jsonLine(const Json& object);

} // namespace kx::check
