// The program's command line.
#include <gtest/gtest.h>

#include "app/AppOptions.h"

using namespace kx;

namespace {

// Runs argument lists through parseAppOptions and checks the settings that come back or, when none
// do, the exit code. The parser expects the program's name as its first argument, so it is put in
// front here and the tests list just the options.
std::optional<AppOptions> parse(QStringList args, int* exitCode)
{
    args.prepend(QStringLiteral("kx4160-test"));
    return parseAppOptions(args, exitCode);
}

} // namespace

TEST(AppOptions, DefaultsToTheSimulatedCard1AtE000)
{
    int code = -1;
    const auto o = parse({}, &code);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->backend.kind, BackendKind::Sim);
    EXPECT_TRUE(o->backend.traceFile.empty());
    ASSERT_EQ(o->backend.sim.cards.size(), 1u);
    EXPECT_EQ(o->backend.sim.cards[0].cardNo, 1);
    // The cast compares 16-bit patterns: held in a signed 16-bit integer, E000 would be -8192 and
    // not equal 0xE000.
    EXPECT_EQ(static_cast<uint16_t>(o->backend.sim.cards[0].base), 0xE000);
    EXPECT_TRUE(o->backend.sim.digitalLoopback);
}

TEST(AppOptions, ReadsBackendTraceAndSimulatedCardSettings)
{
    int code = -1;
    // Card bases and the fixed input are read as hexadecimal without a prefix, the scan rate as
    // decimal. The two cards given replace the default card 1 instead of joining it, hence the
    // count of two below.
    const auto o = parse({"--card", "sim", "--trace", "/tmp/t.txt", "--sim-card", "2=300", "--sim-card", "5=D800",
                          "--sim-no-loopback", "--sim-input", "5a", "--sim-wiring", "sine,ground,da0,counter2",
                          "--sim-scan-rate", "30000", "--sim-noise", "0", "--sim-seed", "42"},
                         &code);
    ASSERT_TRUE(o.has_value());
    const BackendOptions& b = o->backend;
    EXPECT_EQ(b.traceFile, "/tmp/t.txt");
    ASSERT_EQ(b.sim.cards.size(), 2u);
    EXPECT_EQ(b.sim.cards[0].cardNo, 2);
    EXPECT_EQ(b.sim.cards[0].base, 0x300);
    EXPECT_EQ(static_cast<uint16_t>(b.sim.cards[1].base), 0xD800);
    EXPECT_FALSE(b.sim.digitalLoopback);
    EXPECT_EQ(b.sim.fixedInput, 0x5A);
    EXPECT_EQ(b.sim.wiring[0], sim::AdSource::Sine);
    EXPECT_EQ(b.sim.wiring[1], sim::AdSource::Ground);
    EXPECT_EQ(b.sim.scanRate, 30000.0);
    EXPECT_EQ(b.sim.noiseCodes, 0.0);
    EXPECT_EQ(b.sim.seed, 42u);
}

TEST(AppOptions, RefusesWhatItCannotUseWithExitCode2)
{
    // Each row is one whole command line. An input of 100 is 0x100, one more than eight bits hold;
    // the wiring row names one source where four are taken; the two-card rows repeat a card number
    // or put the bases only 4 apart.
    const QStringList bad[] = {{"--sim-card", "1:E000"}, {"--sim-input", "100"}, {"--sim-wiring", "da0"},
                               {"--sim-scan-rate", "0"}, {"--sim-noise", "-1"},   {"--bogus"},
                               {"stray"},
                               // the same card table and fault rules as kx4160-check
                               {"--sim-card", "1=E000", "--sim-card", "1=E100"}, {"--sim-card", "1=E000", "--sim-card", "2=E004"},
                               {"--sim-card", "1=FFF8"}, {"--sim-fault", "dead-counter=3"}};
    for (const QStringList& args : bad) {
        // Reset for each row, so that a 2 can only come from this parse.
        int code = -1;
        EXPECT_FALSE(parse(args, &code).has_value()) << args.join(' ').toStdString();
        EXPECT_EQ(code, 2) << args.join(' ').toStdString();
    }
}

TEST(AppOptions, HelpAndVersionEndTheProgramWithExitCode0)
{
    // No options come back here either, just as for a refusal; only the exit code tells the two
    // apart.
    for (const char* flag : {"--help", "--version"}) {
        int code = -1;
        EXPECT_FALSE(parse({flag}, &code).has_value()) << flag;
        EXPECT_EQ(code, 0) << flag;
    }
}

// The help is read in an 80-column terminal and becomes the man page.
TEST(AppOptions, HelpFitsEightyColumns)
{
    int code = -1;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parse({"--help"}, &code).has_value());
    const QString help = QString::fromStdString(testing::internal::GetCapturedStdout());
    // Without this, an empty capture would pass the width check below, having no long line.
    ASSERT_TRUE(help.contains(QStringLiteral("--sim-fault")));
    for (const QString& line : help.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << line.toStdString();
}
