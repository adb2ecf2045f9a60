/*
 * Declares the test catalogues and the three marked texts that the catalogue tests look up.
 */
#pragma once
#include "common/Catalogue.h"
#include "common/Text.h"

namespace kx::test_catalogue {

extern const Catalogues kCatalogues; // tests/catalogue/po/*.po
extern const Text kGreeting;
extern const Text kOrdered;
extern const Text kBraces;

} // namespace kx::test_catalogue
