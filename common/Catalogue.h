#pragma once
// The catalogue of the texts a person reads, one table per language, made at
// build time from the translators' files (po/LANGUAGE.po) by
// cmake/catalogue.py. A text is found by its English.
#include <cstddef>
#include <string_view>

namespace kx {

struct Translation {
    const char* english;
    const char* translated;
};

// One language's texts, sorted by their English's bytes.
struct Catalogue {
    const char* language; // the name --language takes: "zh_CN"
    const Translation* texts;
    std::size_t size;
};

struct Catalogues {
    const Catalogue* languages;
    std::size_t size;
};

// The program's catalogues (po/*.po), in the library kx_catalogue.
extern const Catalogues kCatalogues;

// The catalogue of the language named, or nullptr.
const Catalogue* catalogueNamed(const Catalogues& catalogues, std::string_view language);

// The English's text in the catalogue, or nullptr when it has none.
const char* translated(const Catalogue& catalogue, const char* english);

} // namespace kx
