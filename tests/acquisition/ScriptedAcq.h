#pragma once
// A stand-in for the acquisition driver: QueryBuf returns the counts a test
// scripts, ADResult hands over the blocks it prepares, and every call is
// logged. Blocks not prepared are made from their serial number.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "driver/DllDef.h"

namespace kx::test {

inline constexpr int kBlockSamples = 800; // 4 channels x 200 scans

// The sample at element j (1..800) of the k-th block handed over (from 1),
// when the test did not prepare that block.
inline int16_t serialSample(int k, int j) { return static_cast<int16_t>(k * 1000 + j); }

// A block whose sample of channel c in scan s is f(c, s).
inline std::vector<int16_t> blockOf(const std::function<int(int, int)>& f)
{
    std::vector<int16_t> b(kBlockSamples);
    for (int s = 0; s < 200; ++s)
        for (int c = 0; c < 4; ++c) b[static_cast<size_t>(4 * s + c)] = static_cast<int16_t>(f(c, s));
    return b;
}

class ScriptedAcq final : public DllDef {
public:
    // Written into elements 0 and 801, which the program must not read.
    static constexpr int16_t kPoison = -32768;

    int32_t Initial(int32_t a1, int32_t a2, int32_t a3, int32_t a4) override
    {
        log("Initial " + join({a1, a2, a3, a4}));
        return 0;
    }

    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5, int32_t arg6,
                      int16_t arg7) override
    {
        log("StartIntr " + join({bufs, scans, arg3, chans, arg5, arg6, arg7}));
        return 0;
    }

    int16_t QueryBuf() override
    {
        log("QueryBuf");
        if (counts.empty()) return 0;
        const int16_t n = counts.front();
        counts.pop_front();
        return n;
    }

    int32_t ADResult(int16_t* buf) override
    {
        log("ADResult");
        targets.push_back(buf);
        ++handedOver;
        buf[0] = kPoison;
        buf[kBlockSamples + 1] = kPoison;
        if (!blocks.empty()) {
            const std::vector<int16_t>& b = blocks.front();
            for (int j = 1; j <= kBlockSamples; ++j) buf[j] = b[static_cast<size_t>(j - 1)];
            blocks.pop_front();
        } else {
            for (int j = 1; j <= kBlockSamples; ++j) buf[j] = serialSample(handedOver, j);
        }
        return 0;
    }

    int32_t StopIntr() override
    {
        log("StopIntr");
        return 0;
    }

    // Calls since the last clear.
    std::vector<std::string> calls;
    std::deque<int16_t> counts;                // QueryBuf's answers in turn; 0 once used up
    std::deque<std::vector<int16_t>> blocks;   // 800 samples each, handed over first
    std::vector<const int16_t*> targets;       // where each ADResult wrote
    int handedOver = 0;                        // blocks handed over in all

private:
    void log(std::string line) { calls.push_back(std::move(line)); }
    static std::string join(std::initializer_list<int32_t> values)
    {
        std::string s;
        for (int32_t v : values) {
            if (!s.empty()) s += ' ';
            s += std::to_string(v);
        }
        return s;
    }
};

} // namespace kx::test
