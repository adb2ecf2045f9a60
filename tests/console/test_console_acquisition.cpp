// The main window's A/D button and the acquisition window it opens: one
// window, its acquisition stopped by the main window's Exit, and the card of
// the last lookup named in a recording.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <string>
#include <vector>

#include "acquisition/FrmMultiBuf.h"
#include "app/StopSignalWatch.h"
#include "console/TestKX4160.h"
#include "tests/widgets/Bench.h"
#include "tests/widgets/FileText.h"

using namespace kx;
using namespace kx::test;

namespace {

using Calls = std::vector<std::string>;

// The acquisition driver's calls in a bench trace, by name.
std::vector<std::string> acqCalls(const Bench& bench)
{
    std::vector<std::string> names;
    for (const std::string& line : bench.calls()) {
        const std::string lib = "acqdrv.dll ";
        if (line.rfind(lib, 0) == 0) names.push_back(line.substr(lib.size(), line.find(' ', lib.size()) - lib.size()));
    }
    return names;
}

} // namespace

TEST(AcqFromMainWindow, ADButtonOpensOneWindowAndExitStopsItsAcquisition)
{
    Bench bench;
    TestKX4160 main(bench.driver(), bench.acquisition);
    main.show();
    bench.clearTrace();

    click(main, "cmdAD");
    FrmMultiBuf* acqWindow = main.acquisitionWindow();
    ASSERT_NE(acqWindow, nullptr);
    EXPECT_TRUE(acqWindow->isVisible());
    EXPECT_EQ(acqCalls(bench), Calls{"Initial"});
    EXPECT_EQ(bench.acquisition.RingBlocks, 20); // the state the program passes in

    click(*acqWindow, "cmdStart");
    click(main, "cmdAD"); // already open: shown again, no new load
    EXPECT_EQ(main.acquisitionWindow(), acqWindow);
    EXPECT_EQ(acqCalls(bench), (Calls{"Initial", "StartIntr"}));

    bench.clearTrace();
    click(main, "Command_exit");
    EXPECT_EQ(acqCalls(bench), Calls{"StopIntr"});
}

TEST(AcqRecordingFromMainWindow, HeaderNamesTheCardOfTheMainWindowsLastLookup)
{
    sim::SimConfig config;
    config.cards = {sim::CardEntry{1, static_cast<int16_t>(0xE000)}, sim::CardEntry{2, static_cast<int16_t>(0xD800)}};
    Bench bench(config);
    TestKX4160 main(bench.driver(), bench.acquisition); // looks up card 1 on opening
    main.show();
    click(main, "cmdAD");
    FrmMultiBuf* acqWindow = main.acquisitionWindow();
    ASSERT_NE(acqWindow, nullptr);
    QTemporaryDir dir;
    QString path;
    acqWindow->setRecordFileChooser([&](const QString&) { return path; });
    click(*acqWindow, "cmdStart");

    const struct {
        const char* lookUp; // nullptr: the lookup at opening
        const char* header;
    } cases[] = {{nullptr, "# card number,1\n# base address,E000\n"}, {"2", "# card number,2\n# base address,D800\n"}};
    for (const auto& c : cases) {
        if (c.lookUp) {
            type(main, "txtCardNo", QString::fromLatin1(c.lookUp));
            click(main, "cmdIOBase");
        }
        path = dir.filePath(QStringLiteral("card%1.csv").arg(c.lookUp ? c.lookUp : "1"));
        click(*acqWindow, "cmdRecord");
        ASSERT_TRUE(acqWindow->isRecording()) << c.header;
        click(*acqWindow, "cmdRecord");
        const std::string header = fileText(path);
        EXPECT_NE(header.find(c.header), std::string::npos) << header;
    }
    click(*acqWindow, "cmdExit");
}

// How the program ends on a trace it can no longer write: every window
// closed first, as the user would, so that a recording is finished.
TEST(AcqRecordingFromMainWindow, ClosingEveryWindowEndsARunningRecordingWithItsRunRecord)
{
    Bench bench;
    TestKX4160 main(bench.driver(), bench.acquisition);
    main.show();
    click(main, "cmdAD");
    FrmMultiBuf* acqWindow = main.acquisitionWindow();
    ASSERT_NE(acqWindow, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("running.csv"));
    acqWindow->setRecordFileChooser([&](const QString&) { return path; });
    click(*acqWindow, "cmdStart");
    click(*acqWindow, "cmdRecord");
    ASSERT_TRUE(acqWindow->isRecording());

    QApplication::closeAllWindows();
    EXPECT_FALSE(acqWindow->isRecording());
    const std::string text = fileText(path);
    EXPECT_NE(text.rfind("\n# run record,"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
}

// SIGTERM ends the program as closing its windows does: the acquisition
// stopped, the recording finished with its run record; nothing is done in
// the handler, all of it in the event loop.
TEST(AcqRecordingFromMainWindow, SigtermClosesEveryWindowFromTheEventLoopAsAUsersCloseDoes)
{
    Bench bench;
    TestKX4160 main(bench.driver(), bench.acquisition);
    main.show();
    click(main, "cmdAD");
    FrmMultiBuf* acqWindow = main.acquisitionWindow();
    ASSERT_NE(acqWindow, nullptr);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("running.csv"));
    acqWindow->setRecordFileChooser([&](const QString&) { return path; });
    click(*acqWindow, "cmdStart");
    click(*acqWindow, "cmdRecord");
    ASSERT_TRUE(acqWindow->isRecording());
    int stops = 0;
    QObject owner;
    watchStopSignals(&owner, [&stops] {
        ++stops;
        QApplication::closeAllWindows();
    });
    bench.clearTrace();

    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(acqWindow->isRecording()) << "the handler itself closed a window";
    QElapsedTimer waited;
    waited.start();
    while (acqWindow->isVisible() && waited.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(acqWindow->isVisible());
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(acqWindow->isRecording());
    // A tick of the acquisition may come before the signal's turn in the loop.
    const Calls calls = acqCalls(bench);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "StopIntr");
    const std::string text = fileText(path);
    EXPECT_NE(text.rfind("\n# run record,"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
}
