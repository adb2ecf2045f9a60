#pragma once
// Records drained blocks into a CSV file: a header that says where the data
// came from, then one row per scan. Rows collect in memory during a tick and
// go to the file at its end in one write of whole rows, so a crash loses at
// most one tick and a full disk leaves no torn row.
// Free of Qt; numbers are written independently of the process locale.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/LineFile.h"
#include "common/RunRecord.h"

namespace kx {

// What the header tells about the run.
struct CsvRunInfo {
    int cardNo = 0;
    int32_t base = 0;       // the card's I/O base address
    int32_t scanRate = 0;   // scans per second
    int16_t chans = 0;      // channels per scan
    int32_t scans = 0;      // scans per block
    std::string startTime;  // when Start was pressed, as the user reads it
    std::string recordingStartTime; // when this file was opened (the acquisition may be older)
};

class CsvRecorder {
public:
    // Room for a row's time in seconds: a scan number below 2^63 over a rate
    // of at least 1, to the microsecond.
    static constexpr size_t kTimeMax = 28;

    CsvRecorder() = default;
    CsvRecorder(const CsvRecorder&) = delete;
    CsvRecorder& operator=(const CsvRecorder&) = delete;
    ~CsvRecorder();

    // Creates (or empties) the file, named in UTF-8, and writes the header.
    // False, with no file open, when it cannot be created or written, or
    // names no regular file (a device, a FIFO).
    bool open(const std::string& path, const CsvRunInfo& info);
    bool isOpen() const { return file_.isOpen(); }
    const std::string& path() const { return path_; }

    // Adds the rows of one block, `chans` x `scans` channel-interleaved
    // codes; `blockNo` counts the run's blocks from 1 and gives the time by
    // the programmed scan rate.
    void addBlock(int64_t blockNo, const int16_t* samples);

    // `count` blocks were lost before the next one added (overwritten by
    // the driver, or due by the scan clock and never come): one "# lost
    // blocks" line before that block marks the gap, and the block numbers
    // skip them.
    void addGap(int64_t count);

    // Adds the closing `#` lines with the run's figures (see runRecordLines).
    void addRunRecord(const RunRecord& record);

    // Writes the rows added since the last flush, whole or not at all. False
    // on a write error, after which the file is closed.
    bool flush();

    // Flushes and closes; false when that failed. Nothing to do when closed.
    bool close();

    // Whether the open file can still be found at its path (its folder not
    // removed or renamed, nor the file itself).
    bool stillAtItsPath() const;

    // The header lines and the column names that open the file.
    static std::string headerText(const CsvRunInfo& info);

    // "# run record,expected 25,received 25,lost 0,largest waiting 3,longest
    // interval (s) 0.512": the run since Start when the file ends, every
    // lost block counted; and where the blocks are off the scan clock by more
    // than its allowance, a second line "# run record,blocks arrive 4.00× the
    // programmed rate".
    static std::string runRecordLines(const RunRecord& record);

private:
    void markGap();

    // ",code,volts" of one sample, at most ",-32768,-80.0391".
    static constexpr size_t kCodeTextMax = 20;
    static constexpr int kCardCodes = 4096;
    struct CodeText {
        uint8_t length = 0; // 0 until the table is filled
        char text[kCodeTextMax];
    };
    // ",code,volts" at `out`; the codes a 12-bit card gives come from a
    // table filled when the first file is opened.
    char* writeCode(char* out, int16_t code)
    {
        if (code < 0 || code >= kCardCodes) return formatCode(out, code);
        const CodeText& t = codeTexts_[static_cast<size_t>(code)];
        std::memcpy(out, t.text, kCodeTextMax);
        return out + t.length;
    }
    static char* formatCode(char* out, int16_t code);
    void fillCodeTexts();

    std::array<CodeText, kCardCodes> codeTexts_{};

    // "block," of a row, at most 20 digits and the comma, copied whole.
    static constexpr size_t kBlockTextMax = 24;
    // "scan," of each scan of a block, formatted once for the run's block
    // shape; blocks of more scans than a table is worth are formatted row by row.
    static constexpr size_t kScanTextMax = 16;
    static constexpr int32_t kScanTableMax = 1 << 16;
    struct ScanText {
        uint8_t length = 0;
        char text[kScanTextMax];
    };
    const ScanText* scanTextsFor(int32_t scans);
    std::vector<ScanText> scanTexts_;

    LineFile file_;
    std::string path_;
    CsvRunInfo info_;
    // The rows added since the last flush. It grows without being cleared
    // first: a block's rows are written into room for their longest, and
    // only what they took is kept.
    class PendingText {
    public:
        char* room(size_t most);   // at least `most` bytes at the end
        void took(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
        void append(std::string_view text);
        std::string_view text() const { return {data_.get(), size_}; }
        bool empty() const { return size_ == 0; }
        void clear() { size_ = 0; }

    private:
        std::unique_ptr<char[]> data_;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };
    PendingText pending_;
    int64_t pendingGap_ = 0; // lost blocks not yet marked
};

} // namespace kx
