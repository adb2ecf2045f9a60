#pragma once
// Card locator library (SlotScan.DLL) as the program calls it.
#include <cstdint>

namespace kx {

class ModuleSlotScanDef {
public:
    static constexpr const char* kLibrary = "SlotScan.DLL";

    virtual ~ModuleSlotScanDef() = default;

    // Non-zero when a card with that number (assigned beforehand with the
    // maker's setup tool) is present; *base then holds its I/O base address.
    // *base is in and out: a locator may leave it unchanged when it finds
    // nothing. spare is the locator's own and is never read by the program.
    virtual int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) = 0;
};

} // namespace kx
