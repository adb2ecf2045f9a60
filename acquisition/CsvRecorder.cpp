#include "acquisition/CsvRecorder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/HexDisplay.h"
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

// Two decimal digits of 0..99, for the microseconds.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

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

    char* write(char* out) const
    {
        if (rate_ <= 0) return fixedTo(out, out + CsvRecorder::kTimeMax, 0.0, kTimeDecimals);
        if (exact_) {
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

    static char* microseconds(char* out, int64_t micros)
    {
        out = std::to_chars(out, out + 20, micros / kMicro).ptr;
        *out++ = '.';
        auto frac = static_cast<int>(micros % kMicro);
        for (int pair = 2; pair >= 0; --pair) {
            std::memcpy(out + 2 * pair, kDigitPairs + 2 * (frac % 100), 2);
            frac /= 100;
        }
        return out + kTimeDecimals;
    }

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
    if (!file_.open(path, LineFile::Mode::Replace, nullptr)) return false;
    if (!file_.append(fileStart() + headerText(info), nullptr)) {
        file_.close();
        return false;
    }
    path_ = path;
    info_ = info;
    pending_.clear();
    pendingGap_ = 0;
    return true;
}

void CsvRecorder::addBlock(int64_t blockNo, const int16_t* samples)
{
    if (!isOpen()) return;
    markGap();
    const int chans = info_.chans;
    const int64_t firstScan = (blockNo - 1) * info_.scans;
    // The block number, the same on each of its rows, is formatted once.
    char blockText[24];
    const auto blockEnd = std::to_chars(blockText, blockText + sizeof blockText, blockNo).ptr;
    const auto blockLen = static_cast<size_t>(blockEnd - blockText);
    // A row: block, scan and time, then code and volts of each channel.
    const size_t rowMax = blockLen + 1 + 11 + 1 + kTimeMax + static_cast<size_t>(std::max(chans, 0)) * kCodeTextMax + 1;
    size_t used = pending_.size();
    pending_.resize(used + rowMax * static_cast<size_t>(std::max(info_.scans, 0)));
    char* out = pending_.data() + used;
    ScanTimes times(firstScan, info_.scanRate);
    for (int32_t s = 0; s < info_.scans; ++s) {
        std::memcpy(out, blockText, blockLen);
        out += blockLen;
        *out++ = ',';
        out = std::to_chars(out, out + 11, s).ptr;
        *out++ = ',';
        out = times.write(out);
        times.next();
        for (int c = 0; c < chans; ++c) out = writeCode(out, samples[s * chans + c]);
        *out++ = '\n';
    }
    pending_.resize(static_cast<size_t>(out - pending_.data()));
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
    pending_ += "# lost blocks,";
    appendInt(pending_, pendingGap_);
    pending_ += '\n';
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
    pending_ += runRecordLines(record);
}

bool CsvRecorder::flush()
{
    if (!isOpen()) return false;
    const bool ok = pending_.empty() || file_.append(pending_, nullptr);
    pending_.clear();
    if (!ok) file_.close();
    return ok;
}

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
