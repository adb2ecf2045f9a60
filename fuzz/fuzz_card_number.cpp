// The card number of the lookup.
//
// Input: the text of the box, optionally followed by a NUL and bytes that
// choose where blanks go in or come out (see FuzzSupport.h).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/FieldValue.h"
#include "fuzz/FuzzSupport.h"

using namespace kxfuzz;

namespace {

// The card number the plain way: the whole text (blanks apart) is a number,
// finite, rounded half to even, within -32768..32767.
std::optional<int16_t> plainCardNumber(std::string_view text)
{
    const PlainDecimal p = plainDecimal(text);
    if (!p.hasNumber || !p.complete || !std::isfinite(p.value)) return std::nullopt;
    const double n = plainRoundHalfEven(p.value);
    if (!(n >= -32768.0 && n <= 32767.0)) return std::nullopt;
    return static_cast<int16_t>(n);
}

std::string showCard(std::optional<int16_t> v) { return v ? std::to_string(*v) : std::string("none"); }

std::optional<int16_t> read(std::string_view text) { return kx::cardNumberValue(ExactText(text).view()); }

void checkAgainstPlain(std::string_view text)
{
    const std::optional<int16_t> v = read(text);
    const std::optional<int16_t> expected = plainCardNumber(text);
    KX_FUZZ_CHECK(v == expected, "%s is card %s, expected %s", show(text).c_str(), showCard(v).c_str(),
                  showCard(expected).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input in = splitInput(data, size);
    checkAgainstPlain(std::string_view(reinterpret_cast<const char*>(data), size));
    checkAgainstPlain(in.text);

    const std::optional<int16_t> v = read(in.text);
    const std::string inserted = withBlanksInserted(in.text, in.choices);
    const std::optional<int16_t> vInserted = read(inserted);
    KX_FUZZ_CHECK(vInserted == v, "%s is card %s, but %s is %s", show(in.text).c_str(), showCard(v).c_str(),
                  show(inserted).c_str(), showCard(vInserted).c_str());
    const std::string removed = withBlanksRemoved(in.text, in.choices);
    const std::optional<int16_t> vRemoved = read(removed);
    KX_FUZZ_CHECK(vRemoved == v, "%s is card %s, but %s is %s", show(in.text).c_str(), showCard(v).c_str(),
                  show(removed).c_str(), showCard(vRemoved).c_str());

    // A card number, written out as the integer it is, reads back as itself.
    if (v) {
        const std::string written = std::to_string(*v);
        KX_FUZZ_CHECK(read(written) == v, "card %d written as %s reads back as %s", *v,
                      show(written).c_str(), showCard(read(written)).c_str());
    }
    return 0;
}
