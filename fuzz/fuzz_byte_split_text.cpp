// The counter divisor as the console takes it: the text of the box through
// the decimal field value, then the byte split.
//
// Input: the text of the box, optionally followed by a NUL and bytes that
// choose where blanks go in or come out (see FuzzSupport.h).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/FieldValue.h"
#include "fuzz/ByteSplitCheck.h"

using namespace kxfuzz;

namespace {

std::optional<kx::ByteSplit> divisorSplit(std::string_view text)
{
    const std::optional<double> n = kx::decimalFieldValue(ExactText(text).view());
    return n ? kx::byteSplit(*n) : std::nullopt;
}

bool same(const std::optional<kx::ByteSplit>& a, const std::optional<kx::ByteSplit>& b)
{
    return a.has_value() == b.has_value() && (!a || (a->lo == b->lo && a->hi == b->hi));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input in = splitInput(data, size);

    const std::optional<kx::ByteSplit> s = divisorSplit(in.text);
    const PlainDecimal p = plainDecimal(in.text);
    const std::optional<PlainSplit> expected =
        std::isinf(p.value) ? std::nullopt : plainByteSplit(p.value);
    KX_FUZZ_CHECK(s.has_value() == expected.has_value() &&
                      (!s || (s->lo == expected->lo && s->hi == expected->hi)),
                  "%s (read as %s) splits as %s, expected %s", show(in.text).c_str(), show(p.value).c_str(),
                  showSplit(s).c_str(), showSplit(expected).c_str());
    if (const std::optional<double> n = kx::decimalFieldValue(ExactText(in.text).view())) checkByteSplit(*n);

    const std::string inserted = withBlanksInserted(in.text, in.choices);
    const std::optional<kx::ByteSplit> sInserted = divisorSplit(inserted);
    KX_FUZZ_CHECK(same(sInserted, s), "%s splits as %s, but %s as %s", show(in.text).c_str(),
                  showSplit(s).c_str(), show(inserted).c_str(), showSplit(sInserted).c_str());
    const std::string removed = withBlanksRemoved(in.text, in.choices);
    const std::optional<kx::ByteSplit> sRemoved = divisorSplit(removed);
    KX_FUZZ_CHECK(same(sRemoved, s), "%s splits as %s, but %s as %s", show(in.text).c_str(),
                  showSplit(s).c_str(), show(removed).c_str(), showSplit(sRemoved).c_str());
    return 0;
}
