#include "common/Places.h"

namespace kx {

std::string fillPlaces(std::string_view format, std::span<const Place> places)
{
    std::string out;
    size_t at = 0;
    while (at < format.size()) {
        const char c = format[at];
        if ((c == '{' || c == '}') && at + 1 < format.size() && format[at + 1] == c) {
            out += c;
            at += 2;
            continue;
        }
        const size_t close = c == '{' ? format.find('}', at + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            out += c;
            ++at;
            continue;
        }
        const std::string_view name = format.substr(at + 1, close - at - 1);
        const Place* place = nullptr;
        for (const Place& p : places)
            if (p.name == name) place = &p;
        out += place ? place->value : format.substr(at, close - at + 1);
        at = close + 1;
    }
    return out;
}

} // namespace kx
