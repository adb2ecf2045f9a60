// The hexadecimal field reader (base address, digital output, D/A values) and
// the hex display it reads back.
//
// Input: the text of the box, optionally followed by a NUL and bytes that
// choose where blanks go in or come out (see FuzzSupport.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/FieldValue.h"
#include "common/HexDisplay.h"
#include "fuzz/FuzzSupport.h"

using namespace kxfuzz;

namespace {

// What the box holds, worked out the plain way: blanks out, the run of hex
// digits at the start, leading zeros off; more than four digits is above FFFF.
std::optional<int16_t> plainHex(std::string_view text)
{
    std::string digits;
    for (char c : stripped(text)) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex) break;
        digits.push_back(c);
    }
    const size_t firstNonZero = digits.find_first_not_of('0');
    digits = firstNonZero == std::string::npos ? "" : digits.substr(firstNonZero);
    if (digits.size() > 4) return std::nullopt;
    const long v = digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 16);
    return static_cast<int16_t>(v >= 0x8000 ? v - 0x10000 : v);
}

std::string showHex(std::optional<int16_t> v)
{
    return v ? std::to_string(*v) : std::string("none");
}

std::optional<int16_t> read(std::string_view text) { return kx::hexFieldValue(ExactText(text).view()); }

// A hex display is uppercase digits without leading zeros, one to four of
// them, and reads back as the value shown, with or without blanks in it.
void checkDisplay(int16_t value, const std::vector<uint8_t>& choices)
{
    const std::string shown = kx::hexDisplay(value);
    KX_FUZZ_CHECK(!shown.empty() && shown.size() <= 4, "%d shows as %s", value, show(shown).c_str());
    KX_FUZZ_CHECK(shown == "0" || shown[0] != '0', "%d shows as %s", value, show(shown).c_str());
    for (char c : shown)
        KX_FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'), "%d shows as %s", value,
                      show(shown).c_str());
    const std::optional<int16_t> back = read(shown);
    KX_FUZZ_CHECK(back == value, "%d shows as %s, which reads back as %s", value, show(shown).c_str(),
                  showHex(back).c_str());
    const std::string spaced = withBlanksInserted(shown, choices);
    const std::optional<int16_t> spacedBack = read(spaced);
    KX_FUZZ_CHECK(spacedBack == value, "%d shows as %s; with blanks, %s reads back as %s", value,
                  show(shown).c_str(), show(spaced).c_str(), showHex(spacedBack).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input in = splitInput(data, size);
    const std::string_view all(reinterpret_cast<const char*>(data), size);

    // The whole input, NUL and choices included, is also just some text.
    const std::optional<int16_t> whole = read(all);
    KX_FUZZ_CHECK(whole == plainHex(all), "%s reads as %s, expected %s", show(all).c_str(),
                  showHex(whole).c_str(), showHex(plainHex(all)).c_str());

    const std::optional<int16_t> v = read(in.text);
    const std::optional<int16_t> expected = plainHex(in.text);
    KX_FUZZ_CHECK(v == expected, "%s reads as %s, expected %s", show(in.text).c_str(), showHex(v).c_str(),
                  showHex(expected).c_str());

    const std::string inserted = withBlanksInserted(in.text, in.choices);
    const std::optional<int16_t> vInserted = read(inserted);
    KX_FUZZ_CHECK(vInserted == v, "%s reads as %s, but %s as %s", show(in.text).c_str(), showHex(v).c_str(),
                  show(inserted).c_str(), showHex(vInserted).c_str());
    const std::string removed = withBlanksRemoved(in.text, in.choices);
    const std::optional<int16_t> vRemoved = read(removed);
    KX_FUZZ_CHECK(vRemoved == v, "%s reads as %s, but %s as %s", show(in.text).c_str(), showHex(v).c_str(),
                  show(removed).c_str(), showHex(vRemoved).c_str());

    if (v) checkDisplay(*v, in.choices);
    // Any 16-bit value, not only those a text reads as: the first two bytes.
    if (size >= 2) checkDisplay(static_cast<int16_t>(data[0] | (data[1] << 8)), in.choices);
    return 0;
}
