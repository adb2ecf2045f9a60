// kx4160-check's command line.
#include <gtest/gtest.h>

#include "check/CheckOptions.h"

using namespace kx;
using namespace kx::check;

TEST(CheckOptions, DefaultsRunEveryStepOnCard1OfTheSimulatedCard)
{
    int code = -1;
    const auto o = parseCheckOptions({}, &code);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->backend.kind, BackendKind::Sim);
    EXPECT_EQ(o->settings.cardNo, 1);
    EXPECT_TRUE(o->settings.digital && o->settings.analog && o->settings.counter);
    EXPECT_EQ(o->settings.durationSeconds, 5.0);
    EXPECT_FALSE(o->json);
}

TEST(CheckOptions, ReadsStepsTolerancesAndSimulatedCardOptions)
{
    int code = -1;
    const auto o = parseCheckOptions({"--card-no", "3", "--json", "--skip-digital", "--skip-counter", "--tolerance=5",
                                      "--duration", "2", "--counter-tolerance", "1", "--sim-card", "3=300",
                                      "--sim-no-loopback", "--trace", "t.txt"},
                                     &code);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->settings.cardNo, 3);
    EXPECT_TRUE(o->json);
    EXPECT_FALSE(o->settings.digital);
    EXPECT_TRUE(o->settings.analog);
    EXPECT_FALSE(o->settings.counter);
    EXPECT_EQ(o->settings.toleranceCodes, 5.0);
    EXPECT_EQ(o->settings.durationSeconds, 2.0);
    EXPECT_DOUBLE_EQ(o->settings.counterTolerance, 0.01);
    ASSERT_EQ(o->backend.sim.cards.size(), 1u);
    EXPECT_EQ(o->backend.sim.cards[0].base, 0x300);
    EXPECT_FALSE(o->backend.sim.digitalLoopback);
    EXPECT_EQ(o->backend.traceFile, "t.txt");
}

TEST(CheckOptions, UsageErrorsExitWith2)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--card", "pci"}, {"--card-no", "x"}, {"--card-no", "2.5"}, {"--card-no"}, {"--tolerance", "-1"},
        {"--duration", "0"}, {"--sim-card", "1"}, {"--sim-bogus"}, {"--bogus"}, {"stray"},
        {"--language", "fr"}, {"--language"},
    };
    for (const auto& args : bad) {
        int code = -1;
        EXPECT_FALSE(parseCheckOptions(args, &code).has_value()) << args[0];
        EXPECT_EQ(code, 2) << args[0];
    }
}

TEST(CheckOptions, LanguageIsChineseUnlessEnglishIsAsked)
{
    struct Case {
        std::vector<std::string> args;
        Language expected;
    };
    const Case cases[] = {{{}, Language::Chinese},
                          {{"--language", "zh_CN"}, Language::Chinese},
                          {{"--language", "en"}, Language::English},
                          {{"--language=en"}, Language::English}};
    for (const Case& c : cases) {
        int code = -1;
        const auto o = parseCheckOptions(c.args, &code);
        ASSERT_TRUE(o.has_value()) << (c.args.empty() ? "" : c.args.back());
        EXPECT_EQ(o->backend.language, c.expected) << (c.args.empty() ? "" : c.args.back());
    }
}

TEST(CheckOptions, UsageNamesTheWiringOfEachStep)
{
    const std::string u = checkUsage();
    for (const char* text : {"loopback plug", "DA0", "channel 1", "counter 2", "channel 4", "--sim-card", "Exit code",
                             "--language zh_CN|en"})
        EXPECT_NE(u.find(text), std::string::npos) << text;
}
