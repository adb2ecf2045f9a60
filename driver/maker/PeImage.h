#pragma once
// The two facts of a Windows DLL's file that tell why it would not load:
// the machine it is built for and the DLLs it imports. Read from the bytes
// alone, so that a file of any width, or no image at all, is safe to read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::maker {

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;

struct PeImage {
    uint16_t machine = 0;
    std::vector<std::string> imports; // the DLL names of the import table, as written
};

// nullopt when the bytes are not a PE image or its headers point outside them.
std::optional<PeImage> readPeImage(std::string_view bytes);

} // namespace kx::maker
