// The digital loopback's verdict on what a faulty plug or port reads back:
// each case puts every pattern through a fault and names what the verdict
// must say, and what it must not claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "check/steps/DigitalStep.h"
#include "tests/check/SentenceOutput.h"

using namespace kx::check;

namespace {

std::vector<DigitalPattern> readThrough(const std::function<int(int)>& port)
{
    std::vector<DigitalPattern> read;
    for (int p : digitalPatterns()) read.push_back({p, port(p) & 0xFF});
    return read;
}

bool anyHas(const std::vector<std::string>& lines, const std::string& words)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
}

TEST(DigitalStep, EachFaultOfThePortIsNamedAndNoOther)
{
    struct Case {
        const char* what;
        std::function<int(int)> port;
        Outcome outcome;
        std::vector<std::string> named;    // in the summary or a detail
        std::vector<std::string> notNamed; // claims the fault does not bear out
    };
    const std::vector<Case> cases = {
        {"a sound loopback", [](int p) { return p; }, Outcome::Pass, {"20 patterns, 0 mismatches"}, {"stuck", "inverted"}},
        {"bit 2 stuck at 1", [](int p) { return p | 0x04; }, Outcome::Fail,
         {"bit 2 stuck at 1", "wrote 01, read 05: bit 2 reads 1"}, {"stuck at 0", "bit 1 stuck", "bit 3 stuck"}},
        {"bit 6 stuck at 0", [](int p) { return p & ~0x40; }, Outcome::Fail, {"bit 6 stuck at 0"}, {"stuck at 1"}},
        // A bit that reads the opposite of what is written is stuck at neither.
        {"bit 5 inverted", [](int p) { return p ^ 0x20; }, Outcome::Fail, {"bit 5 reads inverted"}, {"stuck"}},
        // Two input bits shorted read as either one set: wrong, but neither stuck.
        {"bits 0 and 1 shorted", [](int p) { return (p & 0x03) ? p | 0x03 : p; }, Outcome::Fail,
         {"wrote 01, read 03: bit 1 reads 1", "wrote 02, read 03: bit 0 reads 1"}, {"stuck"}},
        {"no plug, the input floating high", [](int) { return 0xFF; }, Outcome::Fail,
         {"input reads FF whatever is written: is the loopback plug fitted?"}, {"stuck"}},
    };
    for (const Case& c : cases) {
        const StepResult s = digitalStep(readThrough(c.port));
        std::vector<std::string> lines = inEach(s.details, kx::Language::English);
        lines.push_back(s.summary.english());
        EXPECT_EQ(s.outcome, c.outcome) << c.what << ": " << s.summary;
        for (const std::string& w : c.named) EXPECT_TRUE(anyHas(lines, w)) << c.what << ": no \"" << w << "\"";
        for (const std::string& w : c.notNamed) EXPECT_FALSE(anyHas(lines, w)) << c.what << ": claims \"" << w << "\"";
        EXPECT_EQ(s.series.patterns.size(), digitalPatterns().size()) << c.what;
    }
}

// Nothing back from the output is one cause, the bench's: one line, no list
// of every pattern and bit.
TEST(DigitalStep, AnInputThatNeverChangesIsOneLinePointingAtTheBench)
{
    const StepResult s = digitalStep(readThrough([](int) { return 0x00; }));
    EXPECT_EQ(s.outcome, Outcome::Fail);
    EXPECT_TRUE(s.details.empty());
    EXPECT_EQ(s.suspect, Suspect::Bench);
    EXPECT_TRUE(digitalStep({}).outcome == Outcome::Fail) << "no pattern read is no pass";
}

// In Chinese the same findings, the patterns and bits in place, a bit list
// joined by the language's own separator.
TEST(DigitalStep, TheLinesReadInChineseWithTheirPatternsAndBitsInPlace)
{
    const StepResult inverted = digitalStep(readThrough([](int p) { return p ^ 0x03; }));
    EXPECT_EQ(inverted.summary.in(kx::Language::Chinese), "20 个图案，20 个不符");
    const std::vector<std::string> lines = inEach(inverted.details, kx::Language::Chinese);
    EXPECT_TRUE(anyHas(lines, "写入 01，读到 02：位 0 读到 0、位 1 读到 1")) << inverted.details.front();
    EXPECT_TRUE(anyHas(lines, "位 1 读数反相"));
    const StepResult stuck = digitalStep(readThrough([](int p) { return p | 0x04; }));
    EXPECT_TRUE(anyHas(inEach(stuck.details, kx::Language::Chinese), "位 2 恒为 1"));
    const StepResult noPlug = digitalStep(readThrough([](int) { return 0xFF; }));
    EXPECT_EQ(noPlug.summary.in(kx::Language::Chinese).rfind("无论写入什么，输入都读到 FF：回环插头是否已插上？", 0), 0u);
}

} // namespace
