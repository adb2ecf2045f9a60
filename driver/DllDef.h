#pragma once
// Acquisition driver library (acqdrv.dll) as the program calls it.
#include <cstdint>

namespace kx {

// ADResult writes one block into elements 1..800 of an array of this size.
inline constexpr int kBlockBufElements = 802;

class DllDef {
public:
    static constexpr const char* kLibrary = "acqdrv.dll";

    virtual ~DllDef() = default;

    // Prepares the driver; called on each opening of the acquisition window.
    virtual int32_t Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4) = 0;

    // Starts interrupt-driven acquisition into `bufs` driver buffers of
    // chans x scans samples each. arg5 is the scan rate in scans per second.
    virtual int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans,
                              int32_t arg5, int32_t arg6, int16_t arg7) = 0;

    // Number of filled blocks waiting; more than `bufs` means blocks were lost.
    virtual int16_t QueryBuf() = 0;

    // Takes the next waiting block: elements 1..chans*scans of buf hold it,
    // scan by scan, channels interleaved. buf points at element 0 of an array
    // of kBlockBufElements.
    virtual int32_t ADResult(int16_t* buf) = 0;

    // Stops acquisition; safe without a prior start and twice in a row.
    virtual int32_t StopIntr() = 0;
};

} // namespace kx
