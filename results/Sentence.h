#pragma once
// A step's summary for a person, made when it is shown from the format the
// store keeps and its arguments: "{name}" places filled by name.
#include <string>
#include <utility>
#include <vector>

namespace kx::results {

using SentenceArguments = std::vector<std::pair<std::string, std::string>>;

// The format with each "{name}" replaced by its argument; a place with no
// argument stays as it is written, so that nothing is silently dropped.
std::string sentence(const std::string& format, const SentenceArguments& arguments);

} // namespace kx::results
