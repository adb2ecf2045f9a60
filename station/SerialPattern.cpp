// GCC 12 at -O2 with the sanitizers warns of std::function members inside
// <regex>'s compiler as maybe uninitialized, wrongly; the warning is kept
// off in this one file that instantiates it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "station/SerialPattern.h"

#include <regex>

namespace kx::station {

struct SerialPattern::Compiled {
    std::regex regex;
};

std::optional<SerialPattern> SerialPattern::compile(const std::string& text, std::string* error)
{
    SerialPattern pattern;
    pattern.text_ = text;
    try {
        pattern.compiled_ = std::make_shared<const Compiled>(Compiled{std::regex(text, std::regex::ECMAScript)});
    } catch (const std::regex_error& e) {
        *error = e.what();
        return std::nullopt;
    }
    return pattern;
}

bool SerialPattern::matchesWhole(const std::string& serial) const
{
    try {
        return compiled_ && std::regex_match(serial, compiled_->regex);
    } catch (const std::regex_error&) {
        // A pattern too complex for this serial matches nothing.
        return false;
    }
}

} // namespace kx::station
