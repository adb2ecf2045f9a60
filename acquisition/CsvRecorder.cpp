#include "acquisition/CsvRecorder.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/FileIdentity.h"
#include "common/HexDisplay.h"
#include "common/Utf8Path.h"
#include "common/Volts.h"

namespace kx {
namespace {

void appendInt(std::string& out, int64_t v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// v with `decimals` decimals in [out, end); "?" where it does not fit.
char* fixedTo(char* out, char* end, double v, int decimals)
{
    const auto r = std::to_chars(out, end, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) {
        *out = '?';
        return out + 1;
    }
    return r.ptr;
}

void appendFixed(std::string& out, double v, int decimals)
{
    char buf[64];
    out.append(buf, fixedTo(buf, buf + sizeof buf, v, decimals));
}

// Seconds to the microsecond cover any scan rate up to a megahertz; volts to
// 0.1 mV tell every one of the 4095 steps apart.
constexpr int kTimeDecimals = 6;
constexpr int kVoltDecimals = 4;

// Excel reads a CSV file without a byte-order mark in the system's code
// page: a recording made on Windows starts with one, as the results log does.
std::string fileStart()
{
#ifdef _WIN32
    return "\xEF\xBB\xBF";
#else
    return {};
#endif
}

constexpr int64_t kMicro = 1000000;

// "000".."999", four bytes apart: three digits of the microseconds at a time.
constexpr auto kDigitTriples = [] {
    std::array<char, 4000> t{};
    for (int i = 0; i < 1000; ++i) {
        t[static_cast<size_t>(4 * i)] = static_cast<char>('0' + i / 100);
        t[static_cast<size_t>(4 * i + 1)] = static_cast<char>('0' + i / 10 % 10);
        t[static_cast<size_t>(4 * i + 2)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

// The times of consecutive scans, scan / rate seconds to the microsecond.
// Kept as an exact quotient and remainder in integers, where its printing
// is sure to be the correctly rounded printing of the double quotient: the
// exact quotient lies farther from a rounding boundary than the double can
// lie from it (its error is below a 2^53th of it). Elsewhere the double is
// printed as it is.
class ScanTimes {
public:
    ScanTimes(int64_t scan, int32_t rate) : scan_(scan), rate_(rate)
    {
        exact_ = rate > 0 && scan >= 0 && scan < kExactBelow;
        if (!exact_) return;
        q_ = scan * kMicro / rate;
        r_ = scan * kMicro % rate;
        stepQ_ = kMicro / rate;
        stepR_ = kMicro % rate;
    }

    char* write(char* out)
    {
        if (rate_ <= 0) return fixedTo(out, out + CsvRecorder::kTimeMax, 0.0, kTimeDecimals);
        if (exact_ && r_ == 0) {
            // A whole number of microseconds: the bound below with a distance of the rate.
            if (q_ + 1 < kWholeBelow) return microseconds(out, q_);
        } else if (exact_) {
            const int64_t fromHalf = 2 * r_ - rate_; // below the halfway point when negative
            const auto distance = static_cast<double>(fromHalf < 0 ? -fromHalf : fromHalf);
            // distance / (2 rate) microseconds against the error bound (q + 1) x 2^-53, with room to spare.
            if (distance > static_cast<double>(q_ + 1) * static_cast<double>(rate_) * 0x1p-49)
                return microseconds(out, q_ + (fromHalf > 0 ? 1 : 0));
        }
        return fixedTo(out, out + CsvRecorder::kTimeMax, static_cast<double>(scan_) / rate_, kTimeDecimals);
    }

    void next()
    {
        ++scan_;
        if (!exact_) return;
        q_ += stepQ_;
        r_ += stepR_;
        if (r_ >= rate_) {
            r_ -= rate_;
            ++q_;
        }
        exact_ = scan_ < kExactBelow;
    }

private:
    static constexpr int64_t kExactBelow = int64_t{1} << 40; // scan x 10^6 far inside 64 bits
    static constexpr int64_t kWholeBelow = int64_t{1} << 49;

    // "seconds.micros": the seconds' text, the same for many rows, is kept
    // from row to row; it and the triples are copied whole, the slack past
    // them within the row's room for its time.
    char* microseconds(char* out, int64_t micros)
    {
        if (micros < secondStart_ || micros - secondStart_ >= kMicro) {
            const int64_t seconds = micros / kMicro;
            secondStart_ = seconds * kMicro;
            char* end = std::to_chars(secondsText_, secondsText_ + 20, seconds).ptr;
            *end++ = '.';
            secondsLength_ = static_cast<size_t>(end - secondsText_);
        }
        std::memcpy(out, secondsText_, sizeof secondsText_);
        out += secondsLength_;
        const auto fraction = static_cast<int>(micros - secondStart_);
        const int high = fraction / 1000;
        std::memcpy(out, kDigitTriples.data() + 4 * high, 4);
        std::memcpy(out + 3, kDigitTriples.data() + 4 * (fraction - 1000 * high), 4);
        return out + kTimeDecimals;
    }

    int64_t secondStart_ = -kMicro; // the microsecond whose second secondsText_ holds
    char secondsText_[21] = {};
    size_t secondsLength_ = 0;
    int64_t scan_;
    int32_t rate_;
    bool exact_ = false;
    int64_t q_ = 0, r_ = 0, stepQ_ = 0, stepR_ = 0;
};

} // namespace

CsvRecorder::~CsvRecorder() { close(); }

std::string CsvRecorder::headerText(const CsvRunInfo& info)
{
    std::string h = "# kx4160-test A/D recording\n";
    h += "# card number," + std::to_string(info.cardNo) + "\n";
    h += "# base address," + hexDisplay(static_cast<int16_t>(info.base)) + "\n";
    h += "# scan rate (scans/s)," + std::to_string(info.scanRate) + "\n";
    h += "# channels," + std::to_string(info.chans) + "\n";
    h += "# start," + info.startTime + "\n";
    h += "# recording start," + info.recordingStartTime + "\n";
    h += "block,scan,time_s";
    for (int c = 1; c <= info.chans; ++c) {
        const std::string n = std::to_string(c);
        h += ",code" + n + ",volts" + n;
    }
    h += "\n";
    return h;
}

bool CsvRecorder::open(const std::string& path, const CsvRunInfo& info)
{
    close();
    const bool existed = fileKind(path) != FileKind::Missing;
    const bool opened = file_.open(path, LineFile::Mode::Replace, nullptr);
    if (!opened || !file_.append(fileStart() + headerText(info), nullptr)) {
        file_.close();
        // A recording that could not start leaves no empty file behind: one
        // that this open made or emptied.
        std::error_code ignored;
        if ((opened || !existed) && fileKind(path) == FileKind::Regular &&
            std::filesystem::file_size(utf8Path(path), ignored) == 0)
            std::filesystem::remove(utf8Path(path), ignored);
        return false;
    }
    path_ = path;
    info_ = info;
    pending_.clear();
    pendingGap_ = 0;
    fillCodeTexts();
    return true;
}

void CsvRecorder::fillCodeTexts()
{
    if (codeTexts_[0].length != 0) return; // filled for an earlier file
    for (int code = 0; code < kCardCodes; ++code) {
        CodeText& t = codeTexts_[static_cast<size_t>(code)];
        t.length = static_cast<uint8_t>(formatCode(t.text, static_cast<int16_t>(code)) - t.text);
    }
}

void CsvRecorder::addBlock(int64_t blockNo, const int16_t* samples)
{
    if (!isOpen()) return;
    markGap();
    const int chans = info_.chans;
    const int64_t firstScan = (blockNo - 1) * info_.scans;
    // The block number, the same on each of its rows, is formatted once, and
    // copied whole with its comma as the scan numbers are: the row's room
    // for the scan and time lies behind it.
    char blockText[kBlockTextMax] = {};
    char* const blockEnd = std::to_chars(blockText, blockText + sizeof blockText - 1, blockNo).ptr;
    *blockEnd = ',';
    const auto blockLen = static_cast<size_t>(blockEnd - blockText) + 1;
    const ScanText* scanTexts = scanTextsFor(info_.scans);
    // A row: block, scan and time, then code and volts of each channel.
    const size_t rowMax = kBlockTextMax + kScanTextMax + kTimeMax + static_cast<size_t>(std::max(chans, 0)) * kCodeTextMax + 1;
    char* out = pending_.room(rowMax * static_cast<size_t>(std::max(info_.scans, 0)));
    ScanTimes times(firstScan, info_.scanRate);
    for (int32_t s = 0; s < info_.scans; ++s) {
        std::memcpy(out, blockText, kBlockTextMax);
        out += blockLen;
        if (scanTexts) {
            const ScanText& t = scanTexts[s];
            std::memcpy(out, t.text, kScanTextMax);
            out += t.length;
        } else {
            out = std::to_chars(out, out + 11, s).ptr;
            *out++ = ',';
        }
        out = times.write(out);
        times.next();
        for (int c = 0; c < chans; ++c) out = writeCode(out, samples[s * chans + c]);
        *out++ = '\n';
    }
    pending_.took(out);
}

char* CsvRecorder::PendingText::room(size_t most)
{
    if (capacity_ - size_ < most) {
        const size_t capacity = std::max(size_ + most, 2 * capacity_);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    return data_.get() + size_;
}

void CsvRecorder::PendingText::append(std::string_view text)
{
    char* out = room(text.size());
    if (!text.empty()) std::memcpy(out, text.data(), text.size());
    size_ += text.size();
}

const CsvRecorder::ScanText* CsvRecorder::scanTextsFor(int32_t scans)
{
    if (scans <= 0 || scans > kScanTableMax) return nullptr;
    if (scanTexts_.size() != static_cast<size_t>(scans)) {
        scanTexts_.assign(static_cast<size_t>(scans), ScanText{});
        for (int32_t s = 0; s < scans; ++s) {
            ScanText& t = scanTexts_[static_cast<size_t>(s)];
            char* end = std::to_chars(t.text, t.text + kScanTextMax - 1, s).ptr;
            *end++ = ',';
            t.length = static_cast<uint8_t>(end - t.text);
        }
    }
    return scanTexts_.data();
}

char* CsvRecorder::formatCode(char* out, int16_t code)
{
    *out++ = ',';
    out = std::to_chars(out, out + 6, code).ptr;
    *out++ = ',';
    return fixedTo(out, out + 10, codeVolts(code), kVoltDecimals); // at most -80.0391
}

void CsvRecorder::addGap(int64_t count)
{
    if (isOpen() && count > 0) pendingGap_ += count;
}

void CsvRecorder::markGap()
{
    if (pendingGap_ <= 0) return;
    std::string line = "# lost blocks,";
    appendInt(line, pendingGap_);
    line += '\n';
    pending_.append(line);
    pendingGap_ = 0;
}

std::string CsvRecorder::runRecordLines(const RunRecord& r)
{
    std::string line = "# run record,expected ";
    appendInt(line, r.expected());
    line += ",received ";
    appendInt(line, r.received());
    line += ",lost ";
    appendInt(line, r.totalLost());
    line += ",largest waiting ";
    appendInt(line, r.largestWaiting());
    line += ",longest interval (s) ";
    appendFixed(line, r.longestInterval(), 3);
    line += '\n';
    const ClockVerdict clock = r.clock();
    if (clock.offClock && clock.ratio > 0) {
        line += "# run record,blocks arrive ";
        appendFixed(line, clock.ratio, 2);
        line += "× the programmed rate\n";
    }
    return line;
}

void CsvRecorder::addRunRecord(const RunRecord& record)
{
    if (!isOpen()) return;
    markGap(); // blocks lost after the last one recorded
    pending_.append(runRecordLines(record));
}

bool CsvRecorder::flush()
{
    if (!isOpen()) return false;
    const bool ok = pending_.empty() || file_.append(pending_.text(), nullptr);
    pending_.clear();
    if (!ok) file_.close();
    return ok;
}

bool CsvRecorder::stillAtItsPath() const { return file_.stillAtItsPath(); }

bool CsvRecorder::close()
{
    if (!isOpen()) return true;
    const bool flushed = flush();
    if (!isOpen()) return false; // the flush failed and closed it
    // The whole recording on the disk before it is called finished.
    const bool synced = file_.sync(nullptr);
    file_.close();
    return flushed && synced;
}

} // namespace kx
