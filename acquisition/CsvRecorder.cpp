#include "acquisition/CsvRecorder.h"

#include <charconv>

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
    std::FILE* f = openUtf8(path, "wb");
    if (!f) return false;
    const std::string header = headerText(info);
    if (std::fwrite(header.data(), 1, header.size(), f) != header.size() || std::fflush(f) != 0) {
        std::fclose(f);
        return false;
    }
    file_ = f;
    path_ = path;
    info_ = info;
    pending_.clear();
    pendingGap_ = 0;
    return true;
}

void CsvRecorder::addBlock(int64_t blockNo, const int16_t* samples)
{
    if (!file_) return;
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
    if (file_ && count > 0) pendingGap_ += count;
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
    if (!file_) return;
    markGap(); // blocks lost after the last one recorded
    pending_ += runRecordLines(record);
}

bool CsvRecorder::flush()
{
    if (!file_) return false;
    const bool ok = std::fwrite(pending_.data(), 1, pending_.size(), file_) == pending_.size() &&
                    std::fflush(file_) == 0;
    pending_.clear();
    if (!ok) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return ok;
}

bool CsvRecorder::close()
{
    if (!file_) return true;
    const bool flushed = flush();
    if (!file_) return false; // the flush failed and closed it
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
}

} // namespace kx
