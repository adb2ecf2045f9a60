// The recording's rows, formatted fast, are the bytes that std::to_chars
// gives for each number written plainly: every code a sample can hold, and
// the times of scans at rates that divide a second evenly and that do not,
// and at rates whose times fall exactly halfway between two microseconds.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "acquisition/CsvRecorder.h"
#include "common/Volts.h"

using namespace kx;

namespace {

void plainInt(std::string& out, int64_t v)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

void plainFixed(std::string& out, double v, int decimals)
{
    char buf[64];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr);
}

// The rows of one block as the plain formatting writes them.
std::string plainRows(const CsvRunInfo& info, int64_t blockNo, const std::vector<int16_t>& samples)
{
    std::string out;
    const int64_t firstScan = (blockNo - 1) * info.scans;
    for (int32_t s = 0; s < info.scans; ++s) {
        plainInt(out, blockNo);
        out += ',';
        plainInt(out, s);
        out += ',';
        plainFixed(out, info.scanRate > 0 ? static_cast<double>(firstScan + s) / info.scanRate : 0.0, 6);
        for (int c = 0; c < info.chans; ++c) {
            const int16_t code = samples[static_cast<size_t>(s * info.chans + c)];
            out += ',';
            plainInt(out, code);
            out += ',';
            plainFixed(out, codeVolts(code), 4);
        }
        out += '\n';
    }
    return out;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST(CsvRows, ByteForByteThePlainFormattingOfEveryCodeAndOfScanTimesAtManyRates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("rows.csv")).toStdString();

    // Every 16-bit code once, four channels of 256 scans a block.
    std::vector<std::vector<int16_t>> blocks;
    for (int first = -32768; first < 32768; first += 1024) {
        std::vector<int16_t> b;
        for (int i = 0; i < 1024; ++i) b.push_back(static_cast<int16_t>(first + i));
        blocks.push_back(b);
    }
    const struct {
        int32_t rate;
        int64_t firstBlock;
    } cases[] = {
        {1000, 1}, {1, 1}, {3, 7}, {7, 1}, {128, 1}, {640, 3}, {44100, 1}, {65535, 12345}, {999983, 1}, {1000000, 1},
        {2147483647, 1}, {1000, 4000000000}, {3, 40000000000}, {0, 1}, {-5, 1},
    };
    for (const auto& c : cases) {
        CsvRunInfo info;
        info.scanRate = c.rate;
        info.chans = 4;
        info.scans = 256;
        CsvRecorder r;
        ASSERT_TRUE(r.open(path, info));
        std::string want = CsvRecorder::headerText(info);
        int64_t blockNo = c.firstBlock;
        for (const std::vector<int16_t>& b : blocks) {
            r.addBlock(blockNo, b.data());
            want += plainRows(info, blockNo, b);
            blockNo += 97; // gaps, so that the times cover the range unevenly
        }
        ASSERT_TRUE(r.close());
        EXPECT_EQ(fileText(path), want) << "rate " << c.rate << ", first block " << c.firstBlock;
    }
}

TEST(CsvRows, OneRecorderReopenedForRunsOfOtherBlockShapesWritesEachShapesRows)
{
    // The scan numbers of a block are laid out once per block shape; a block
    // longer than that is worth is numbered row by row.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("shapes.csv")).toStdString();
    CsvRecorder r;
    const struct {
        int16_t chans;
        int32_t scans;
    } shapes[] = {{4, 200}, {1, 7}, {3, 200}, {2, 70000}, {4, 1}};
    for (const auto& shape : shapes) {
        CsvRunInfo info;
        info.scanRate = 1000;
        info.chans = shape.chans;
        info.scans = shape.scans;
        ASSERT_TRUE(r.open(path, info));
        std::string want = CsvRecorder::headerText(info);
        for (int64_t blockNo : {1, 2, 99999}) {
            std::vector<int16_t> b(static_cast<size_t>(shape.chans) * static_cast<size_t>(shape.scans));
            for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<int16_t>((i * 37 + static_cast<size_t>(blockNo)) % 4096);
            r.addBlock(blockNo, b.data());
            want += plainRows(info, blockNo, b);
        }
        ASSERT_TRUE(r.close());
        EXPECT_EQ(fileText(path), want) << shape.chans << " x " << shape.scans;
    }
}
