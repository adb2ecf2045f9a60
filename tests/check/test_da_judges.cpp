// The judges of one D/A's walk on hand-made levels: a bench model that puts
// out each level with a known fault, and what each judge must say of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/model/CheckSettings.h"
#include "check/steps/DaJudges.h"
#include "check/steps/DaWalk.h"

using namespace kx::check;

namespace {

// What the bench reads: channel ch (0..3) while DA0 holds c0 and DA1 c1, as
// the level the A/D sees in codes, before its noise. A sound card by default.
struct WalkBench {
    std::function<double(int ch, int c0, int c1)> level = [](int ch, int c0, int c1) {
        return ch == 0 ? c0 : ch == 1 ? c1 : 2048.0;
    };
    double noisePeak = 1; // noise of -1, 0, +1, 0 times this many codes, scan by scan
    int adStuck0 = 0;     // bits of channel 1's A/D stuck at 0
};

std::vector<WalkLevel> walkOn(const WalkBench& bench)
{
    std::vector<WalkLevel> levels = walkPlan();
    for (WalkLevel& l : levels) {
        Block b{};
        for (int s = 0; s < kWalkScans; ++s) {
            // About the level, its block mean the level itself.
            constexpr double kPattern[] = {-1, 0, 1, 0};
            const double d = bench.noisePeak * kPattern[s % 4];
            for (int ch = 0; ch < 4; ++ch) {
                int code = std::clamp(static_cast<int>(std::lround(bench.level(ch, l.code0, l.code1) + d)), 0, 4095);
                if (ch == 0) code &= ~bench.adStuck0;
                b[static_cast<size_t>(1 + 4 * s + ch)] = static_cast<int16_t>(code);
            }
        }
        for (int ch = 0; ch < 4; ++ch) l.ch[static_cast<size_t>(ch)].addChannel(b, ch, 4, kWalkScans);
    }
    return levels;
}

// DA0's output with a fault: `out(code)` in place of the code.
WalkBench da0Puts(std::function<double(int)> out)
{
    WalkBench b;
    b.level = [out](int ch, int c0, int c1) { return ch == 0 ? out(c0) : ch == 1 ? c1 : 2048.0; };
    return b;
}

WalkBench noisy(double peak)
{
    WalkBench b;
    b.noisePeak = peak;
    return b;
}

// The judges' lines in English, which is what the cases name.
bool anyStartsWith(const std::vector<kx::Sentence>& lines, const std::string& words)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const kx::Sentence& l) { return l.english().rfind(words, 0) == 0; });
}

std::string joined(const std::vector<kx::Sentence>& lines)
{
    std::string s;
    for (const kx::Sentence& l : lines) s += l.english() + "\n";
    return s;
}

std::string englishOf(const std::optional<kx::Sentence>& line) { return line ? line->english() : ""; }

const CheckLimits kLimits{};

} // namespace

TEST(DaJudges, ChannelMovesUnlessDeadOrUnwired)
{
    const struct {
        const char* what;
        WalkBench bench;
        const char* failure; // nullptr: it moves
    } cases[] = {
        {"sound", WalkBench{}, nullptr},
        {"channel 1 dead at 2048", da0Puts([](int) { return 2048.0; }),
         "channel 1 reads 2048.000 at every DA0 level: channel 1 dead, or DA0 not wired to it"},
        {"channel 1 barely moves", da0Puts([](int c) { return 2048 + c / 4095.0; }), "channel 1 reads "},
    };
    for (const auto& c : cases) {
        const ChannelMoves j = judgeChannelMoves(0, walkOn(c.bench), kLimits);
        EXPECT_EQ(j.failure.has_value(), c.failure != nullptr) << c.what;
        if (c.failure && j.failure) {
            EXPECT_EQ(englishOf(j.failure).rfind(c.failure, 0), 0u) << c.what << ": " << englishOf(j.failure);
        }
    }
}

TEST(DaJudges, AdBitsThatNeverChangeAreTheConvertersWhereNoiseWouldMoveThem)
{
    const struct {
        const char* what;
        double noisePeak;
        int adStuck0;
        bool judged;
        int neverChanged;
        const char* words;
    } cases[] = {
        {"sound", 1, 0, true, 0, nullptr},
        {"bit 3 stuck at 0", 1, 0x008, true, 1, "A/D channel 1 bit 3 stuck at 0: it reads 0 in every sample"},
        {"bits 0 and 11 stuck at 0", 1, 0x801, true, 2, "A/D channel 1 bit 0 stuck at 0"},
        // Without noise a D/A's stuck bit keeps the A/D's still too: not judged.
        {"noise-free, bit 3 stuck", 0, 0x008, false, 0, nullptr},
    };
    for (const auto& c : cases) {
        WalkBench bench;
        bench.noisePeak = c.noisePeak;
        bench.adStuck0 = c.adStuck0;
        const AdBitsMove j = judgeAdBits(0, walkOn(bench));
        EXPECT_EQ(j.judged, c.judged) << c.what;
        EXPECT_EQ(j.neverChanged, c.neverChanged) << c.what;
        EXPECT_EQ(static_cast<int>(j.failures.size()), c.neverChanged) << c.what;
        if (c.words) {
            EXPECT_TRUE(anyStartsWith(j.failures, c.words)) << c.what << "\n" << joined(j.failures);
        }
    }
}

TEST(DaJudges, EachChannelFollowsItsOwnDa)
{
    WalkBench swapped;
    swapped.level = [](int ch, int c0, int c1) { return ch == 0 ? c1 : ch == 1 ? c0 : 2048.0; };
    const struct {
        const char* what;
        WalkBench bench;
        int da;
        const char* failure;
    } cases[] = {
        {"sound, DA0", WalkBench{}, 0, nullptr},
        {"sound, DA1", WalkBench{}, 1, nullptr},
        {"swapped, DA0", swapped, 0, "channel 1 follows DA1, not DA0: channels 1 and 2 swapped?"},
        {"swapped, DA1", swapped, 1, "channel 2 follows DA0, not DA1: channels 1 and 2 swapped?"},
        // Far off its own D/A but not following the other: the levels say what is wrong.
        {"offset 100", da0Puts([](int c) { return c + 100.0; }), 0, nullptr},
    };
    for (const auto& c : cases) {
        const FollowsOwnDa j = judgeFollowsOwnDa(c.da, walkOn(c.bench), kLimits);
        EXPECT_EQ(englishOf(j.failure), c.failure ? c.failure : "") << c.what;
    }
}

TEST(DaJudges, LevelsWithinTheirLimitAndTheRailsReached)
{
    const struct {
        const char* what;
        WalkBench bench;
        int offLevels;
        double worst;           // the worst error inside the range
        const char* firstLine;  // the worst level's line starts so
        bool countsTheRest;     // "... and N more levels off"
    } cases[] = {
        {"sound", WalkBench{}, 0, 0.0, nullptr, false},
        // Inside the range and at the bottom rail, which it overshoots.
        {"offset +10", da0Puts([](int c) { return c + 10.0; }), 30, 10.0, "DA0=", true},
        // The top rail is short of FFF: only the levels at the rails fail.
        {"output tops out at 4080", da0Puts([](int c) { return std::min(c, 4080) + 0.0; }), 2, 0.0,
         "DA0=FFF: channel 1 median 4080 (mean 4080.000), short of the rail by 15.000 codes (limit 3.000)", false},
        // Noise the converter clips at the rails pulls their means 4 codes in, not their medians.
        {"noise of 16 codes clipped at the rails", noisy(16), 0, 0.0, nullptr, false},
        {"one level 5 codes off", da0Puts([](int c) { return c == 0x804 ? c + 5.0 : c; }), 1, 5.0,
         "DA0=804: channel 1 mean 2057.000, error +5.000 codes (limit 3.000)", false},
    };
    for (const auto& c : cases) {
        const std::vector<WalkLevel> levels = walkOn(c.bench);
        const LevelsWithin j = judgeLevels(0, levels, kLimits);
        EXPECT_EQ(j.offLevels, c.offLevels) << c.what << "\n" << joined(j.failures);
        EXPECT_NEAR(j.worstErrorCodes, c.worst, 1e-9) << c.what;
        EXPECT_EQ(j.points.size(), levels.size()) << c.what;
        EXPECT_EQ(static_cast<int>(std::count_if(j.points.begin(), j.points.end(),
                                                 [](const DaLevelPoint& p) { return p.failing; })),
                  c.offLevels)
            << c.what;
        EXPECT_LE(j.failures.size(), 7u) << c.what;
        if (c.firstLine) {
            EXPECT_TRUE(anyStartsWith({j.failures.front()}, c.firstLine)) << c.what << "\n" << joined(j.failures);
        }
        EXPECT_EQ(anyStartsWith(j.failures, "... and "), c.countsTheRest) << c.what;
    }
}

TEST(DaJudges, GainAndOffsetJudgedWhereTheLineDescribesTheLevels)
{
    const struct {
        const char* what;
        WalkBench bench;
        bool linear;
        double gain;   // at full scale, codes
        double offset; // codes
        const char* failure;
    } cases[] = {
        {"sound", WalkBench{}, true, 0.0, 0.0, nullptr},
        // The A/D rounds each level: the gain to a few tenths of a code.
        {"gain +0.2 %", da0Puts([](int c) { return c + 0.002 * (c - 2048); }), true, 4.096, 0.0, "DA0 gain error +"},
        {"gain -0.2 %", da0Puts([](int c) { return c - 0.002 * (c - 2048); }), true, -4.096, 0.0, "DA0 gain error -"},
        {"offset +2, within", da0Puts([](int c) { return c + 2.0; }), true, 0.0, 2.0, nullptr},
        // A stuck bit bends the levels off any line: no gain to speak of.
        {"bit 9 stuck at 0", da0Puts([](int c) { return c & ~0x200; }), false, std::nan(""), std::nan(""), nullptr},
    };
    for (const auto& c : cases) {
        const GainWithin j = judgeGain(0, walkOn(c.bench), kLimits);
        EXPECT_EQ(j.linear, c.linear) << c.what;
        if (!std::isnan(c.gain)) {
            EXPECT_NEAR(j.gainErrorCodes, c.gain, 0.3) << c.what;
        }
        if (!std::isnan(c.offset)) {
            EXPECT_NEAR(j.offsetCodes, c.offset, 0.3) << c.what;
        }
        EXPECT_EQ(j.failure.has_value(), c.failure != nullptr) << c.what << ": " << englishOf(j.failure);
        if (c.failure && j.failure) {
            EXPECT_EQ(englishOf(j.failure).rfind(c.failure, 0), 0u) << c.what << ": " << englishOf(j.failure);
        }
    }
}

TEST(DaJudges, EachBitStepsByItsWeightAndAFaultyOneIsNamed)
{
    const struct {
        const char* what;
        WalkBench bench;
        int badBits;
        const char* words;
    } cases[] = {
        {"sound", WalkBench{}, 0, nullptr},
        {"bit 1 stuck at 0", da0Puts([](int c) { return c & ~0x002; }), 1, "DA0 bit 1 stuck at 0 (steps +0.000 and +0.000"},
        {"bit 6 stuck at 1", da0Puts([](int c) { return c | 0x040; }), 1, "DA0 bit 6 stuck at 1"},
        // Shorted bits: the one that brings the other along names the pair.
        {"bits 2 and 3 shorted", da0Puts([](int c) { return (c & 0x00C) ? c | 0x00C : c; }), 2,
         "DA0 bits 2 and 3 shorted? (setting bit 2 alone steps +12.000 codes"},
        {"bit 5 weighs half", da0Puts([](int c) { return c - ((c & 0x020) ? 16.0 : 0.0); }), 1,
         "DA0 bit 5 steps +16.000 and +16.000 codes, expected 32"},
    };
    for (const auto& c : cases) {
        const BitsStep j = judgeBits(0, walkOn(c.bench), kLimits, 1.0);
        EXPECT_EQ(j.badBits, c.badBits) << c.what << "\n" << joined(j.failures);
        EXPECT_EQ(j.measurements.size(), 12u) << c.what;
        if (c.words) {
            EXPECT_TRUE(anyStartsWith(j.failures, c.words)) << c.what << "\n" << joined(j.failures);
        }
        if (!c.words) {
            EXPECT_TRUE(j.failures.empty()) << c.what << "\n" << joined(j.failures);
        }
    }
}
