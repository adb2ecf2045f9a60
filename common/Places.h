#pragma once
// The named places of a catalogue's text, "{name}", filled by name, so that a
// translation may put them in its own order. "{{" and "}}" are a brace.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kx {

struct Place {
    std::string_view name;
    std::string_view value;
};

// The format with each "{name}" replaced by its place's value; a place with
// no value stays as it is written, so that nothing is silently dropped. A
// value is never read for places again.
std::string fillPlaces(std::string_view format, std::span<const Place> places);
inline std::string fillPlaces(std::string_view format, std::initializer_list<Place> places)
{
    return fillPlaces(format, std::span<const Place>(places.begin(), places.size()));
}

} // namespace kx
