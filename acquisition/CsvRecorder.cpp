#include "acquisition/CsvRecorder.h"

#include <charconv>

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

void appendFixed(std::string& out, double v, int decimals)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc{}) {
        out += '?';
        return;
    }
    out.append(buf, r.ptr);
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
    for (int32_t s = 0; s < info_.scans; ++s) {
        appendInt(pending_, blockNo);
        pending_ += ',';
        appendInt(pending_, s);
        pending_ += ',';
        appendFixed(pending_, info_.scanRate > 0 ? static_cast<double>(firstScan + s) / info_.scanRate : 0.0,
                    kTimeDecimals);
        for (int c = 0; c < chans; ++c) {
            const int16_t code = samples[s * chans + c];
            pending_ += ',';
            appendInt(pending_, code);
            pending_ += ',';
            appendFixed(pending_, codeVolts(code), kVoltDecimals);
        }
        pending_ += '\n';
    }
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
