// The signal area of the acquisition window: the waveform of the newest
// block, its statistics, the run's received and lost blocks, and recording.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "acquisition/PlotFrame.h"
#include "acquisition/WaveformView.h"
#include "common/Volts.h"
#include "driver/trace/Trace.h"
#include "tests/acquisition/AcqWindowTest.h"
#include "tests/acquisition/StatsReference.h"
#include "tests/widgets/FileText.h"

using namespace kx;
using namespace kx::test;

namespace {

using Calls = std::vector<std::string>;

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == QEvent::Paint;
        return false;
    }
    int count = 0;
};

// A code in volts as the chart draws it: the card's scale, in single precision.
double chartVolts(int code) { return static_cast<float>((code - 2048) / 4095.0 * 10); }

// The rows a block gives in the file, formatted by printf's rules.
std::string referenceRows(const std::vector<int16_t>& block, int blockNo)
{
    QString rows;
    for (int s = 0; s < 200; ++s) {
        rows += QString::asprintf("%d,%d,%.6f", blockNo, s, ((blockNo - 1) * 200 + s) / 1000.0);
        for (int c = 0; c < 4; ++c) {
            const int code = block[static_cast<size_t>(4 * s + c)];
            rows += QString::asprintf(",%d,%.4f", code, referenceVoltsOf(code));
        }
        rows += '\n';
    }
    return rows.toStdString();
}

// The header of a recording begun at `recordingStart`, of an acquisition started at 14:07:09.
std::string headerOf(const char* recordingStart)
{
    return std::string("# kx4160-test A/D recording\n"
                       "# card number,3\n"
                       "# base address,E000\n"
                       "# scan rate (scans/s),1000\n"
                       "# channels,4\n"
                       "# start,2024-03-05 14:07:09\n"
                       "# recording start,") +
           recordingStart + "\nblock,scan,time_s,code1,volts1,code2,volts2,code3,volts3,code4,volts4\n";
}
const std::string kHeader = headerOf("2024-03-05 14:07:09");

// Each channel its own shape; channel 3 clips at full scale for the first 60 scans.
const std::vector<int16_t> kBlockA =
    blockOf([](int c, int s) { return std::array{2048 + s, 4095 - 3 * s, s < 60 ? 4095 : 3900, (s % 2) * 4095}[c]; });
const std::vector<int16_t> kBlockB = blockOf([](int c, int s) { return 1000 + 10 * c + s % 7; });
const std::vector<int16_t> kBlockC = blockOf([](int c, int) { return std::array{2048, 4095, 0, 3000}[c]; });

class AcqSignals : public AcqWindowTest {
protected:
    void SetUp() override
    {
        clock.set(50.0);
        w.setClock(clock);
        w.setWallClock([this] { return wallNow; });
        w.setRecordFileChooser([this](const QString& suggested) {
            suggestions << suggested;
            return chosen;
        });
        w.setCardInfo(3, static_cast<int16_t>(0xE000));
        ASSERT_TRUE(dir.isValid());
        AcqWindowTest::SetUp();
        start();
        takeCalls();
    }

    WaveformView* view() const { return child<WaveformView>(w, "chartWave"); }
    const QList<QPointF>& points(int c) const { return view()->points(c); }

    // The table's cell of a kind ("Min", "Max", "Mean", "Pp") for channel c.
    QString cell(const char* kind, int c) const
    {
        return text(QStringLiteral("lblStat%1_%2").arg(QLatin1String(kind)).arg(c).toLatin1().constData());
    }

    QPushButton* recordButton() const { return child<QPushButton>(w, "cmdRecord"); }

    QDateTime wallNow{QDate(2024, 3, 5), QTime(14, 7, 9)};

    // Recording is off again, and one box names the file and says what follows.
    void expectRecordingStoppedWithMessage(const QString& path, const QString& saying) const
    {
        EXPECT_FALSE(w.isRecording());
        EXPECT_FALSE(recordButton()->isChecked());
        EXPECT_EQ(recordButton()->text(), QStringLiteral("记录"));
        const std::vector<QMessageBox*> boxes = openMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0]->text().contains(path)) << boxes[0]->text().toStdString();
        EXPECT_TRUE(boxes[0]->text().contains(saying)) << boxes[0]->text().toStdString();
    }

    // Turns recording on into the folder's file `name`, as the dialog answers.
    QString record(const QString& name)
    {
        chosen = name.isEmpty() ? QString() : dir.filePath(name);
        click(w, "cmdRecord");
        return chosen;
    }

    ManualClock clock;
    QTemporaryDir dir;
    QString chosen;
    QStringList suggestions;
};

} // namespace

TEST_F(AcqSignals, ChartShowsTheNewestBlockInVoltsAgainstMilliseconds)
{
    acq.blocks.push_back(kBlockB);
    acq.blocks.push_back(kBlockA);
    tick(2);
    const ChannelTables& t = w.channelTables();
    for (int c = 0; c < 4; ++c) {
        const QList<QPointF>& trace = points(c);
        ASSERT_EQ(trace.size(), 200) << "channel " << c;
        for (int s = 0; s < 200; ++s) {
            const int code = kBlockA[static_cast<size_t>(4 * s + c)];
            // Scan s at s x 1000 / 1000 scans per second.
            ASSERT_EQ(trace[s].x(), s * 1000.0 / 1000) << "channel " << c << " scan " << s;
            ASSERT_EQ(trace[s].y(), chartVolts(code)) << "channel " << c << " scan " << s;
            ASSERT_EQ(trace[s].y(), codeToVolts(static_cast<int32_t>(t.sample(c, s))))
                << "channel " << c << " scan " << s;
        }
        EXPECT_EQ(WaveformView::traceName(c), QStringLiteral("通道%1").arg(c + 1));
    }

    // The time axis: one block's time.
    EXPECT_EQ(view()->timeSpan(), 200 * 1000.0 / 1000);
}

// Each channel held at one level: its trace is drawn as a level line in its
// own colour, higher for more volts, on one linear scale.
TEST_F(AcqSignals, ChartDrawsEachTraceAtItsLevelInItsColour)
{
    acq.blocks.push_back(kBlockC); // 0 V, 4.999 V, -5.001 V, 2.325 V
    tick(1);
    const QImage image = view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::array<int, 4> row{};
    for (int c = 0; c < 4; ++c) {
        const QRgb colour = WaveformView::traceColour(c).rgb();
        int best = -1, bestCount = 0;
        for (int y = 0; y < image.height(); ++y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour;
            if (count > bestCount) best = y, bestCount = count;
        }
        // A level line across most of the plot, not the legend's swatch.
        EXPECT_GT(bestCount, image.width() / 2) << "channel " << c;
        row[static_cast<size_t>(c)] = best;
    }
    EXPECT_LT(row[1], row[3]);
    EXPECT_LT(row[3], row[0]);
    EXPECT_LT(row[0], row[2]);
    // The range's ends lie inside the frame, apart from its lines: the
    // traces at 4.999 V and -5.001 V are seen.
    std::vector<int> frameRows;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == plotframe::frameColour().rgb();
        if (count > image.width() / 2) frameRows.push_back(y);
    }
    ASSERT_EQ(frameRows.size(), 2u);
    EXPECT_GE(row[1], frameRows[0] + 2);
    EXPECT_LE(row[2], frameRows[1] - 2);
    const double perVolt = (row[0] - row[1]) / 4.999;
    EXPECT_NEAR(row[2] - row[0], 5.001 * perVolt, 1.0);
    EXPECT_NEAR(row[0] - row[3], 2.325 * perVolt, 1.0);
}

TEST_F(AcqSignals, TickThatDrainsNothingLeavesTheChartAndTableUntouched)
{
    acq.blocks.push_back(kBlockA);
    tick(1);
    std::vector<QList<QPointF>> before;
    for (int c = 0; c < 4; ++c) before.push_back(points(c));
    QCoreApplication::processEvents(); // that block's repaint
    QSignalSpy replaced(view(), &WaveformView::tracesReplaced);
    PaintCounter paints(view());
    const QString mean0 = cell("Mean", 0);

    for (int16_t n : {int16_t{0}, int16_t{-1}}) {
        tick(n);
        QCoreApplication::processEvents();
        EXPECT_EQ(replaced.count(), 0) << "n = " << n;
        EXPECT_EQ(paints.count, 0) << "n = " << n;
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(points(c), before[static_cast<size_t>(c)]) << "n = " << n << ", channel " << c;
        EXPECT_EQ(cell("Mean", 0), mean0) << "n = " << n;
    }

    // The next block is drawn again, once however many blocks the tick takes.
    tick(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(replaced.count(), 1);
    EXPECT_EQ(paints.count, 1);
}

TEST_F(AcqSignals, TableShowsEachChannelsStatisticsOfTheNewestBlock)
{
    for (int c = 0; c < 4; ++c)
        for (const char* kind : {"Min", "Max", "Mean", "Pp"}) EXPECT_EQ(cell(kind, c), "-") << kind << c;

    acq.blocks.push_back(kBlockB);
    acq.blocks.push_back(kBlockA);
    tick(2);
    for (int c = 0; c < 4; ++c) {
        std::vector<double> codes;
        for (int s = 0; s < 200; ++s) codes.push_back(kBlockA[static_cast<size_t>(4 * s + c)]);
        const ChannelStats want = referenceStats(codes);
        EXPECT_EQ(cell("Min", c), QString::number(want.min, 'f', 3)) << "channel " << c;
        EXPECT_EQ(cell("Max", c), QString::number(want.max, 'f', 3)) << "channel " << c;
        EXPECT_EQ(cell("Mean", c), QString::number(want.mean, 'f', 3)) << "channel " << c;
        EXPECT_EQ(cell("Pp", c), QString::number(want.peakToPeak, 'f', 3)) << "channel " << c;
    }
    // The clipped channel tops out at full scale, 4.999 V.
    EXPECT_EQ(cell("Max", 2), "4.999");
    EXPECT_EQ(cell("Pp", 3), "10.000");
}

TEST_F(AcqSignals, AMeanThatRoundsToZeroShowsWithoutASign)
{
    // One sample one code low: the mean is -0.000012 V, shown as 0.000.
    std::vector<int16_t> block(800, 2048);
    block[0] = 2047;
    acq.blocks.push_back(block);
    tick(1);
    EXPECT_EQ(cell("Mean", 0), "0.000");
    EXPECT_EQ(cell("Min", 0), "-0.002");
}

TEST_F(AcqSignals, RunCountsReceivedAndLostBlocksAndTheirRateSinceStart)
{
    EXPECT_EQ(text("lblRunBlocks"), "0");
    const struct {
        int16_t n;
        int received, lost;
    } ticks[] = {{3, 3, 0}, {12, 13, 2}, {0, 13, 2}, {15, 23, 7}}; // a lap's repeats are not received again
    double elapsed = 0;
    for (const auto& t : ticks) {
        clock.advance(0.5);
        elapsed += 0.5;
        tick(t.n);
        EXPECT_EQ(text("lblRunBlocks"), QString::number(t.received)) << "n = " << t.n;
        EXPECT_EQ(text("lblRunLost"), QString::number(t.lost)) << "n = " << t.n;
        EXPECT_EQ(text("lblRunRate"), QString::number(t.received / elapsed, 'f', 2)) << "n = " << t.n;
    }
    EXPECT_EQ(w.runRecord().lost(), 2 + 5);

    // A new Start is a new run; the window's block counter goes on.
    start();
    EXPECT_EQ(text("lblRunBlocks"), "0");
    EXPECT_EQ(text("lblRunLost"), "0");
    EXPECT_EQ(text("lblRunRate"), "0.00");
    clock.advance(2.0);
    tick(4);
    EXPECT_EQ(text("lblRunRate"), "2.00");
    EXPECT_EQ(text("lblBlock"), " 34");
}

TEST_F(AcqSignals, AStalledTickShowsTheMostWaitingAndTheLongestIntervalAndEndsTheRecording)
{
    EXPECT_EQ(text("lblRunMaxWaiting"), "0");
    EXPECT_EQ(text("lblRunMaxInterval"), "0.000");
    const QString path = record("stall.csv");
    // Ticks every 0.5 s at 5 blocks a second, then the window hangs for 3 s:
    // 15 blocks come due into the driver's 10 buffers.
    const struct {
        double after;
        int16_t n;
        const char* waiting;
        const char* interval;
    } ticks[] = {{0.5, 2, "2", "0.500"}, {0.5, 3, "3", "0.500"}, {3.0, 15, "15", "3.000"}, {0.5, 2, "15", "3.000"}};
    for (const auto& t : ticks) {
        clock.advance(t.after);
        tick(t.n);
        EXPECT_EQ(text("lblRunMaxWaiting"), t.waiting) << "n = " << t.n;
        EXPECT_EQ(text("lblRunMaxInterval"), t.interval) << "n = " << t.n;
    }
    EXPECT_EQ(w.runRecord().expected(), 22); // 4.5 s at 5 blocks/s
    click(w, "cmdRecord");
    const std::string file = fileText(path);
    const std::string last = "# run record,expected 22,received 17,lost 5,largest waiting 15,longest interval (s) 3.000\n";
    ASSERT_GE(file.size(), last.size());
    EXPECT_EQ(file.substr(file.size() - last.size()), last);

    // A new Start is a new record.
    start();
    EXPECT_EQ(text("lblRunMaxWaiting"), "0");
    EXPECT_EQ(text("lblRunMaxInterval"), "0.000");
}

TEST_F(AcqSignals, RecordingOfTwoTicksIsTheHeaderAndARowPerScan)
{
    EXPECT_TRUE(recordButton()->isEnabled());
    EXPECT_EQ(recordButton()->text(), QStringLiteral("记录"));
    const QString path = record("run.csv");
    ASSERT_TRUE(w.isRecording());
    EXPECT_EQ(recordButton()->text(), QStringLiteral("停止记录"));
    EXPECT_TRUE(recordButton()->isChecked());
    EXPECT_EQ(fileText(path), kHeader);

    acq.blocks.push_back(kBlockA);
    tick(1);
    // On disk at the end of the tick, the file still open.
    EXPECT_EQ(fileText(path), kHeader + referenceRows(kBlockA, 1));

    acq.blocks.push_back(kBlockB);
    acq.blocks.push_back(kBlockC);
    tick(2);
    tick(0);
    const std::string want =
        kHeader + referenceRows(kBlockA, 1) + referenceRows(kBlockB, 2) + referenceRows(kBlockC, 3);
    EXPECT_EQ(fileText(path), want);

    // The first and last rows, written out.
    EXPECT_NE(want.find("\n1,0,0.000000,2048,0.0000,4095,4.9988,4095,4.9988,0,-5.0012\n"), std::string::npos);
    EXPECT_NE(want.find("\n3,199,0.599000,2048,0.0000,4095,4.9988,0,-5.0012,3000,2.3248\n"), std::string::npos);

    // Stopping ends the file with the run's record (the test's clock stands
    // still: no block is due by it yet).
    click(w, "cmdRecord");
    EXPECT_FALSE(w.isRecording());
    EXPECT_EQ(recordButton()->text(), QStringLiteral("记录"));
    EXPECT_FALSE(recordButton()->isChecked());
    tick(1);
    EXPECT_EQ(fileText(path),
              want + "# run record,expected 0,received 3,lost 0,largest waiting 2,longest interval (s) 0.000\n");
    EXPECT_TRUE(openMessageBoxes().empty());
}

// The name goes to the file layer as UTF-8, the wide API's input on Windows.
TEST_F(AcqSignals, RecordingGoesIntoAFolderNamedInChinese)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("采集 记录")));
    const QString path = record(QStringLiteral("采集 记录/第1次.csv"));
    ASSERT_TRUE(w.isRecording());
    acq.blocks.push_back(kBlockA);
    tick(1);
    click(w, "cmdRecord");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(fileText(path), kHeader + referenceRows(kBlockA, 1) +
                                  "# run record,expected 0,received 1,lost 0,largest waiting 1,longest interval (s) "
                                  "0.000\n");
    EXPECT_TRUE(openMessageBoxes().empty());
}

TEST_F(AcqSignals, RecordingStartedLateCountsBlocksAndTimeFromStart)
{
    tick(2);
    wallNow = wallNow.addSecs(75);
    const QString path = record("late.csv");
    acq.blocks.push_back(kBlockC);
    tick(1);
    EXPECT_EQ(fileText(path), headerOf("2024-03-05 14:08:24") + referenceRows(kBlockC, 3));
}

TEST_F(AcqSignals, RecordingStartIsWhenTheFileOpensThoughTheChooserStayedOpen)
{
    const QString path = dir.filePath(QStringLiteral("slow.csv"));
    w.setRecordFileChooser([&](const QString& suggested) {
        suggestions << suggested;
        wallNow = wallNow.addSecs(20); // the user took 20 s over the dialog
        return path;
    });
    click(w, "cmdRecord");
    ASSERT_TRUE(w.isRecording());
    // The name was suggested when 记录 was clicked; the file began 20 s later.
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(QFileInfo(suggestions[0]).fileName(), QStringLiteral("kx4160-20240305-140709.csv"));
    EXPECT_EQ(fileText(path), headerOf("2024-03-05 14:07:29"));
}

TEST_F(AcqSignals, ALappedTickRecordsTheSurvivorsOnceAfterAMarkForTheLostOnes)
{
    const QString path = record("lapped.csv");
    acq.blocks.push_back(kBlockA);
    tick(1); // block 1
    // Twelve waiting: blocks 2 and 3 were overwritten; the driver hands over
    // blocks 4..13, then block 13 again twice.
    std::vector<std::vector<int16_t>> survivors;
    for (int k = 0; k < 10; ++k)
        survivors.push_back(blockOf([k](int c, int s) { return 100 * k + 10 * c + s % 5; }));
    for (const auto& b : survivors) acq.blocks.push_back(b);
    acq.blocks.push_back(survivors.back());
    acq.blocks.push_back(survivors.back());
    tick(12);
    std::string want = kHeader + referenceRows(kBlockA, 1) + "# lost blocks,2\n";
    for (int k = 0; k < 10; ++k) want += referenceRows(survivors[static_cast<size_t>(k)], 4 + k);
    EXPECT_EQ(fileText(path), want);
    // As ever: all twelve drained into the ring and counted.
    EXPECT_EQ(text("lblBlock"), " 13");
    EXPECT_EQ(text("lblRunBlocks"), "11");
    EXPECT_EQ(text("lblRunLost"), "2");
    // The next tick goes on from block 14.
    acq.blocks.push_back(kBlockB);
    tick(1);
    EXPECT_EQ(fileText(path), want + referenceRows(kBlockB, 14));
}

TEST_F(AcqSignals, BlocksADriverNeverToldOfAreMarkedOnceBeforeTheNextBlock)
{
    const QString path = record("silent.csv");
    clock.advance(0.2);
    acq.blocks.push_back(kBlockA);
    tick(1); // block 1, on the clock
    // The driver falls silent for 1.5 s: 7 more blocks come due, and the
    // ticks count them as lost beyond the block of timing the clock allows.
    for (int i = 0; i < 3; ++i) {
        clock.advance(0.5);
        tick(0);
    }
    EXPECT_EQ(text("lblRunLost"), "6");
    EXPECT_EQ(fileText(path), kHeader + referenceRows(kBlockA, 1)); // the mark waits for a block
    clock.advance(0.1);
    acq.blocks.push_back(kBlockB);
    tick(1); // 9 due, 2 seen: still 6 beyond the allowance, no more
    EXPECT_EQ(text("lblRunLost"), "6");
    EXPECT_EQ(text("lblRunBlocks"), "2");
    EXPECT_EQ(fileText(path), kHeader + referenceRows(kBlockA, 1) + "# lost blocks,6\n" + referenceRows(kBlockB, 8));
    EXPECT_TRUE(openMessageBoxes().empty()); // the design's box is for a lap only
    click(w, "cmdRecord");
    const std::string file = fileText(path);
    const std::string last = "# run record,expected 9,received 2,lost 6,largest waiting 1,longest interval (s) "
                             "0.500\n# run record,blocks arrive 0.22× the programmed rate\n";
    ASSERT_GE(file.size(), last.size());
    EXPECT_EQ(file.substr(file.size() - last.size()), last);
}

TEST_F(AcqSignals, DialogSuggestsADatedNameAndCancellingRecordsNothing)
{
    record({});
    ASSERT_EQ(suggestions.size(), 1);
    EXPECT_EQ(QFileInfo(suggestions[0]).fileName(), QStringLiteral("kx4160-20240305-140709.csv"));
    EXPECT_FALSE(w.isRecording());
    EXPECT_FALSE(recordButton()->isChecked());
    EXPECT_EQ(recordButton()->text(), QStringLiteral("记录"));

    // The next suggestion is in the folder last chosen.
    record("a.csv");
    click(w, "cmdRecord");
    record({});
    EXPECT_EQ(suggestions.last(), dir.filePath(QStringLiteral("kx4160-20240305-140709.csv")));
}

TEST_F(AcqSignals, ExitCloseAndANewStartEndTheFile)
{
    const struct {
        const char* what;
        std::function<void()> end;
    } cases[] = {
        {"Exit", [this] { click(w, "cmdExit"); }},
        {"title-bar close", [this] { w.close(); }},
        {"new Start", [this] { start(); }},
        {"main window's Exit", [this] { w.stopIfAcquiring(); }},
    };
    for (const auto& c : cases) {
        if (!w.isVisible()) {
            w.showFromMainWindow();
            start();
        }
        const QString path = record(QString::fromLatin1(c.what) + ".csv");
        ASSERT_TRUE(w.isRecording()) << c.what;
        acq.blocks.push_back(kBlockB);
        tick(1);
        const int64_t block = w.runRecord().received();
        c.end();
        EXPECT_FALSE(w.isRecording()) << c.what;
        EXPECT_FALSE(recordButton()->isChecked()) << c.what;
        EXPECT_EQ(recordButton()->text(), QStringLiteral("记录")) << c.what;
        EXPECT_EQ(fileText(path), kHeader + referenceRows(kBlockB, static_cast<int>(block)) +
                                      "# run record,expected 0,received 1,lost 0,largest waiting 1,longest interval "
                                      "(s) 0.000\n")
            << c.what;
        EXPECT_TRUE(openMessageBoxes().empty()) << c.what;
        // Only a running window can record.
        EXPECT_EQ(recordButton()->isEnabled(), w.isVisible()) << c.what;
        start();
    }
}

TEST_F(AcqSignals, FileThatCannotBeCreatedIsToldAndTheAcquisitionGoesOn)
{
    // No one can create a file beneath a regular file, root included.
    QFile plain(dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString path = record("plain/x.csv");

    expectRecordingStoppedWithMessage(path, QStringLiteral("采集继续"));
    const std::vector<QMessageBox*> boxes = openMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->windowModality(), Qt::WindowModal); // the ticks do not wait for it

    takeCalls();
    tick(2);
    EXPECT_EQ(takeCalls(), (Calls{"QueryBuf", "ADResult", "ADResult"}));
    EXPECT_EQ(text("lblBlock"), " 2");
    EXPECT_TRUE(child<QTimer>(w, "TimerAD")->isActive());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AcqSignals, TheTraceFileOrAFifoIsNoRecordingAndTheAcquisitionGoesOn)
{
    // The program's own trace, open as --trace leaves it.
    const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
    kx::Sentence error;
    const auto trace = kx::TraceLog::openFile(tracePath.toStdString(), clock, &error);
    ASSERT_TRUE(trace) << error.english();
    trace->event("PortKit.DLL", "kept");
    const std::string traced = fileText(tracePath);
    // A FIFO with no reader: opening it to write would wait for ever.
    ASSERT_EQ(::mkfifo(dir.filePath(QStringLiteral("fifo")).toLocal8Bit().constData(), 0600), 0);
    const struct {
        const char* name;
        const char* saying;
    } cases[] = {{"trace.txt", "跟踪文件"}, {"fifo", "无法创建记录文件"}};
    for (const auto& c : cases) {
        const QString path = record(QString::fromLatin1(c.name));
        expectRecordingStoppedWithMessage(path, QString::fromUtf8(c.saying));
        dismissMessageBoxes();
        acq.blocks.push_back(kBlockA);
        tick(1);
        EXPECT_TRUE(child<QTimer>(w, "TimerAD")->isActive()) << c.name;
    }
    EXPECT_EQ(fileText(tracePath), traced);
}

namespace {

// Lets this process write no file beyond `bytes`: a write past it fails as
// on a full disk instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit l = old_;
        l.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

TEST_F(AcqSignals, WriteErrorStopsTheRecordingWithAMessageAndTheAcquisitionGoesOn)
{
    const QString path = record("full.csv");
    acq.blocks.push_back(kBlockA);
    tick(1);
    const std::string written = kHeader + referenceRows(kBlockA, 1);
    ASSERT_EQ(fileText(path), written);
    {
        FileSizeLimit full(written.size() + 1000); // room for a few rows of the next block only
        tick(1);
    }
    expectRecordingStoppedWithMessage(path, QStringLiteral("记录已停止"));

    // What was written before the error stays, no row of the tick torn;
    // nothing is added after it.
    const std::string kept = fileText(path);
    EXPECT_EQ(kept, written);
    tick(3);
    EXPECT_EQ(fileText(path), kept);
    EXPECT_EQ(text("lblBlock"), " 5");
    EXPECT_TRUE(child<QTimer>(w, "TimerAD")->isActive());

    // Recording can start again once there is room.
    dismissMessageBoxes();
    const QString again = record("again.csv");
    tick(1);
    EXPECT_TRUE(w.isRecording());
    EXPECT_EQ(fileText(again).substr(0, kHeader.size()), kHeader);
}

TEST_F(AcqSignals, ARecordingWhoseFileOrFolderGoesAwayStopsWithAMessageAndTheAcquisitionGoesOn)
{
    // Writes into a removed file go on succeeding: without a look at the
    // path, the recording would seem to go on into nothing.
    const struct {
        const char* what;
        std::function<bool(const QString& folder, const QString& file)> takeAway;
    } cases[] = {
        {"its folder removed", [](const QString& folder, const QString&) { return QDir(folder).removeRecursively(); }},
        {"its folder renamed",
         [](const QString& folder, const QString&) { return QDir().rename(folder, folder + QStringLiteral("-moved")); }},
        {"the file removed", [](const QString&, const QString& file) { return QFile::remove(file); }},
        {"the file renamed",
         [](const QString&, const QString& file) { return QFile::rename(file, file + QStringLiteral(".old")); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QStringLiteral("run%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = record(QStringLiteral("run%1/rec.csv").arg(n));
        ASSERT_TRUE(w.isRecording());
        acq.blocks.push_back(kBlockA);
        tick(1);
        ASSERT_TRUE(c.takeAway(folder, path));
        acq.blocks.push_back(kBlockA);
        tick(1);
        expectRecordingStoppedWithMessage(path, QStringLiteral("已不在原处"));
        EXPECT_TRUE(child<QTimer>(w, "TimerAD")->isActive());
        dismissMessageBoxes();
    }
}

TEST_F(AcqSignals, ARecordingThatCouldNotStartLeavesNoFile)
{
    const QString path = dir.filePath(QStringLiteral("no-room.csv"));
    {
        FileSizeLimit full(10); // not even the header fits
        record(QStringLiteral("no-room.csv"));
    }
    expectRecordingStoppedWithMessage(path, QStringLiteral("记录没有开始"));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(AcqSignals, RecordIsOfferedOnlyWhileAcquiring)
{
    EXPECT_TRUE(recordButton()->isEnabled());
    w.close();
    EXPECT_FALSE(recordButton()->isEnabled());
    w.showFromMainWindow();
    EXPECT_FALSE(recordButton()->isEnabled()); // until Start
    start();
    EXPECT_TRUE(recordButton()->isEnabled());
}

TEST_F(AcqSignals, ReopeningClearsTheChartAndTheTables)
{
    acq.blocks.push_back(kBlockA);
    tick(1);
    click(w, "cmdExit");
    w.showFromMainWindow();
    for (int c = 0; c < 4; ++c) {
        EXPECT_TRUE(points(c).isEmpty()) << "channel " << c;
        EXPECT_EQ(cell("Mean", c), "-") << "channel " << c;
    }
    for (const char* run : {"lblRunBlocks", "lblRunLost", "lblRunRate", "lblRunMaxWaiting", "lblRunMaxInterval"})
        EXPECT_EQ(text(run), "-") << run;
}

TEST_F(AcqSignals, SignalAreaLiesRightOfTheWindowsOwnControls)
{
    const int right = px(3576, w.logicalDpiX());
    const QStringList own = {"cmdStart", "cmdExit", "Label1_0", "Label1_1", "Label1_2", "Label1_3", "lblAD_0",
                             "lblAD_1",  "lblAD_2", "lblAD_3",  "Label4",   "lblBlock", "Label5",   "lblptr"};
    int added = 0;
    const QWidget* area = child<QWidget>(w, "controlArea");
    for (QWidget* c : area->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (own.contains(c->objectName()) || c->isWindow()) continue;
        ++added;
        EXPECT_GE(c->geometry().left(), right) << c->objectName().toStdString();
        EXPECT_TRUE(area->rect().contains(c->geometry())) << c->objectName().toStdString();
    }
    EXPECT_GT(added, 0);
}
