// What the simulated A/D reads on each channel as the bench wires it: the
// D/A outputs, the sine, the counter 2 square wave; the noise; register
// changes during an acquisition; and the card's fault options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SimRig.h"
#include "tests/reference/HalfEven.h"

using namespace kx;
using namespace kx::sim;
using kx::test::channelOf;
using kx::test::mean;
using kx::test::referenceHalfEven;
using kx::test::SimRig;

namespace {

// The A/D's code for an input, noise-free: round(V / 10 x 4095) + 2048 in 0..4095.
int referenceCode(double volts) { return static_cast<int>(std::clamp(std::round(volts / 10.0 * 4095.0) + 2048.0, 0.0, 4095.0)); }

// A D/A code's output: (code - 800h) x 10 V / 4096.
double referenceDaVolts(int code) { return (code - 2048) * 10.0 / 4096.0; }

// A block's channel mean as the acquisition window rounds it: half to even.
int roundedMean(const std::vector<int>& v) { return static_cast<int>(referenceHalfEven(mean(v))); }

double standardDeviation(const std::vector<int>& v)
{
    const double m = mean(v);
    double sum = 0;
    for (int x : v) sum += (x - m) * (x - m);
    return std::sqrt(sum / static_cast<double>(v.size()));
}

// Channel c of the next n waiting blocks, one after the other.
std::vector<int> channelOverBlocks(SimRig& rig, int c, int n, int chans = 4)
{
    std::vector<int> all;
    for (int i = 0; i < n; ++i) {
        const auto v = channelOf(rig.take(), chans, c);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

int transitions(const std::vector<int>& v, int threshold)
{
    int n = 0;
    for (size_t i = 1; i < v.size(); ++i) n += (v[i] >= threshold) != (v[i - 1] >= threshold) ? 1 : 0;
    return n;
}

} // namespace

TEST(SimSignals, DaOutputsReadBackOnChannelsOneAndTwo)
{
    for (int code : {0x000, 0x001, 0x002, 0x400, 0x7FF, 0x800, 0x801, 0xC00, 0xFFD, 0xFFE, 0xFFF}) {
        SimRig rig; // default noise
        rig.setDa(0, code);
        rig.setDa(1, 0xFFF - code);
        rig.start();
        rig.clock.set(2.0);
        ASSERT_EQ(rig.d.acq.QueryBuf(), 10);
        for (int b = 0; b < 10; ++b) {
            const auto block = rig.take();
            EXPECT_EQ(roundedMean(channelOf(block, 4, 0)), referenceCode(referenceDaVolts(code)))
                << std::hex << "DA0 " << code << " block " << b;
            EXPECT_EQ(roundedMean(channelOf(block, 4, 1)), referenceCode(referenceDaVolts(0xFFF - code)))
                << std::hex << "DA1 " << 0xFFF - code << " block " << b;
        }
    }
}

TEST(SimSignals, FullScaleAndMidScaleReadAsTheWindowShowsThem)
{
    const struct {
        int da0;
        int code; // the block mean, rounded
    } cases[] = {{0xFFF, 4095}, {0x800, 2048}, {0x000, 0}};
    for (uint64_t seed : {1u, 2u, 3u, 99u}) {
        for (const auto& c : cases) {
            SimConfig cfg;
            cfg.seed = seed;
            SimRig rig(cfg);
            rig.setDa(0, c.da0);
            rig.start();
            rig.clock.set(20.0);
            for (int b = 0; b < 10; ++b)
                EXPECT_EQ(roundedMean(channelOf(rig.take(), 4, 0)), c.code) << std::hex << "DA0 " << c.da0 << " seed " << seed;
        }
    }
}

TEST(SimSignals, NoiseHasTheConfiguredSpreadAndZeroMeansNone)
{
    for (double noise : {0.0, 1.0, 3.0}) {
        SimConfig cfg;
        cfg.noiseCodes = noise;
        SimRig rig(cfg);
        rig.start(); // DA0 at its power-up 0 V
        rig.clock.set(1.0);
        const auto ch1 = channelOverBlocks(rig, 0, 5);
        EXPECT_NEAR(standardDeviation(ch1), noise, 0.1 + 0.05 * noise) << "noise " << noise;
        EXPECT_NEAR(mean(ch1), 2048.0, 0.2 + 0.05 * noise) << "noise " << noise;
    }
}

TEST(SimSignals, SineOnChannelThreeSpansFourVoltsAtOneHertz)
{
    SimConfig cfg;
    cfg.noiseCodes = 0.0;
    SimRig rig(cfg);
    rig.start();
    rig.clock.set(2.0);
    const auto ch3 = channelOverBlocks(rig, 2, 10);
    for (size_t g = 0; g < ch3.size(); ++g) {
        const double t = static_cast<double>(g) / 1000.0;
        ASSERT_EQ(ch3[g], referenceCode(4.0 * std::sin(2.0 * 3.14159265358979323846 * t))) << "t = " << t;
    }
    EXPECT_EQ(*std::max_element(ch3.begin(), ch3.end()), referenceCode(4.0));
    EXPECT_EQ(*std::min_element(ch3.begin(), ch3.end()), referenceCode(-4.0));

    SimRig noisy; // and with noise, about the same
    noisy.start();
    noisy.clock.set(1.0);
    const auto n3 = channelOverBlocks(noisy, 2, 5);
    EXPECT_NEAR(*std::max_element(n3.begin(), n3.end()), referenceCode(4.0), 5);
    EXPECT_NEAR(*std::min_element(n3.begin(), n3.end()), referenceCode(-4.0), 5);
}

TEST(SimSignals, CounterTwoSquareWaveOnChannelFourOnceProgrammed)
{
    SimRig rig;
    rig.start();
    rig.clock.set(1.0);
    for (int b = 0; b < 5; ++b) // unprogrammed: the output is low, 0 V
        EXPECT_EQ(roundedMean(channelOf(rig.take(), 4, 3)), 2048) << "block " << b;

    rig.programSquareWave(2, 50000); // 1 MHz / 50000 = 20 Hz
    rig.clock.set(3.0);
    ASSERT_EQ(rig.d.acq.QueryBuf(), 10);
    std::vector<int> all;
    for (int b = 0; b < 10; ++b) {
        const auto ch4 = channelOf(rig.take(), 4, 3);
        const int n = transitions(ch4, 3072); // 0.2 s x 20 Hz: 4 periods, 8 edges, 7 if one falls on the border
        EXPECT_GE(n, 7) << "block " << b;
        EXPECT_LE(n, 8) << "block " << b;
        all.insert(all.end(), ch4.begin(), ch4.end());
    }
    // 2 s of 20 Hz: 40 rising and 40 falling edges, half the time high.
    EXPECT_NEAR(transitions(all, 3072), 2 * 2 * 20, 1);
    const auto high = std::count_if(all.begin(), all.end(), [](int x) { return x >= 3072; });
    EXPECT_NEAR(static_cast<double>(high), static_cast<double>(all.size()) / 2.0, 2.0);
    for (int x : all) {
        if (x >= 3072) {
            ASSERT_EQ(x, referenceCode(5.0));
        } else {
            ASSERT_NEAR(x, referenceCode(0.0), 6);
        }
    }
}

TEST(SimSignals, OddDivisorDutyIsSeenSampleBySampleAtOneMegascan)
{
    SimConfig cfg;
    cfg.scanRate = 1e6; // one scan per counter input clock
    SimRig rig(cfg);
    rig.programSquareWave(2, 7);
    rig.start(10, 200, 4, 1000);
    rig.clock.set(0.001);
    std::vector<int> high;
    std::vector<int> low;
    const auto ch4 = channelOverBlocks(rig, 3, 5);
    int run = 1;
    for (size_t g = 1; g < ch4.size(); ++g) {
        const bool h = ch4[g] >= 3072;
        if (h == (ch4[g - 1] >= 3072)) {
            ++run;
            continue;
        }
        (h ? low : high).push_back(run); // the run that just ended
        run = 1;
    }
    ASSERT_GT(high.size(), 100u);
    high.erase(high.begin()); // the first run may be cut by the start
    low.erase(low.begin());
    EXPECT_TRUE(std::all_of(high.begin(), high.end(), [](int r) { return r == 4; })); // (7 + 1) / 2
    EXPECT_TRUE(std::all_of(low.begin(), low.end(), [](int r) { return r == 3; }));   // (7 - 1) / 2
}

TEST(SimSignals, RegisterWritesDuringAcquisitionOnlyAffectLaterSamples)
{
    SimRig rig;
    rig.start();
    rig.clock.set(0.1005); // scan 100 was taken at 0.100, scan 101 comes at 0.101
    rig.setDa(0, 0xFFF);
    rig.clock.set(0.2);
    const auto ch1 = channelOf(rig.take(), 4, 0);
    for (int s = 0; s < 200; ++s) {
        if (s <= 100) {
            EXPECT_NEAR(ch1[static_cast<size_t>(s)], 2048, 6) << "scan " << s;
        } else {
            EXPECT_EQ(ch1[static_cast<size_t>(s)], 4095) << "scan " << s;
        }
    }

    rig.clock.set(0.25); // counter 2 programmed exactly at scan 50 of block 1
    rig.programSquareWave(2, 50000);
    rig.clock.set(0.4);
    const auto ch4 = channelOf(rig.take(), 4, 3);
    for (int s = 0; s < 200; ++s) {
        // Scan s at 0.2 + s ms; the counter counts from 0.25 s, 25 ms high then 25 ms low.
        const bool counting = s > 50;
        const bool high = counting && ((s - 50) % 50) < 25;
        if (high) {
            EXPECT_EQ(ch4[static_cast<size_t>(s)], 4095) << "scan " << s;
        } else {
            EXPECT_NEAR(ch4[static_cast<size_t>(s)], 2048, 6) << "scan " << s;
        }
    }
}

TEST(SimSignals, WiringDecidesWhatEachChannelReads)
{
    SimConfig cfg;
    cfg.wiring = {AdSource::Ground, AdSource::Da0, AdSource::Da1, AdSource::Counter2};
    cfg.noiseCodes = 0.0;
    SimRig rig(cfg);
    rig.setDa(0, 0xC00);
    rig.setDa(1, 0x400);
    rig.start(10, 100, 3, 1000); // three channels, interleaved as 1 + 3s + c
    rig.clock.set(0.1);
    const auto block = rig.take(300);
    for (size_t s = 0; s < 100; ++s) {
        ASSERT_EQ(block[3 * s + 0], 2048) << "scan " << s;
        ASSERT_EQ(block[3 * s + 1], referenceCode(referenceDaVolts(0xC00))) << "scan " << s;
        ASSERT_EQ(block[3 * s + 2], referenceCode(referenceDaVolts(0x400))) << "scan " << s;
    }
}

TEST(SimFaults, DeadAdChannelReadsItsFixedCode)
{
    SimConfig cfg;
    cfg.faults.deadAdChannel = 2;
    cfg.faults.deadAdCode = 0x123;
    SimRig rig(cfg);
    rig.setDa(0, 0xFFF);
    rig.setDa(1, 0xFFF);
    rig.start();
    rig.clock.set(0.2);
    const auto block = rig.take();
    const auto ch2 = channelOf(block, 4, 1);
    EXPECT_TRUE(std::all_of(ch2.begin(), ch2.end(), [](int x) { return x == 0x123; }));
    EXPECT_EQ(roundedMean(channelOf(block, 4, 0)), 4095); // the others still work
}

TEST(SimFaults, DaOffsetAndGainErrorsReadBackOffTheirCodes)
{
    SimConfig cfg;
    cfg.faults.daOffsetCodes = {20.0, 0.0};
    cfg.faults.daGainError = {0.0, 0.02};
    SimRig rig(cfg);
    rig.setDa(0, 0x800);
    rig.setDa(1, 0xC00);
    rig.start();
    rig.clock.set(0.2);
    const auto block = rig.take();
    EXPECT_EQ(roundedMean(channelOf(block, 4, 0)), referenceCode(20.0 * 10.0 / 4096.0));
    EXPECT_EQ(roundedMean(channelOf(block, 4, 1)), referenceCode(1024.0 * 1.02 * 10.0 / 4096.0));
    EXPECT_NE(referenceCode(20.0 * 10.0 / 4096.0), referenceCode(0.0)); // the errors are visible
    EXPECT_NE(referenceCode(1024.0 * 1.02 * 10.0 / 4096.0), referenceCode(referenceDaVolts(0xC00)));
}

TEST(SimFaults, CounterThatDoesNotCountStaysLow)
{
    SimConfig cfg;
    cfg.faults.deadCounter = 2;
    SimRig rig(cfg);
    rig.programSquareWave(1, 50000);
    rig.programSquareWave(2, 50000);
    rig.start();
    rig.clock.set(0.2);
    const auto ch4 = channelOf(rig.take(), 4, 3);
    EXPECT_EQ(transitions(ch4, 3072), 0);
    EXPECT_EQ(roundedMean(ch4), 2048);
    EXPECT_TRUE(rig.card().counterOutput(1, 0.01));  // counter 1 still counts: high half
    EXPECT_FALSE(rig.card().counterOutput(1, 0.03)); // then low
}

TEST(SimSignals, BenchWiringPutsCounterOneOnChannelThreeAndCounterTwoOnFour)
{
    SimConfig cfg;
    cfg.wiring = kBenchWiring;
    cfg.noiseCodes = 0.0;
    SimRig rig(cfg);
    rig.programSquareWave(1, 10000); // 100 Hz: ten periods a second
    rig.programSquareWave(2, 50000); // 20 Hz
    rig.start();
    rig.clock.set(1.0);
    std::vector<int> ch3;
    std::vector<int> ch4;
    for (int b = 0; b < 5; ++b) {
        const auto block = rig.take();
        for (const auto& [to, c] : {std::pair{&ch3, 2}, std::pair{&ch4, 3}}) {
            const auto v = channelOf(block, 4, c);
            to->insert(to->end(), v.begin(), v.end());
        }
    }
    EXPECT_EQ(transitions(ch3, 3072), 199); // 100 periods in the second, two edges each, less the first
    EXPECT_EQ(transitions(ch4, 3072), 39);
    EXPECT_EQ(*std::max_element(ch3.begin(), ch3.end()), referenceCode(5.0));
    EXPECT_EQ(*std::min_element(ch3.begin(), ch3.end()), referenceCode(0.0));
}

TEST(SimFaults, DaStuckBitsHoldTheirLevelWhateverIsWritten)
{
    const struct {
        const char* fault;
        int channel;
        int written;
        int converted;
    } cases[] = {
        {"da-stuck0=0:002", 0, 0x803, 0x801}, {"da-stuck0=0:002", 0, 0x801, 0x801},
        {"da-stuck1=1:001", 1, 0x800, 0x801}, {"da-stuck1=1:800", 1, 0x000, 0x800},
        {"da-stuck0=1:fff", 1, 0xFFF, 0x000}, {"da-stuck1=0:010", 1, 0x800, 0x800}, // the other D/A is healthy
        {"da-short=0:00c", 0, 0x804, 0x80C}, {"da-short=0:00c", 0, 0x7F3, 0x7F3}, // one of them set sets both
    };
    for (const auto& c : cases) {
        SimConfig cfg;
        cfg.noiseCodes = 0.0;
        ASSERT_EQ(parseFault(c.fault, &cfg.faults), FaultError::None) << c.fault;
        SimRig rig(cfg);
        rig.setDa(c.channel, c.written);
        EXPECT_EQ(rig.card().dac().outputCode(c.channel), c.written) << c.fault; // the latch holds what was written
        EXPECT_EQ(rig.card().dac().convertedCode(c.channel, cfg.faults), c.converted) << c.fault;
        rig.start();
        rig.clock.set(0.2);
        EXPECT_EQ(roundedMean(channelOf(rig.take(), 4, c.channel)), referenceCode(referenceDaVolts(c.converted)))
            << c.fault << " written " << std::hex << c.written;
    }
}

TEST(SimSignals, NoiseGoesOnAcrossStartsAndRepeatsForTheSameSeedAndClock)
{
    // Three Starts on one card give three different noise records; the same
    // seed and the same times give the same three again.
    auto threeRuns = [](uint64_t seed) {
        SimConfig cfg;
        cfg.noiseCodes = 3.0;
        cfg.seed = seed;
        SimRig rig(cfg);
        std::vector<std::vector<int>> runs;
        for (int run = 0; run < 3; ++run) {
            rig.start();
            rig.clock.advance(0.2);
            runs.push_back(channelOf(rig.take(), 4, 0));
            rig.d.acq.StopIntr();
            rig.clock.advance(0.05);
        }
        return runs;
    };
    const auto a = threeRuns(1);
    EXPECT_NE(a[0], a[1]);
    EXPECT_NE(a[1], a[2]);
    EXPECT_NE(a[0], a[2]);
    EXPECT_EQ(threeRuns(1), a);
    EXPECT_NE(threeRuns(2), a);
}

TEST(SimFaults, CrosstalkAddsAShareOfAnotherChannelsSignal)
{
    SimConfig cfg;
    cfg.noiseCodes = 0.0;
    ASSERT_EQ(parseFault("crosstalk=1:2:0.01", &cfg.faults), FaultError::None);
    SimRig rig(cfg);
    rig.setDa(0, 0xFFF);
    rig.setDa(1, 0x800);
    rig.start();
    rig.clock.set(0.2);
    const auto block = rig.take();
    EXPECT_EQ(roundedMean(channelOf(block, 4, 0)), referenceCode(referenceDaVolts(0xFFF))); // the source is untouched
    EXPECT_EQ(roundedMean(channelOf(block, 4, 1)), referenceCode(0.01 * referenceDaVolts(0xFFF)));
}
