/*
 * Finds a language's table by a linear scan, then a text in it by binary search on the English.
 */
#include "common/Catalogue.h"

#include <algorithm>
#include <cstring>

namespace kx {

const Catalogue* catalogueNamed(const Catalogues& catalogues, std::string_view language)
{
    for (std::size_t i = 0; i < catalogues.size; ++i)
        if (language == catalogues.languages[i].language) return &catalogues.languages[i];
    return nullptr;
}

const char* translated(const Catalogue& catalogue, const char* english)
{
    const Translation* end = catalogue.texts + catalogue.size;
    const Translation* found = std::lower_bound(catalogue.texts, end, english, [](const Translation& t, const char* e) {
        return std::strcmp(t.english, e) < 0;
    });
    // lower_bound stops at the first entry not below the English, so a missing text yields its
    // neighbour or the end.
    return found != end && std::strcmp(found->english, english) == 0 ? found->translated : nullptr;
}

} // namespace kx
