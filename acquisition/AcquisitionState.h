#pragma once
// The program-wide acquisition parameters and buffers. They live for the whole
// run of the program, are zero (arrays empty) until the first Start, are set
// or created anew on each Start, and survive the acquisition window closing.
#include <cstdint>
#include <vector>

#include "driver/CardOps.h"

namespace kx {

struct AcquisitionState {
    std::vector<int16_t> BlockBuf; // 0..801 once started; ADResult fills 1..800
    std::vector<int16_t> RingBuf;  // 0..ChanCount*ScanCount*RingBlocks once started
    int16_t RingBlocks = 0;        // blocks the ring holds (window load)
    int32_t RingPtr = 0;           // ring write position, in samples
    int16_t DrvBufCount = 0;       // driver buffers; more waiting means lost blocks
    int32_t ScanCount = 0;         // scans per block
    int16_t StartArg3 = 0;
    int16_t ChanCount = 0;         // channels per scan
    int32_t ScanRate = 0;          // scans per second
    int32_t StartArg6 = 0;
    int16_t StartArg7 = 0;
};

// The parameters as Start sets them before it calls StartIntr with `args`.
inline void setStartParameters(AcquisitionState& state, const card::StartArgs& args)
{
    state.DrvBufCount = args.bufs;
    state.ScanCount = args.scans;
    state.StartArg3 = args.arg3;
    state.ChanCount = args.chans;
    state.ScanRate = args.scanRate;
    state.StartArg6 = args.arg6;
    state.StartArg7 = args.arg7;
}

} // namespace kx
