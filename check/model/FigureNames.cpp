#include "check/model/FigureNames.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace kx::check {
namespace {

constexpr Text kCodes = KX_TEXT("codes");
constexpr Text kScans = KX_TEXT("scans");
// TRANSLATORS: the unit of a share, after a number.
constexpr Text kPercent = KX_TEXT("%");
// TRANSLATORS: the unit of a frequency, after a number.
constexpr Text kHertz = KX_TEXT("Hz");
// TRANSLATORS: the unit of a voltage, after a number.
constexpr Text kVolts = KX_TEXT("V");
// TRANSLATORS: the unit of a time, seconds, after a number.
constexpr Text kSeconds = KX_TEXT("s");
constexpr Text kBlocksPerSecond = KX_TEXT("blocks/s");
constexpr Text kCount{};

struct FigureRow {
    const char* key; // a place "{name}" stands for the number in the key
    Text name;
    Text unit;
};

// Every key a step measures, the step's own order within each step.
constexpr std::array kFigureRows{
    // lookup
    FigureRow{"base", KX_TEXT("base address"), kCount},
    // digital
    FigureRow{"patterns", KX_TEXT("patterns written"), kCount},
    FigureRow{"mismatches", KX_TEXT("patterns read back wrong"), kCount},
    // da0, da1
    FigureRow{"spread_codes", KX_TEXT("spread of the channel over the walk"), kCodes},
    FigureRow{"ad_bits_never_changed", KX_TEXT("A/D bits that never changed"), kCount},
    FigureRow{"rms_error_codes", KX_TEXT("rms error of the levels"), kCodes},
    FigureRow{"worst_level_error_codes", KX_TEXT("worst level error"), kCodes},
    FigureRow{"offset_codes", KX_TEXT("offset at mid-scale"), kCodes},
    FigureRow{"gain_error_codes", KX_TEXT("gain error at full scale"), kCodes},
    FigureRow{"error_at_000_codes", KX_TEXT("error at 000"), kCodes},
    FigureRow{"error_at_FFF_codes", KX_TEXT("error at FFF"), kCodes},
    FigureRow{"bit{bit}_step_codes", KX_TEXT("step of bit {bit}"), kCodes},
    // isolation
    FigureRow{"channel{channel}_from_da{da}_codes",
              KX_TEXT("movement of channel {channel} while DA{da} swings alone"), kCodes},
    FigureRow{"channel{channel}_spread_codes", KX_TEXT("spread of channel {channel} while the D/As walk"), kCodes},
    // counter1, counter2
    FigureRow{"divisor", KX_TEXT("counter divisor"), kCount},
    FigureRow{"expected_hz", KX_TEXT("expected frequency"), kHertz},
    FigureRow{"hz_by_pc_clock", KX_TEXT("frequency by the PC's clock"), kHertz},
    FigureRow{"hz_by_scan_clock", KX_TEXT("frequency by the scan clock"), kHertz},
    FigureRow{"error_pct", KX_TEXT("frequency error"), kPercent},
    FigureRow{"uncertainty_pct", KX_TEXT("measurement uncertainty"), kPercent},
    FigureRow{"resolution_pct", KX_TEXT("measurement resolution"), kPercent},
    FigureRow{"high_scans", KX_TEXT("time high"), kScans},
    FigureRow{"low_scans", KX_TEXT("time low"), kScans},
    FigureRow{"low_volts", KX_TEXT("low level"), kVolts},
    FigureRow{"high_volts", KX_TEXT("high level"), kVolts},
    // noise
    FigureRow{"channel{channel}_rms_codes", KX_TEXT("noise of channel {channel}, rms"), kCodes},
    FigureRow{"channel{channel}_pp_codes", KX_TEXT("noise of channel {channel}, peak to peak"), kCodes},
    // acquisition
    FigureRow{"blocks_per_second", KX_TEXT("block rate"), kBlocksPerSecond},
    FigureRow{"rate_ratio", KX_TEXT("block rate against the scan clock's"), kCount},
    FigureRow{"expected_blocks", KX_TEXT("blocks expected"), kCount},
    FigureRow{"blocks", KX_TEXT("blocks received"), kCount},
    FigureRow{"lost", KX_TEXT("blocks lost"), kCount},
    FigureRow{"largest_waiting_blocks", KX_TEXT("most blocks waiting at once"), kCount},
    FigureRow{"longest_interval_seconds", KX_TEXT("longest wait between blocks"), kSeconds},
    FigureRow{"stream_faults", KX_TEXT("faults of the block stream"), kCount},
};

// The places of `pattern` filled from `key`, each "{name}" from the digits
// standing there; nothing where the key is not of the pattern.
std::optional<std::vector<Sentence::Place>> placesOf(std::string_view pattern, std::string_view key)
{
    std::vector<Sentence::Place> places;
    size_t k = 0;
    for (size_t p = 0; p < pattern.size();) {
        if (pattern[p] == '{') {
            const size_t close = pattern.find('}', p);
            size_t end = k;
            while (end < key.size() && std::isdigit(static_cast<unsigned char>(key[end]))) ++end;
            if (end == k) return std::nullopt;
            places.emplace_back(pattern.substr(p + 1, close - p - 1), std::string(key.substr(k, end - k)));
            k = end;
            p = close + 1;
        } else {
            if (k >= key.size() || key[k] != pattern[p]) return std::nullopt;
            ++k;
            ++p;
        }
    }
    if (k != key.size()) return std::nullopt;
    return places;
}

} // namespace

std::optional<FigureWords> figureWords(std::string_view key)
{
    for (const FigureRow& row : kFigureRows)
        if (std::optional<std::vector<Sentence::Place>> places = placesOf(row.key, key))
            return FigureWords{Sentence(row.name, std::move(*places)), row.unit};
    return std::nullopt;
}

} // namespace kx::check
