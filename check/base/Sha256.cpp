#include "check/base/Sha256.h"

#include <gcrypt.h>

#include <array>

namespace kx::check {
namespace {

// The library wants to be initialised once before its first use; only
// message digests are used, so no secure memory is needed.
void initialiseGcrypt()
{
    static const bool done = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)done;
}

} // namespace

std::string sha256Hex(std::string_view bytes)
{
    initialiseGcrypt();
    std::array<unsigned char, 32> digest{};
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), bytes.data(), bytes.size());
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const unsigned char b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

} // namespace kx::check
