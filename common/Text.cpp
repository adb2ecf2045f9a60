#include "common/Text.h"

#include "common/Catalogue.h"

namespace kx {

const char* text(const Text& t, Language language)
{
    if (language == Language::English || !*t.english()) return t.english();
    const Catalogue* catalogue = catalogueNamed(kCatalogues, nameOf(language));
    const char* found = catalogue ? translated(*catalogue, t.english()) : nullptr;
    // The build refuses a marked text that a language lacks, so this is never
    // reached by a marked text; the English is better than nothing.
    return found ? found : t.english();
}

} // namespace kx
