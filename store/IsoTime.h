#pragma once
// The moments the reports give, "2027-01-04T09:15:02+08:00", as the store
// keeps them: the same moment in UTC, sortable as text, the offset, and the
// bench's own date (the day its operator worked).
#include <optional>
#include <string>

namespace kx::store {

struct IsoMoment {
    std::string utc;      // "2027-01-04T01:15:02Z"
    int offsetMinutes = 0; // east of UTC positive: 480
    std::string localDay; // "2027-01-04"
};

// nullopt for a text that is not such a moment (a fraction of the second
// and "Z" for UTC are taken too).
std::optional<IsoMoment> parseIsoMoment(const std::string& text);

// The moment `seconds` (rounded to whole ones) after `text`, written the
// same way with the same offset; nullopt where `text` is no moment.
std::optional<std::string> isoMomentAfter(const std::string& text, double seconds);

} // namespace kx::store
