// The texts of the test language's catalogue: a language the program does
// not have, added the way a new one is, by one .po file.
#include "tests/catalogue/texts.h"

namespace kx::test_catalogue {

const Text kGreeting = KX_TEXT("The card is ready.");
const Text kOrdered = KX_TEXT("Channel {channel} while DA{da} swings");
const Text kBraces = KX_TEXT("a {{literal}} brace and {value}");

} // namespace kx::test_catalogue
