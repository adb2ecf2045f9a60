// Every lost block, whoever tells it: the driver (a lap) or the scan clock
// (blocks due that never came), and a scan clock off its programmed rate.
// The simulated card on a hand-advanced clock, 30 s of ticks, each case seen
// in the window's figures, the history's gaps and the recording.
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <sstream>
#include <fstream>

#include "acquisition/FrmMultiBuf.h"
#include "acquisition/HistoryView.h"
#include "tests/widgets/Bench.h"

using namespace kx;
using namespace kx::test;

namespace {

// A recording as the loss marks and the block numbers show it.
struct Recording {
    std::vector<int64_t> lostLines;     // N of each "# lost blocks,N" line
    std::vector<std::string> runRecord; // the closing "# run record" lines
    bool numbersSkipTheLost = true;     // rows number on by one, past a mark by N more
    int64_t lastBlock = 0;
};

Recording readRecording(const QString& path)
{
    Recording r;
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    int64_t skip = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# lost blocks,", 0) == 0) {
            r.lostLines.push_back(std::stoll(line.substr(14)));
            skip += r.lostLines.back();
        } else if (line.rfind("# run record,", 0) == 0) {
            r.runRecord.push_back(line);
        } else if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
            const int64_t block = std::stoll(line.substr(0, line.find(',')));
            if (block != r.lastBlock && block != r.lastBlock + 1 + skip) r.numbersSkipTheLost = false;
            if (block != r.lastBlock) skip = 0;
            r.lastBlock = block;
        }
    }
    return r;
}

struct LossCase {
    const char* what;
    std::function<void(sim::SimConfig&)> card;
    int stallFrom, stallTo; // ticks (0.5 s apart) the window misses
    // The window's run figures after 30 s.
    const char* received;
    const char* lost;
    const char* clock; // beside the block rate: the blocks' rate in times the programmed one
    bool lossBox;      // the design's 数据丢失 box: a lap only
    // The recording's loss marks and run record.
    size_t lostLines;
    const char* runRecord;
    const char* offClockLine; // "" when on the clock
    // The history: breaks, and the time of the first point after the first break.
    size_t gaps;
    double firstAfterGap;
};

const LossCase kLossCases[] = {
    {"on the clock", [](sim::SimConfig&) {}, 0, 0, "150", "0", "", false, 0,
     "# run record,expected 150,received 150,lost 0,largest waiting 3,longest interval (s) 0.500", "", 0, 0},
    // The window misses ticks 21..25: 15 blocks come due into 10 buffers, and
    // blocks 51..55 are overwritten; the line breaks from 10.0 s to 11.2 s.
    {"a lap after a stall of the window", [](sim::SimConfig&) {}, 21, 25, "145", "5", "", true, 1,
     "# run record,expected 150,received 145,lost 5,largest waiting 15,longest interval (s) 3.000", "", 1, 11.2},
    // Ticks 21..23 missed: 10 blocks wait in 10 buffers, none lost.
    {"a stall within the ring", [](sim::SimConfig&) {}, 21, 23, "150", "0", "", false, 0,
     "# run record,expected 150,received 150,lost 0,largest waiting 10,longest interval (s) 2.000", "", 0, 0},
    // 21 of 150 blocks dropped without a word; the clock counts 20 of them,
    // the block of timing it allows aside, one a tick at most. Blocks 7 and
    // 14 dropped make two missing at the tick of 3.0 s: the first break is
    // there, before the tick's first block, at 2.6 s.
    {"a silent drop of every 7th block", [](sim::SimConfig& c) { c.faults.dropEveryNthBlock = 7; }, 0, 0, "129",
     "20", "0.86×", false, 20,
     "# run record,expected 150,received 129,lost 20,largest waiting 3,longest interval (s) 0.500",
     "# run record,blocks arrive 0.86× the programmed rate", 20, 2.6},
    // 153 blocks in 30 s where 150 were due: none lost, the clock flagged.
    {"a scan clock 2 % fast", [](sim::SimConfig& c) { c.scanRate = 1020; }, 0, 0, "153", "0", "1.02×", false, 0,
     "# run record,expected 150,received 153,lost 0,largest waiting 3,longest interval (s) 0.500",
     "# run record,blocks arrive 1.02× the programmed rate", 0, 0},
    // 147 where 150 were due: the two beyond a block of timing count as lost.
    {"a scan clock 2 % slow", [](sim::SimConfig& c) { c.scanRate = 980; }, 0, 0, "147", "2", "0.98×", false, 2,
     "# run record,expected 150,received 147,lost 2,largest waiting 3,longest interval (s) 0.500",
     "# run record,blocks arrive 0.98× the programmed rate", 2, 0},
};

} // namespace

TEST(AcqLoss, EveryLossShowsInTheFiguresTheHistoryAndTheRecording)
{
    for (const LossCase& c : kLossCases) {
        SCOPED_TRACE(c.what);
        sim::SimConfig config;
        c.card(config);
        Bench bench(config);
        FrmMultiBuf w(bench.pc.driver().acq, bench.acquisition);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("run.csv"));
        w.setClock(bench.clock);
        w.setWallClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
        w.setRecordFileChooser([&](const QString&) { return path; });
        w.holdTimerAD(true); // ticks come from the loop below only
        w.showFromMainWindow();
        click(w, "cmdStart");
        click(w, "cmdRecord");
        ASSERT_TRUE(w.isRecording());

        bool lossBox = false;
        for (int i = 1; i <= 60; ++i) {
            bench.clock.advance(0.5);
            if (i >= c.stallFrom && i <= c.stallTo) continue;
            ASSERT_TRUE(w.runTick());
            for (const QString& text : dismissMessageBoxes()) lossBox = lossBox || text == QStringLiteral("数据丢失");
        }
        auto label = [&](const char* name) { return child<QLabel>(w, name)->text(); };
        EXPECT_EQ(label("lblRunBlocks"), QString::fromUtf8(c.received));
        EXPECT_EQ(label("lblRunLost"), QString::fromUtf8(c.lost));
        EXPECT_EQ(label("lblRunClock"), QString::fromUtf8(c.clock));
        EXPECT_EQ(lossBox, c.lossBox);

        const MeanHistory& h = w.history().history();
        std::vector<double> afterGaps;
        for (size_t p = 0; p < h.size(); ++p)
            if (h.at(p).afterGap) afterGaps.push_back(h.at(p).t);
        EXPECT_EQ(afterGaps.size(), c.gaps);
        if (c.firstAfterGap > 0 && !afterGaps.empty()) {
            EXPECT_NEAR(afterGaps.front(), c.firstAfterGap, 1e-6);
        }
        // On the time axis of arrivals the newest point is the newest block:
        // within a block period of the last tick, at 30 s.
        EXPECT_NEAR(h.endTime(), 30.0, 0.2 + 1e-9);
        for (size_t p = 1; p < h.size(); ++p) ASSERT_LT(h.at(p - 1).t, h.at(p).t) << "point " << p;

        click(w, "cmdRecord"); // the file ends with the run record
        const Recording r = readRecording(path);
        EXPECT_EQ(r.lostLines.size(), c.lostLines);
        int64_t marked = 0;
        for (int64_t n : r.lostLines) marked += n;
        EXPECT_EQ(QString::number(marked), QString::fromUtf8(c.lost)); // every lost block is marked
        EXPECT_TRUE(r.numbersSkipTheLost);
        EXPECT_EQ(r.lastBlock, w.runRecord().sequence());
        std::vector<std::string> want{c.runRecord};
        if (*c.offClockLine) want.push_back(c.offClockLine);
        EXPECT_EQ(r.runRecord, want);
        w.close();
    }
}
