/*
 * Makes and recognises uuids. The random and the content-made kind both start as 16 bytes and
 * leave through one formatter, which stamps version and variant, so the caller's own bits there
 * are lost.
 */
#include "check/base/Uuid.h"

#include <array>
#include <cstdint>
#include <random>

#include "check/base/Sha256.h"

namespace kx::check {

namespace {

std::string format(std::array<uint8_t, 16> b, int version)
{
    // The version takes the high half of byte 6: 0xab becomes 0x4b for version 4. Byte 8 keeps its
    // low six bits under the variant bits 10, so the fourth group begins with 8, 9, a or b.
    b[6] = static_cast<uint8_t>((b[6] & 0x0f) | (version << 4));
    b[8] = static_cast<uint8_t>((b[8] & 0x3f) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[b[i] >> 4];
        out += kHex[b[i] & 0xf];
    }
    return out;
}

// Capitals give -1, which is why isUuid refuses them.
int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string newUuid()
{
    // std::random_device reads the system's entropy (getrandom, or
    // rand_s on Windows); two benches cannot share a sequence.
    std::random_device device;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t r = device();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    return format(bytes, 4);
}

std::string contentUuid(std::string_view content)
{
    const std::string hex = sha256Hex(content);
    std::array<uint8_t, 16> bytes{};
    // Takes the first 32 hex digits of the digest, two to a byte.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(hexValue(hex[2 * i]) * 16 + hexValue(hex[2 * i + 1]));
    return format(bytes, 8);
}

bool isUuid(std::string_view t)
{
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? t[i] != '-' : hexValue(t[i]) < 0) return false;
    }
    return true;
}

} // namespace kx::check
