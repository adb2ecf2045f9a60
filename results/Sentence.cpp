/*
 * Fills the named places of a format in one pass from left to right; inserted values are not
 * scanned again, so braces inside an argument stay as they are.
 */
#include "results/Sentence.h"

namespace kx::results {

std::string sentence(const std::string& format, const SentenceArguments& arguments)
{
    std::string out;
    size_t at = 0;
    while (at < format.size()) {
        const size_t open = format.find('{', at);
        const size_t close = open == std::string::npos ? std::string::npos : format.find('}', open + 1);
        // A "{" that is never closed ends the search; the rest is copied below.
        if (close == std::string::npos) break;
        out.append(format, at, open - at);
        const std::string name = format.substr(open + 1, close - open - 1);
        const std::string* value = nullptr;
        // With a name given twice, the last one wins.
        for (const auto& [n, v] : arguments)
            if (n == name) value = &v;
        out += value ? *value : format.substr(open, close - open + 1);
        at = close + 1;
    }
    return out + format.substr(std::min(at, format.size()));
}

} // namespace kx::results
