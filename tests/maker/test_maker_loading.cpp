// How the maker backend finds and binds its libraries: at the first call of
// one of a library's functions, by undecorated name, from one folder given
// by absolute path and never from the current directory.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "driver/CardOps.h"
#include "driver/maker/DynamicLibrary.h"
#include "driver/maker/Exports.h"
#include "driver/maker/MakerDriver.h"
#include "tests/maker/Standins.h"

using namespace kx;
using namespace kx::maker;

namespace {

std::string standin(const char* file) { return test::kStandinDir + "/" + file; }

bool isLoaded(const char* file)
{
    void* h = dlopen(standin(file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h); // only the reference just taken
    return h != nullptr;
}

const char* fileOf(const char* library)
{
    const std::string name = library;
    if (name == IoDef::kLibrary) return kPortKitFile;
    if (name == ModuleSlotScanDef::kLibrary) return kSlotScanFile;
    return kAcqDrvFile;
}

TEST(MakerBinding, EachLibraryIsLoadedAtTheFirstCallOfOneOfItsFunctions)
{
    test::StandinCard::get().resetWithManualClock();
    ASSERT_FALSE(isLoaded(kPortKitFile) || isLoaded(kSlotScanFile) || isLoaded(kAcqDrvFile))
        << "a stand-in was already loaded before this test";
    MakerBackend maker(MakerSettings{test::kStandinDir, {}, {}});
    EXPECT_FALSE(isLoaded(kPortKitFile) || isLoaded(kSlotScanFile) || isLoaded(kAcqDrvFile))
        << "nothing is loaded at start-up";

    int16_t base = 0;
    int16_t spare = 0;
    EXPECT_NE(maker.driver().slotScan.GetIOBaseByCardNo(1, &base, &spare), 0);
    EXPECT_TRUE(isLoaded(kSlotScanFile));
    EXPECT_FALSE(isLoaded(kPortKitFile));
    EXPECT_FALSE(isLoaded(kAcqDrvFile));

    maker.driver().io.inportb(static_cast<int16_t>(base + 7));
    EXPECT_TRUE(isLoaded(kPortKitFile));
    EXPECT_FALSE(isLoaded(kAcqDrvFile));

    maker.driver().acq.StopIntr();
    EXPECT_TRUE(isLoaded(kAcqDrvFile));
}

TEST(MakerBinding, BareAndRelativeNamesAreNeverSearched)
{
    // Even with the stand-ins in the current directory, only an absolute path loads.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(test::kStandinDir);
    for (const char* name : {"libPortKit.so", "./libPortKit.so", "../standin/libPortKit.so"}) {
        DynamicLibrary lib;
        LoadFailure failure;
        EXPECT_FALSE(lib.load(name, &failure)) << name;
        EXPECT_FALSE(lib.loaded()) << name;
        EXPECT_FALSE(failure.system.empty()) << name;
    }
    std::filesystem::current_path(before);

    DynamicLibrary lib;
    LoadFailure failure;
    ASSERT_TRUE(lib.load(standin(kPortKitFile), &failure)) << failure.system;
    EXPECT_NE(lib.function("inportb"), nullptr);
    EXPECT_EQ(lib.function("inportb@4"), nullptr) << "exports are undecorated";
    EXPECT_EQ(lib.function("GetIOBaseByCardNo"), nullptr) << "each function in its own library";
}

TEST(MakerBinding, LibraryFolderIsMadeAbsoluteOnceAtStartUp)
{
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    fs::current_path("/tmp");
    EXPECT_EQ(MakerBackend::resolveLibDir("kx/lib"), "/tmp/kx/lib");
    EXPECT_EQ(MakerBackend::resolveLibDir("./kx/../lib"), "/tmp/lib");
    fs::current_path(before);
    EXPECT_EQ(MakerBackend::resolveLibDir("/opt/kx"), "/opt/kx");
    // None given: the program's own folder, where Windows looks first.
    EXPECT_EQ(MakerBackend::resolveLibDir(""), fs::read_symlink("/proc/self/exe").parent_path().string());
}

// Every function of the interface, called or not, is exported by the
// stand-in of its own library under its plain name.
TEST(StandinLibraries, ExportEveryFunctionOfTheInterfaceUndecorated)
{
    auto checkAll = [](const auto& table, const char* kind) {
        for (const Export& e : table) {
            DynamicLibrary lib;
            LoadFailure failure;
            ASSERT_TRUE(lib.load(standin(fileOf(e.library)), &failure)) << failure.system;
            EXPECT_NE(lib.function(e.function), nullptr) << kind << " " << e.library << " " << e.function;
        }
    };
    checkAll(kCalledExports, "called");
    checkAll(kUnusedExports, "never called");
}

} // namespace

TEST(StandinLibraries, TakeTheBenchWiringFromTheEnvironment)
{
    // With KX_STANDIN_WIRING naming counter1 on channel 3, a programmed
    // counter 1 shows there as a square wave; without it, the program's sine.
    auto channel3Spread = [](const char* wiring) {
        if (wiring)
            setenv("KX_STANDIN_WIRING", wiring, 1);
        else
            unsetenv("KX_STANDIN_WIRING");
        test::StandinCard::get().resetWithManualClock();
        MakerBackend maker(MakerSettings{test::kStandinDir, {}, {}});
        CardDriver d = maker.driver();
        card::holdLow(d.io, static_cast<int16_t>(0xE000), card::Counter::Counter1);
        d.acq.Initial(0x140, 5, 0, 0);
        d.acq.StartIntr(10, 200, 0, 4, 1000, 0, 1);
        test::StandinCard::get().advance(0.2);
        int16_t block[kBlockBufElements] = {};
        EXPECT_EQ(d.acq.ADResult(block), 0);
        d.acq.StopIntr();
        int lo = 4095;
        int hi = 0;
        for (int s = 0; s < 200; ++s) {
            lo = std::min<int>(lo, block[1 + 4 * s + 2]);
            hi = std::max<int>(hi, block[1 + 4 * s + 2]);
        }
        return hi - lo;
    };
    EXPECT_LT(channel3Spread("da0,da1,counter1,counter2"), 10); // held low: noise only
    EXPECT_GT(channel3Spread(nullptr), 1000);                   // the sine
    EXPECT_GT(channel3Spread("da0,da1,bogus"), 1000);           // not a wiring: the default, and a message
    unsetenv("KX_STANDIN_WIRING");
    test::StandinCard::get().resetWithManualClock();
}

TEST(StandinLibraries, TakeTheDriversFaultsFromTheEnvironment)
{
    // KX_STANDIN_FAULTS names the simulated card's faults: here the driver's
    // first QueryBuf fails and its first ADResult writes nothing.
    const auto firstCalls = [](const char* faults) {
        setenv("KX_STANDIN_FAULTS", faults, 1);
        test::StandinCard::get().resetWithManualClock();
        MakerBackend maker(MakerSettings{test::kStandinDir, {}, {}});
        CardDriver d = maker.driver();
        d.acq.Initial(0x140, 5, 0, 0);
        d.acq.StartIntr(10, 200, 0, 4, 1000, 0, 1);
        test::StandinCard::get().advance(0.2);
        const int16_t first = d.acq.QueryBuf();
        const int16_t second = d.acq.QueryBuf();
        int16_t block[kBlockBufElements];
        std::fill(std::begin(block), std::end(block), int16_t{-1});
        EXPECT_EQ(d.acq.ADResult(block), 0);
        d.acq.StopIntr();
        return std::tuple{first, second, block[1]};
    };
    EXPECT_EQ(firstCalls("querybuf-error=1,empty-take=1"), std::tuple(int16_t{-1}, int16_t{1}, int16_t{-1}));
    const auto [first, second, sample] = firstCalls("bogus=1");  // not a fault: left out, with a message
    EXPECT_EQ(first, 1);
    EXPECT_NE(sample, -1);
    unsetenv("KX_STANDIN_FAULTS");
    test::StandinCard::get().resetWithManualClock();
}

TEST(StandinLibraries, LoseTheBlockTheEnvironmentNamesWithoutAWord)
{
    // A block completes every 0.2 s; QueryBuf's count at 0.2, 0.4 and 0.6 s,
    // each block taken as it is counted.
    const struct {
        const char* faults;
        std::vector<int16_t> counts;
    } cases[] = {{"notice-delay=0:0", {1, 1, 1}}, {"drop-block=2", {1, 0, 1}}};
    for (const auto& c : cases) {
        setenv("KX_STANDIN_FAULTS", c.faults, 1);
        test::StandinCard::get().resetWithManualClock();
        MakerBackend maker(MakerSettings{test::kStandinDir, {}, {}});
        CardDriver d = maker.driver();
        d.acq.Initial(0x140, 5, 0, 0);
        d.acq.StartIntr(10, 200, 0, 4, 1000, 0, 1);
        std::vector<int16_t> counts;
        for (int i = 0; i < 3; ++i) {
            test::StandinCard::get().advance(0.2);
            counts.push_back(d.acq.QueryBuf());
            int16_t block[kBlockBufElements];
            for (int16_t k = 0; k < counts.back(); ++k) d.acq.ADResult(block);
        }
        EXPECT_EQ(counts, c.counts) << c.faults;
        d.acq.StopIntr();
    }
    unsetenv("KX_STANDIN_FAULTS");
    test::StandinCard::get().resetWithManualClock();
}

TEST(StandinLibraries, TakeALateDriversDelaysFromTheEnvironmentOnTheirClock)
{
    // A block completes every 0.2 s; what QueryBuf counts at 0.2 s and, after
    // one ADResult at 0.26 s and 0.1 s more, at 0.36 s (or later, where
    // ADResult took its time).
    const struct {
        const char* faults;
        int16_t atFirst, afterTake;
    } cases[] = {
        {"notice-delay=0:0", 1, 0},
        {"notice-delay=50:50", 0, 0},  // the first block counted only at 0.25 s
        {"adresult-delay=100", 1, 1},  // the take ends at 0.36 s: at 0.46 s the second block is in
        {"adresult-delay=30", 1, 0},
    };
    for (const auto& c : cases) {
        setenv("KX_STANDIN_FAULTS", c.faults, 1);
        test::StandinCard::get().resetWithManualClock();
        MakerBackend maker(MakerSettings{test::kStandinDir, {}, {}});
        CardDriver d = maker.driver();
        d.acq.Initial(0x140, 5, 0, 0);
        d.acq.StartIntr(10, 200, 0, 4, 1000, 0, 1);
        test::StandinCard::get().advance(0.2);
        EXPECT_EQ(d.acq.QueryBuf(), c.atFirst) << c.faults;
        test::StandinCard::get().advance(0.06);
        int16_t block[kBlockBufElements];
        d.acq.ADResult(block);
        test::StandinCard::get().advance(0.1);
        EXPECT_EQ(d.acq.QueryBuf(), c.afterTake) << c.faults;
        d.acq.StopIntr();
    }
    unsetenv("KX_STANDIN_FAULTS");
    test::StandinCard::get().resetWithManualClock();
}

TEST(StandinLibraries, TakeTheResultStyleAndTheLocatorsBaseFromTheEnvironment)
{
    // What the driver's calls return on success, and the base the locator
    // reports, cross the C interface as the simulated card gives them.
    const struct {
        const char* faults;
        int16_t base;
        std::vector<int32_t> results; // Initial, StartIntr, ADResult, StopIntr
    } cases[] = {
        {"result-style=one", -8192, {1, 1, 1, 1}},
        {"result-style=count", -8192, {0, 0, 800, 0}},
        {"result-style=zero,locator-base=FFF8", static_cast<int16_t>(0xFFF8), {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        setenv("KX_STANDIN_FAULTS", c.faults, 1);
        test::StandinCard::get().resetWithManualClock();
        MakerBackend maker(MakerSettings{test::kStandinDir, {}, {}});
        CardDriver d = maker.driver();
        int16_t base = 0;
        int16_t spare = 0;
        EXPECT_EQ(d.slotScan.GetIOBaseByCardNo(1, &base, &spare), 1) << c.faults;
        EXPECT_EQ(base, c.base) << c.faults;
        std::vector<int32_t> results;
        results.push_back(d.acq.Initial(0x140, 5, 0, 0));
        results.push_back(d.acq.StartIntr(10, 200, 0, 4, 1000, 0, 1));
        test::StandinCard::get().advance(0.2);
        EXPECT_EQ(d.acq.QueryBuf(), 1) << c.faults;
        int16_t block[kBlockBufElements];
        results.push_back(d.acq.ADResult(block));
        results.push_back(d.acq.StopIntr());
        EXPECT_EQ(results, c.results) << c.faults;
    }
    unsetenv("KX_STANDIN_FAULTS");
    test::StandinCard::get().resetWithManualClock();
}
