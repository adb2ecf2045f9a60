// A maker's library that cannot be loaded, or lacks a function: the user is
// told once per library, naming the file and the function; the trace records
// it; the call fails safely and the program goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/Registers.h"
#include "driver/Backend.h"
#include "driver/CardOps.h"
#include "driver/maker/MakerDriver.h"
#include "driver/trace/Trace.h"
#include "tests/maker/Standins.h"

using namespace kx;
using namespace kx::maker;

namespace {

constexpr int16_t kBase = static_cast<int16_t>(0xE000);

// The maker backend on a folder, with what it tells the user and a trace of
// the failures it reports.
struct MakerOn {
    explicit MakerOn(const std::string& dir)
        : backend(MakerSettings{dir, [this](const std::string& t) { messages.push_back(t); },
                                [this](std::string_view library, const kx::Sentence& t) { trace.event(library, t.english()); }})
    {
    }
    CardDriver driver() { return backend.driver(); }

    std::vector<std::string> messages;
    std::ostringstream traceText;
    ManualClock clock;
    TraceLog trace{traceText, clock};
    MakerBackend backend; // last: it tells and traces into the members above
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kNowhere = "/nonexistent/kx4160-maker-libraries";

struct FallbackCase {
    const char* function;
    const char* library;   // the maker's name, as in the trace
    const char* file;      // the file that could not be loaded
    std::function<void(CardDriver)> callAndCheck; // checks the safe answer
};

const FallbackCase kFallbacks[] = {
    {"inportb", "PortKit.DLL", kPortKitFile,
     [](CardDriver d) { EXPECT_EQ(d.io.inportb(static_cast<int16_t>(kBase + reg::kDigitalIn)), 0xFF); }},
    {"outportb", "PortKit.DLL", kPortKitFile,
     [](CardDriver d) { d.io.outportb(static_cast<int16_t>(kBase + reg::kDigitalOut), 0xA5); }},
    {"GetIOBaseByCardNo", "SlotScan.DLL", kSlotScanFile,
     [](CardDriver d) {
         int16_t base = 0x1234;
         int16_t spare = 0x55;
         EXPECT_EQ(d.slotScan.GetIOBaseByCardNo(1, &base, &spare), 0);
         EXPECT_EQ(base, 0x1234);
         EXPECT_EQ(spare, 0x55);
     }},
    {"Initial", "acqdrv.dll", kAcqDrvFile, [](CardDriver d) { EXPECT_EQ(card::initial(d.acq), kNotBound); }},
    {"StartIntr", "acqdrv.dll", kAcqDrvFile,
     [](CardDriver d) { EXPECT_EQ(card::startIntr(d.acq), kNotBound); }},
    {"QueryBuf", "acqdrv.dll", kAcqDrvFile, [](CardDriver d) { EXPECT_EQ(d.acq.QueryBuf(), 0); }},
    {"ADResult", "acqdrv.dll", kAcqDrvFile,
     [](CardDriver d) {
         std::vector<int16_t> buf(kBlockBufElements, 0x777);
         EXPECT_EQ(d.acq.ADResult(buf.data()), kNotBound);
         EXPECT_EQ(buf, std::vector<int16_t>(kBlockBufElements, 0x777)) << "the block buffer is left alone";
     }},
    {"StopIntr", "acqdrv.dll", kAcqDrvFile, [](CardDriver d) { EXPECT_EQ(d.acq.StopIntr(), kNotBound); }},
};

TEST(MissingLibrary, EachCallFailsSafelyAndTheUserIsToldOnceNamingFileAndFunction)
{
    for (const FallbackCase& c : kFallbacks) {
        SCOPED_TRACE(c.function);
        MakerOn maker(kNowhere);
        EXPECT_TRUE(maker.messages.empty()) << "nothing is loaded before the first call";

        c.callAndCheck(maker.driver());
        c.callAndCheck(maker.driver()); // the same answer again, and no second message
        ASSERT_EQ(maker.messages.size(), 1u);
        const std::string& m = maker.messages.front();
        EXPECT_TRUE(contains(m, kNowhere + "/" + c.file)) << m;
        EXPECT_TRUE(contains(m, c.function)) << m;
        EXPECT_TRUE(contains(m, "无法加载")) << m;
        EXPECT_TRUE(contains(m, "--card\u00a0sim")) << "says how to run without the card: " << m;

        const std::string trace = maker.traceText.str();
        EXPECT_TRUE(contains(trace, std::string(c.library) + " cannot load " + kNowhere + "/" + c.file)) << trace;
        EXPECT_TRUE(contains(trace, std::string(c.function) + " not called")) << trace;
    }
}

TEST(MissingLibrary, EachLibraryIsReportedOnceWhateverItsFunctionsAreCalled)
{
    MakerOn maker(kNowhere);
    for (int round = 0; round < 3; ++round)
        for (const FallbackCase& c : kFallbacks) c.callAndCheck(maker.driver());
    ASSERT_EQ(maker.messages.size(), 3u);
    // In the order of first use: PortKit, SlotScan, acqdrv; each message its own library.
    EXPECT_TRUE(contains(maker.messages[0], kPortKitFile) && contains(maker.messages[0], "inportb"));
    EXPECT_TRUE(contains(maker.messages[1], kSlotScanFile) && contains(maker.messages[1], "GetIOBaseByCardNo"));
    EXPECT_TRUE(contains(maker.messages[2], kAcqDrvFile) && contains(maker.messages[2], "Initial"));
}

TEST(MissingLibrary, GoesWithoutTellingWhenNoOneListens)
{
    MakerBackend maker(MakerSettings{kNowhere, {}, {}});
    for (const FallbackCase& c : kFallbacks) c.callAndCheck(maker.driver());
}

// A library file that is there but does not load is not told as missing:
// the message says where it is, and never to put it where it already is.
TEST(UnloadableLibrary, IsToldAsThereButNotLoadable)
{
    const std::string dir = testing::TempDir() + "kx-maker-unloadable";
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/" + kSlotScanFile) << "not a shared library";
    MakerOn maker(dir);
    int16_t base = 0;
    int16_t spare = 0;
    EXPECT_EQ(maker.driver().slotScan.GetIOBaseByCardNo(1, &base, &spare), 0);
    ASSERT_EQ(maker.messages.size(), 1u);
    const std::string& m = maker.messages.front();
    EXPECT_TRUE(contains(m, "无法加载驱动程序库 " + dir + "/" + kSlotScanFile)) << m;
    EXPECT_TRUE(contains(m, "文件 " + dir + "/" + kSlotScanFile + " 已在")) << m;
    EXPECT_FALSE(contains(m, "--maker-lib-dir")) << "the folder is right already: " << m;
    const std::string trace = maker.traceText.str();
    EXPECT_TRUE(contains(trace, dir + "/" + kSlotScanFile + " is there")) << trace;
    std::filesystem::remove_all(dir);
}

// acqdrv present but built without QueryBuf; the card behind it is the
// stand-ins' card.
class MissingFunction : public testing::Test {
protected:
    void SetUp() override { test::StandinCard::get().resetWithManualClock(); }
    MakerOn maker{test::kWithoutQueryBufDir};
    DllDef& acq() { return maker.driver().acq; }
};

TEST_F(MissingFunction, OnlyThatFunctionFailsAndIsReportedOnce)
{
    EXPECT_NE(card::initial(acq()), kNotBound);
    EXPECT_NE(card::startIntr(acq()), kNotBound);
    EXPECT_TRUE(maker.messages.empty());

    test::StandinCard::get().advance(1.1); // blocks are waiting on the card
    for (int i = 0; i < 3; ++i) EXPECT_EQ(acq().QueryBuf(), 0) << "call " << i;

    ASSERT_EQ(maker.messages.size(), 1u);
    const std::string& m = maker.messages.front();
    EXPECT_TRUE(contains(m, test::kWithoutQueryBufDir + "/" + kAcqDrvFile)) << m;
    EXPECT_TRUE(contains(m, "QueryBuf")) << m;
    EXPECT_FALSE(contains(m, "无法加载")) << "the library itself loaded: " << m;

    // The library's other functions still reach the card.
    std::vector<int16_t> buf(kBlockBufElements, 0);
    EXPECT_NE(acq().ADResult(buf.data()), kNotBound);
    EXPECT_NE(acq().StopIntr(), kNotBound);
    EXPECT_EQ(maker.messages.size(), 1u);

    const std::string trace = maker.traceText.str();
    EXPECT_TRUE(contains(trace, "acqdrv.dll has no function QueryBuf")) << trace;
}

// A library that lacks several functions: the user hears of the first one
// only, the record gets every one, and the functions it has still work.
TEST(MissingFunctions, OfOneLibraryAreToldOnceAndRecordedEachTime)
{
    std::vector<std::string> messages;
    std::vector<std::string> records;
    MakerLibrary library(DllDef::kLibrary, kAcqDrvFile,
                         MakerSettings{test::kStandinDir, [&messages](const std::string& t) { messages.push_back(t); },
                                       [&records](std::string_view lib, const kx::Sentence& t) {
                                           records.push_back(std::string(lib) + " " + t.english());
                                       }});
    EXPECT_TRUE(library.function("Initial"));
    EXPECT_FALSE(library.function("NoSuchFunctionOne"));
    EXPECT_FALSE(library.function("NoSuchFunctionTwo"));
    EXPECT_TRUE(library.function("StopIntr")) << "a missing function leaves the others bound";

    ASSERT_EQ(messages.size(), 1u) << "told once per library, not once per function";
    EXPECT_TRUE(contains(messages.front(), "NoSuchFunctionOne")) << messages.front();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(contains(records[0], "acqdrv.dll has no function NoSuchFunctionOne")) << records[0];
    EXPECT_TRUE(contains(records[1], "acqdrv.dll has no function NoSuchFunctionTwo")) << records[1];
}

// Through the program's start-up path: the trace file shows the failure and
// then the call with its safe answer, and the notify hook is the one given.
TEST(MissingLibrary, TraceFileRecordsTheFailureThenTheCall)
{
    const std::string path = testing::TempDir() + "kx-maker-missing.trace";
    std::remove(path.c_str());
    std::vector<std::string> messages;
    BackendOptions o;
    o.kind = BackendKind::Maker;
    o.makerLibDir = kNowhere;
    o.traceFile = path;
    o.notify = [&messages](const std::string& t) { messages.push_back(t); };
    kx::Sentence error;
    {
        auto backend = Backend::create(o, &error);
        ASSERT_TRUE(backend) << error.english();
        EXPECT_EQ(backend->driver().io.inportb(static_cast<int16_t>(kBase + reg::kDigitalIn)), 0xFF);
    }
    std::ifstream in(path);
    std::string header;
    std::string first;
    std::string second;
    std::getline(in, header);
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_TRUE(contains(header, " backend=maker start=")) << header;
    EXPECT_TRUE(contains(first, "PortKit.DLL cannot load")) << first;
    EXPECT_TRUE(contains(second, "PortKit.DLL inportb port=E007 -> 00FF")) << second;
    EXPECT_EQ(messages.size(), 1u);
    std::remove(path.c_str());
}

// The user is told in the language of --language, through the start-up path.
TEST(MissingLibrary, IsToldInTheLanguageAskedFor)
{
    const std::string file = kNowhere + "/" + kPortKitFile;
    const struct {
        Language language;
        std::string begins;
        std::string ends;
    } cases[] = {
        {Language::Chinese,
         "无法加载驱动程序库 " + file + "，函数 inportb 无法调用，本次运行中此库的功能都不可用。" +
             "请用 --maker-lib-dir 指定该文件所在的文件夹。（",
         "）没有板卡或驱动程序库时，可加参数 --card\u00a0sim 在模拟板卡上运行。"},
        {Language::English,
         "Cannot load the driver library " + file + ", so inportb cannot be called; none of this library's "
             "functions work in this run. Give the file's folder with --maker-lib-dir. (",
         ") Without a card or its libraries, --card\u00a0sim runs the program on a simulated card."},
    };
    for (const auto& c : cases) {
        std::vector<std::string> messages;
        BackendOptions o;
        o.kind = BackendKind::Maker;
        o.makerLibDir = kNowhere;
        o.language = c.language;
        o.notify = [&messages](const std::string& t) { messages.push_back(t); };
        kx::Sentence error;
        auto backend = Backend::create(o, &error);
        ASSERT_TRUE(backend) << error.english();
        backend->driver().io.inportb(static_cast<int16_t>(kBase + reg::kDigitalIn));
        ASSERT_EQ(messages.size(), 1u);
        const std::string& m = messages.front();
        EXPECT_EQ(m.substr(0, c.begins.size()), c.begins);
        EXPECT_TRUE(m.size() > c.begins.size() + c.ends.size() && m.substr(m.size() - c.ends.size()) == c.ends) << m;
    }
}

} // namespace
