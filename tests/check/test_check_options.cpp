// kx4160-check's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/CheckOptions.h"
#include "check/Limits.h"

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
    EXPECT_EQ(o->settings.durationSeconds, 3.0);
    EXPECT_FALSE(o->json);
    EXPECT_FALSE(o->settings.requireAll);
    // The simulated card stands on the check's bench: counter 1 on channel 3.
    EXPECT_EQ(o->backend.sim.wiring, sim::kBenchWiring);
    EXPECT_EQ(o->backend.program, "kx4160-check");
}

TEST(CheckOptions, ReadsStepsBenchAndSimulatedCardOptions)
{
    int code = -1;
    const auto o = parseCheckOptions({"--card-no", "3", "--json", "--skip-digital", "--skip-counter", "--duration", "2",
                                      "--sim-card", "3=300", "--sim-no-loopback", "--trace", "t.txt", "--require-all",
                                      "--counter-clock", "10000000", "--sim-wiring", "da0,da1,sine,counter2", "--verbose",
                                      "--serial", "KX-000123", "--operator=张工", "--fixture", "bench 3, left",
                                      "--json-file", "r.json", "--junit=r.xml", "--log", "results.csv"},
                                     &code);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->settings.cardNo, 3);
    EXPECT_TRUE(o->json);
    EXPECT_FALSE(o->settings.digital);
    EXPECT_TRUE(o->settings.analog);
    EXPECT_FALSE(o->settings.counter);
    EXPECT_EQ(o->settings.durationSeconds, 2.0);
    EXPECT_EQ(o->settings.counterClockHz, 10e6);
    EXPECT_EQ(o->identity.serial, "KX-000123");
    EXPECT_EQ(o->identity.operatorName, "张工");
    EXPECT_EQ(o->identity.fixture, "bench 3, left");
    EXPECT_EQ(o->jsonFile, "r.json");
    EXPECT_EQ(o->junitFile, "r.xml");
    EXPECT_EQ(o->logFile, "results.csv");
    // No --limits: the program's own, which are the documented file's.
    EXPECT_EQ(o->limits.name, "KX4160 default limits");
    EXPECT_TRUE(o->limits.sha256.empty());
    EXPECT_TRUE(o->settings.requireAll);
    EXPECT_TRUE(o->verbose);
    EXPECT_EQ(o->backend.sim.wiring, sim::kProgramWiring); // as given
    ASSERT_EQ(o->backend.sim.cards.size(), 1u);
    EXPECT_EQ(o->backend.sim.cards[0].base, 0x300);
    EXPECT_FALSE(o->backend.sim.digitalLoopback);
    EXPECT_EQ(o->backend.traceFile, "t.txt");
}

TEST(CheckOptions, UsageErrorsExitWith2)
{
    const std::vector<std::vector<std::string>> bad = {
        {"--card-no", "x"}, {"--card-no", "2.5"}, {"--card-no"},
        {"--duration", "0"}, {"--duration", "1.9"}, {"--sim-card", "1"}, {"--sim-bogus"}, {"--bogus"}, {"stray"},
        // one whole number, nothing else
        {"--card-no", " 2"}, {"--card-no", "2 3"}, {"--card-no", "2x"}, {"--card-no", "1e1"}, {"--card-no", "40000"},
        // no divisor brings a clock above 10 MHz within what 1000 scans/s resolve
        {"--counter-clock", "10000001"},
        // the simulated card table and faults
        {"--sim-card", "1=E000", "--sim-card", "1=E100"}, {"--sim-card", "1=E000", "--sim-card", "2=E008"},
        {"--sim-card", "1=FFFA"}, {"--sim-fault", "dead-ad=9"},
        // every tolerance comes from the limits file
        {"--tolerance", "5"}, {"--counter-tolerance", "1"}, {"--noise-rms", "2"}, {"--noise-pp", "30"},
        {"--rate-tolerance-pct", "1"}, {"--rate-tolerance", "2"},
        {"--limits"}, {"--limits", ""}, {"--limits", "/no/such/limits.conf"},
        // identity: printable text, not too long
        {"--serial"}, {"--serial", ""}, {"--serial", "KX\t1"}, {"--operator", std::string(65, 'x')},
        {"--fixture", " F2"}, {"--serial", "\xB4\xFA"},
        {"--json-file"}, {"--json-file="}, {"--junit"}, {"--log", ""},
    };
    for (const auto& args : bad) {
        std::string all;
        for (const std::string& a : args) all += "[" + a + "]";
        int code = -1;
        EXPECT_FALSE(parseCheckOptions(args, &code).has_value()) << all;
        EXPECT_EQ(code, 2) << all;
    }
}

TEST(CheckOptions, UsageNamesTheWiringOfEachStep)
{
    const std::string u = checkUsage();
    for (const char* text : {"loopback plug", "DA0", "channel 1", "counter 1", "J1 pin 20", "channel 3", "counter 2",
                             "channel 4", "--sim-card", "Exit code", "--require-all", "SKIP",
                             "--language zh_CN|en"})
        EXPECT_NE(u.find(text), std::string::npos) << text;
}

TEST(CheckLimits, EveryFieldHasOneKeyWithItsDefault)
{
    // The table a limits file binds to: keys unique, defaults those of the struct.
    const CheckLimits defaults;
    std::vector<std::string> keys;
    for (const LimitKey& k : limitKeys()) {
        EXPECT_EQ(defaults.*(k.field), k.defaultValue) << k.key;
        EXPECT_EQ(std::count(keys.begin(), keys.end(), k.key), 0) << k.key;
        keys.push_back(k.key);
        EXPECT_GT(std::string(k.meaning).size(), 10u) << k.key;
    }
    // Each field once: the table covers the struct (all of it doubles).
    EXPECT_EQ(keys.size() * sizeof(double), sizeof(CheckLimits));
}
