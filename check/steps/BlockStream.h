#pragma once
// The blocks of one run of the driver's interrupt acquisition, read as the
// driver's contract allows them to come: any call may fail, repeat, lie or
// be late. What StartIntr and ADResult return is the driver's own to mean
// (0, 1, a count, anything), so they are judged by what can be seen: the
// blocks that come, the samples ADResult wrote into its array, QueryBuf's
// count and the clock; their results are named in the faults they may
// explain. A block that is not fresh, whole data never reaches a
// measurement, and what was wrong is kept, with when, for the acquisition
// step to name.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "check/model/CheckReport.h"
#include "check/steps/Measure.h"
#include "check/steps/Pacer.h"
#include "common/Sentence.h"
#include "driver/CardOps.h"
#include "driver/DllDef.h"

namespace kx::check {

// What ADResult's array holds before each call: no 12-bit code, so that a
// sample the driver did not write shows as such.
inline constexpr int16_t kNotWritten = -21846; // AAAA

// Fewer scan-to-scan steps of noise size than this in a block, and two
// identical blocks in a row may be a steady card, not a repeated block.
inline constexpr int kMinNoiseSteps = 32;

// Scan-to-scan changes of 1..16 codes over the channels of a block: the
// noise's footprint; a square wave's edges are far larger.
int noiseSteps(const Block& b, int chans, int scans);

// Samples of the block (elements 1..chans x scans) that still hold kNotWritten.
int unwrittenSamples(const Block& b, int chans, int scans);

// Samples outside 0..4095 that the driver did write.
int outOfRangeSamples(const Block& b, int chans, int scans);

// Faulty blocks kept one by one: a driver that counts a lap of thousands at
// every poll is told by the count.
inline constexpr size_t kMaxBlockFaults = 1000;

// What one run of the stream delivered, judged.
struct StreamRecord {
    std::vector<Sentence> faults;    // one line each, in the order found
    int64_t taken = 0;               // ADResult calls
    int64_t received = 0;            // distinct blocks by the QueryBuf counts
    int64_t lost = 0;                // overwritten in a lap
    int64_t data = 0;                // blocks that reached the measurements
    double startSeconds = 0;         // the PC's time at StartIntr
    int32_t startResult = 0;         // what StartIntr returned, unjudged
    // "which returned 1 (Initial returned 0)": the results of the calls that
    // began the run, for a fault they may explain.
    Sentence startResults;
    // The blocks the faults hit, one by one (a lap, each block it
    // overwrote), up to kMaxBlockFaults; the rest only counted.
    std::vector<BlockFault> blockFaults;
    int64_t blockFaultsNotKept = 0;

    bool broken() const { return !faults.empty(); }
};

class BlockStream {
public:
    // `during` names the part of the run in the fault lines ("the D/A walk");
    // `initialResult`, what Initial returned before it.
    BlockStream(DllDef& acq, Pacer& pacer, Sentence during, int32_t initialResult = 0)
        : acq_(acq), pacer_(pacer), during_(std::move(during)), initialResult_(initialResult)
    {
    }

    // StartIntr with `args`. Its result is kept, not judged: whether the run
    // started shows in the blocks that come.
    void start(const card::StartArgs& args);
    void stop();

    // One QueryBuf and as many ADResult calls as it counts. The fresh,
    // whole blocks among them, oldest first; *gap set when blocks were lost
    // or refused since the last drain, so that a run of data ends there.
    std::vector<Block> drain(bool* gap = nullptr);

    // The next fresh, whole block, waiting up to `timeout` seconds for it
    // (polling every `poll`); nullopt, and the stall named with `where`
    // ("at D/A level 3 of 30"), when none came. *number, where given, is
    // set to its number in the run by the QueryBuf counts (from 1).
    std::optional<Block> next(double timeout, double poll, const Sentence& where, int64_t* number = nullptr);
    // Drops what is waiting now: blocks converted before a register write.
    void discardWaiting();

    const StreamRecord& record() const { return record_; }
    // QueryBuf's count at the last drain, as the driver gave it.
    int16_t lastWaiting() const { return lastWaiting_; }
    double secondsSinceStart() const { return pacer_.now() - t0_; }
    // The blocks counted against the PC's time, at each drain that counted more.
    const ArrivalLog& arrivals() const { return arrivals_; }

private:
    void fault(Sentence text);
    // `count` blocks from `first` hit by one fault at `seconds` since StartIntr.
    void blockFaults(BlockFaultKind kind, int64_t first, int64_t count, double seconds);
    // ADResult into a fresh array: the block if it is fresh and whole.
    std::optional<Block> take(bool repeatOfLap);
    struct Numbered {
        int64_t number = 0;
        Block block{};
    };
    // drain(), each block with its number in the run.
    std::vector<Numbered> drainNumbered(bool* gap);

    DllDef& acq_;
    Pacer& pacer_;
    Sentence during_;
    int32_t initialResult_ = 0;
    card::StartArgs args_{};
    double t0_ = 0;
    bool running_ = false;
    std::optional<Block> previous_; // the last block ADResult handed over whole
    std::deque<Numbered> queue_;    // drained and not yet asked for by next()
    StreamRecord record_;
    int moreFaults_ = 0;
    int16_t lastWaiting_ = 0;
    ArrivalLog arrivals_;
};

} // namespace kx::check
