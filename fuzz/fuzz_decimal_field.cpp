// The decimal field reader (the counter divisor) and the field value built
// on it.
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

// The exactly sized copy is a temporary that lives until the end of this expression, long enough
// for the whole read.
kx::DecimalReading read(std::string_view text) { return kx::readDecimal(ExactText(text).view()); }

// With ==, 0 and -0 count as the same value, and an infinity equals itself.
bool same(const kx::DecimalReading& a, const kx::DecimalReading& b)
{
    return a.value == b.value && a.hasNumber == b.hasNumber && a.complete == b.complete;
}

std::string showReading(double value, bool hasNumber, bool complete)
{
    return show(value) + (hasNumber ? " number" : " no number") + (complete ? " complete" : " incomplete");
}

std::string showReading(const kx::DecimalReading& r) { return showReading(r.value, r.hasNumber, r.complete); }

// Text that merely starts with a number still has a value: 12abc must read as 12, not complete,
// and give the field value 12. Without a number both the reading and the field value are 0.
void checkAgainstPlain(std::string_view text)
{
    const kx::DecimalReading r = read(text);
    const PlainDecimal p = plainDecimal(text);
    KX_FUZZ_CHECK(r.value == p.value && r.hasNumber == p.hasNumber && r.complete == p.complete,
                  "%s reads as %s, expected %s", show(text).c_str(), showReading(r).c_str(),
                  showReading(p.value, p.hasNumber, p.complete).c_str());

    const std::optional<double> field = kx::decimalFieldValue(ExactText(text).view());
    // A number too large for a double, such as 1e999, reads as infinity, and the field must then
    // have no value.
    const std::optional<double> expected =
        std::isinf(p.value) ? std::nullopt : std::optional<double>(p.value);
    KX_FUZZ_CHECK(field == expected, "%s gives the field value %s, expected %s", show(text).c_str(),
                  field ? show(*field).c_str() : "none", expected ? show(*expected).c_str() : "none");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input in = splitInput(data, size);
    // Here a NUL and the choice bytes belong to the text; the NUL is no blank, so it ends the
    // number.
    checkAgainstPlain(std::string_view(reinterpret_cast<const char*>(data), size));
    checkAgainstPlain(in.text);

    const kx::DecimalReading r = read(in.text);
    // For the text 12 and the choices 1, 0, 0 a space goes in at place 1, and the result must
    // still read as 12.
    const std::string inserted = withBlanksInserted(in.text, in.choices);
    const kx::DecimalReading rInserted = read(inserted);
    KX_FUZZ_CHECK(same(rInserted, r), "%s reads as %s, but %s as %s", show(in.text).c_str(),
                  showReading(r).c_str(), show(inserted).c_str(), showReading(rInserted).c_str());
    // Taking out just some of the blanks must not matter either: 1 2 3 and 12 3 both read as 123.
    const std::string removed = withBlanksRemoved(in.text, in.choices);
    const kx::DecimalReading rRemoved = read(removed);
    KX_FUZZ_CHECK(same(rRemoved, r), "%s reads as %s, but %s as %s", show(in.text).c_str(),
                  showReading(r).c_str(), show(removed).c_str(), showReading(rRemoved).c_str());
    return 0;
}
