// kx4160-check's limits file, read against the check's own keys.
//
// Input: the file's bytes. A file that reads gives every key a value within
// its range, a low TTL level not above the high one, a printable name and
// version, and written out again reads back as the same limits; a file that
// does not read names a line of the file, or what it lacks.
#include <cstdint>
#include <string>
#include <string_view>

#include "check/model/BoardIdentity.h"
#include "check/model/CheckLimitsFile.h"
#include "check/model/LimitsFile.h"
#include "fuzz/FuzzSupport.h"

using namespace kxfuzz;
using namespace kx::check;

namespace {

size_t linesIn(std::string_view text)
{
    size_t n = 0;
    for (const char c : text) n += c == '\n';
    return n + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LimitsSchema& schema = checkLimitsSchema();
    kx::Sentence refused;
    const auto limits = parseLimits(ExactText(text).view(), schema, &refused);
    std::string error = refused.english(); // the line it names reads the same in every language
    if (!limits) {
        if (error.rfind("line ", 0) == 0) {
            const size_t line = std::strtoul(error.c_str() + 5, nullptr, 10);
            KX_FUZZ_CHECK(line >= 1 && line <= linesIn(text), "%s: %s names no line of the file", show(text).c_str(),
                          error.c_str());
        } else {
            KX_FUZZ_CHECK(error.rfind("no name line", 0) == 0 || error.rfind("no version line", 0) == 0,
                          "%s: the error %s names no line", show(text).c_str(), error.c_str());
        }
        return 0;
    }
    KX_FUZZ_CHECK(printableTextError(limits->name, kLimitsTextMaxLength).empty(), "%s: name %s", show(text).c_str(),
                  show(limits->name).c_str());
    KX_FUZZ_CHECK(printableTextError(limits->version, kLimitsTextMaxLength).empty(), "%s: version %s",
                  show(text).c_str(), show(limits->version).c_str());
    KX_FUZZ_CHECK(limits->values.size() == schema.keys.size(), "%s: %zu values", show(text).c_str(),
                  limits->values.size());
    std::string written = "name = \"" + limits->name + "\"\nversion = \"" + limits->version + "\"\n";
    for (const SchemaKey& k : schema.keys) {
        const double v = limits->value(k.key);
        KX_FUZZ_CHECK(v >= k.lowest && v <= k.highest, "%s: %s = %g is out of range", show(text).c_str(), k.key.c_str(),
                      v);
        written += k.key + " = " + limitText(v) + "\n";
    }
    for (const LimitOrder& o : schema.orders)
        KX_FUZZ_CHECK(limits->value(o.lower) <= limits->value(o.upper), "%s: %s above %s", show(text).c_str(),
                      o.lower.c_str(), o.upper.c_str());

    const auto again = parseLimits(written, schema, &refused);
    KX_FUZZ_CHECK(again.has_value(), "%s written as %s does not read: %s", show(text).c_str(), show(written).c_str(),
                  refused.english().c_str());
    KX_FUZZ_CHECK(again->name == limits->name && again->version == limits->version && again->values == limits->values,
                  "%s written as %s reads as other limits", show(text).c_str(), show(written).c_str());
    return 0;
}
