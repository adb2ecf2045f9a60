#pragma once
// A simulated card at E000 on a hand-advanced clock, seen through the three
// library interfaces as the program sees it.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "common/Registers.h"
#include "driver/CardOps.h"
#include "driver/sim/SimDriver.h"

namespace kx::test {

struct SimRig {
    explicit SimRig(sim::SimConfig config = {}) : pc(std::move(config), clock) {}

    static constexpr int kBase = 0xE000;

    void out(int offset, int value) { d.io.outportb(static_cast<int16_t>(kBase + offset), static_cast<int16_t>(value)); }
    int in(int offset) { return d.io.inportb(static_cast<int16_t>(kBase + offset)) & 0xFF; }

    // As the console sets a D/A channel.
    void setDa(int channel, int code)
    {
        card::writeDa(d.io, kBase, channel == 0 ? card::DaChannel::Da0 : card::DaChannel::Da1,
                      card::bytesOf(static_cast<uint16_t>(code)));
    }

    // As the console's clock output programs a counter.
    void programSquareWave(int counter, int divisor)
    {
        card::squareWave(d.io, kBase, counter == 1 ? card::Counter::Counter1 : card::Counter::Counter2,
                         card::bytesOf(static_cast<uint16_t>(divisor)));
    }

    // Initial and StartIntr as the acquisition window calls them, with the given layout.
    int32_t start(int bufs = 10, int scans = 200, int chans = 4, int rate = 1000)
    {
        card::StartArgs args;
        args.bufs = static_cast<int16_t>(bufs);
        args.scans = scans;
        args.chans = static_cast<int16_t>(chans);
        args.scanRate = rate;
        card::initial(d.acq);
        return card::startIntr(d.acq, args);
    }

    // The next waiting block as ADResult hands it over (elements 1..chans x scans).
    std::vector<int16_t> take(int samples = 800)
    {
        std::array<int16_t, kBlockBufElements> buf{};
        EXPECT_EQ(d.acq.ADResult(buf.data()), 0);
        return {buf.begin() + 1, buf.begin() + 1 + samples};
    }

    sim::SimCard& card() { return pc.card(0); }

    ManualClock clock;
    sim::SimBackend pc;
    CardDriver d = pc.driver();
};

// Channel c of every scan of a block laid out channel-interleaved.
inline std::vector<int> channelOf(const std::vector<int16_t>& block, int chans, int c)
{
    std::vector<int> v;
    for (size_t i = static_cast<size_t>(c); i < block.size(); i += static_cast<size_t>(chans)) v.push_back(block[i]);
    return v;
}

inline double mean(const std::vector<int>& v)
{
    double sum = 0;
    for (int x : v) sum += x;
    return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

} // namespace kx::test
