// The byte split of any double: NaNs, infinities, subnormals, negative zero.
//
// Input: eight bytes, the double in the machine's byte order; a shorter input
// is padded with zero bytes, the rest of a longer one is not used.
#include <cstdint>
#include <cstring>

#include "fuzz/ByteSplitCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char bytes[sizeof(double)] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double v = 0;
    std::memcpy(&v, bytes, sizeof v);
    kxfuzz::checkByteSplit(v);
    return 0;
}
