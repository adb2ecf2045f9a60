#include "check/model/CheckLimitsFile.h"

#include <stdexcept>
#include <string_view>

#include "check/model/CheckSettings.h"

namespace kx::check {
namespace {

struct UnitRange {
    const char* suffix;
    double lowest;
    double highest;
};

// A key's unit is the end of its name; the unit bounds what the limit can be.
constexpr UnitRange kUnitRanges[] = {
    {"_codes", 0, 4095},                         // the A/D's codes
    {"_pct", 0, 100},     {"_volts", -5, 4.99},  // the A/D's input range, below its full scale
    {"_sigmas", 0, 1000}, {"_scans", 0, kScans}, // a block's scans
};

LimitsSchema makeSchema()
{
    LimitsSchema schema;
    for (const LimitKey& k : limitKeys()) {
        const UnitRange* range = nullptr;
        for (const UnitRange& r : kUnitRanges)
            if (std::string_view(k.key).ends_with(r.suffix)) range = &r;
        // A key of an unknown unit is a programming error, caught by the tests.
        if (!range) throw std::logic_error(std::string("limit key without a known unit: ") + k.key);
        schema.keys.push_back({k.key, k.defaultValue, range->lowest, range->highest, k.meaning});
    }
    schema.orders.push_back({"counter_low_min_volts", "counter_low_max_volts"});
    schema.orders.push_back({"counter_low_max_volts", "counter_high_min_volts"});
    return schema;
}

} // namespace

const LimitsSchema& checkLimitsSchema()
{
    static const LimitsSchema schema = makeSchema();
    return schema;
}

LimitSet builtInLimits() { return defaultLimits(checkLimitsSchema(), kDefaultLimitsName, kDefaultLimitsVersion); }

CheckLimits toCheckLimits(const LimitSet& limits)
{
    CheckLimits c;
    for (const LimitKey& k : limitKeys())
        if (const auto it = limits.values.find(k.key); it != limits.values.end()) c.*(k.field) = it->second;
    return c;
}

} // namespace kx::check
