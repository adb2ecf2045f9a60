#pragma once
// Port I/O library (PortKit.DLL) as the program calls it.
#include <cstdint>

namespace kx {

class IoDef {
public:
    static constexpr const char* kLibrary = "PortKit.DLL";

    virtual ~IoDef() = default;

    // One byte read from the I/O port; callers use only the low 8 bits.
    virtual int16_t inportb(int16_t port) = 0;

    // Writes the low 8 bits of value to the port, immediately and in call order.
    virtual void outportb(int16_t port, int16_t value) = 0;
};

} // namespace kx
