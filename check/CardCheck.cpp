#include "check/CardCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "common/HexDisplay.h"
#include "common/Volts.h"
#include "driver/CardOps.h"

namespace kx::check {
namespace {

using Block = std::array<int16_t, kBlockBufElements>;

// The acquisition as the program starts it: 10 buffers of 200 scans of 4
// channels at 1000 scans/s.
constexpr card::StartArgs kStart;
constexpr int kBufs = kStart.bufs;
constexpr int kScans = kStart.scans;
constexpr int kChans = kStart.chans;
constexpr int kScanRate = kStart.scanRate;

std::string format(const char* fmt, auto... args)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string hex2(int v) { return format("%02X", v & 0xFF); }
std::string hex3(int v) { return format("%03X", v & 0xFFF); }

int sampleAt(const Block& b, int scan, int chan) { return b[static_cast<size_t>(1 + kChans * scan + chan)]; }

double channelMean(const Block& b, int chan)
{
    double sum = 0;
    for (int s = 0; s < kScans; ++s) sum += sampleAt(b, s, chan);
    return sum / kScans;
}

class CardChecker {
public:
    CardChecker(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress)
        : d_(driver), pacer_(pacer), settings_(settings), progress_(progress)
    {
    }

    CheckReport run();

private:
    StepResult lookup();
    StepResult digitalLoopback();
    StepResult analogLoopback();
    StepResult counterToAd();
    StepResult acquisition();

    void setDa(int channel, int code);
    void start() { card::startIntr(d_.acq, kStart); }
    // Takes `count` consecutive blocks of a fresh acquisition; fewer if they stop coming.
    std::vector<Block> acquireBlocks(int count, const char* step);
    void report(const char* step, double done, double total)
    {
        if (progress_) progress_(step, done, total);
    }

    CardDriver d_;
    Pacer& pacer_;
    const CheckSettings& settings_;
    const Progress& progress_;
    int16_t base_ = 0;
};

CheckReport CardChecker::run()
{
    CheckReport r;
    r.cardNo = settings_.cardNo;
    StepResult found = lookup();
    if (!found.pass) {
        r.driverError = found.summary;
        return r;
    }
    r.base = base_;
    r.steps.push_back(found);
    if (settings_.digital) r.steps.push_back(digitalLoopback());
    card::initial(d_.acq);
    if (settings_.analog) r.steps.push_back(analogLoopback());
    if (settings_.counter) r.steps.push_back(counterToAd());
    r.steps.push_back(acquisition());
    d_.acq.StopIntr();
    return r;
}

StepResult CardChecker::lookup()
{
    StepResult s{"lookup", false, {}, {}, {}};
    int16_t base = 0;
    int16_t spare = 0;
    if (d_.slotScan.GetIOBaseByCardNo(settings_.cardNo, &base, &spare) == 0) {
        s.summary = format("card %d not found (card numbers are assigned with the maker's setup tool)", settings_.cardNo);
        return s;
    }
    if (base == 0) {
        s.summary = format("card %d reports base 0, which is no card's base", settings_.cardNo);
        return s;
    }
    base_ = base;
    s.pass = true;
    s.summary = "card " + std::to_string(settings_.cardNo) + " at base " + hexDisplay(base);
    s.figures.push_back({"base", static_cast<double>(static_cast<uint16_t>(base))});
    return s;
}

StepResult CardChecker::digitalLoopback()
{
    StepResult s{"digital", true, {}, {}, {}};
    std::vector<int> patterns;
    for (int b = 0; b < 8; ++b) patterns.push_back(1 << b);           // walking ones
    for (int b = 0; b < 8; ++b) patterns.push_back(0xFF ^ (1 << b));  // walking zeros
    for (int p : {0x00, 0xFF, 0x55, 0xAA}) patterns.push_back(p);

    int mismatches = 0;
    int stuckAt1 = 0xFF; // bits that read 1 every time they should read 0
    int stuckAt0 = 0xFF; // bits that read 0 every time they should read 1
    for (int p : patterns) {
        card::writeDigitalOut(d_.io, base_, static_cast<int16_t>(p));
        const int r = card::readDigitalIn(d_.io, base_);
        stuckAt1 &= r | p;
        stuckAt0 &= ~(r & p) & 0xFF;
        if (r == p) continue;
        ++mismatches;
        std::string bits;
        for (int b = 0; b < 8; ++b)
            if (((r ^ p) >> b) & 1) bits += format("%sbit %d reads %d", bits.empty() ? "" : ", ", b, (r >> b) & 1);
        s.details.push_back("wrote " + hex2(p) + ", read " + hex2(r) + ": " + bits);
    }
    card::writeDigitalOut(d_.io, base_, 0);
    for (int b = 0; b < 8; ++b) {
        if ((stuckAt1 >> b) & 1) s.details.push_back(format("bit %d stuck at 1", b));
        if ((stuckAt0 >> b) & 1) s.details.push_back(format("bit %d stuck at 0", b));
    }
    s.pass = mismatches == 0;
    s.summary = format("%zu patterns, %d mismatches", patterns.size(), mismatches);
    s.figures.push_back({"patterns", static_cast<double>(patterns.size())});
    s.figures.push_back({"mismatches", static_cast<double>(mismatches)});
    return s;
}

void CardChecker::setDa(int channel, int code)
{
    card::writeDa(d_.io, base_, channel == 0 ? card::DaChannel::Da0 : card::DaChannel::Da1,
                  card::bytesOf(static_cast<uint16_t>(code)));
}

std::vector<Block> CardChecker::acquireBlocks(int count, const char* step)
{
    std::vector<Block> blocks;
    const double blockSeconds = static_cast<double>(kScans) / kScanRate;
    const double deadline = pacer_.now() + (count + 2) * blockSeconds * 2;
    start();
    while (static_cast<int>(blocks.size()) < count && pacer_.now() < deadline) {
        pacer_.sleep(blockSeconds / 4);
        for (int n = d_.acq.QueryBuf(); n > 0 && static_cast<int>(blocks.size()) < count; --n) {
            Block b{};
            d_.acq.ADResult(b.data());
            blocks.push_back(b);
        }
        if (count > 1) report(step, static_cast<double>(blocks.size()), count);
    }
    d_.acq.StopIntr();
    return blocks;
}

StepResult CardChecker::analogLoopback()
{
    StepResult s{"analog", true, {}, {}, {}};
    const int codes[] = {0x000, 0x400, 0x800, 0xC00, 0xFFF};
    double worst = 0;
    int point = 0;
    for (int da = 0; da < 2; ++da) {
        for (int code : codes) {
            report("analog", point++, 10);
            setDa(da, code);
            const std::vector<Block> blocks = acquireBlocks(1, "analog");
            const std::string what = format("DA%d=%s -> channel %d", da, hex3(code).c_str(), da + 1);
            if (blocks.empty()) {
                s.pass = false;
                s.details.push_back(what + ": no block arrived");
                continue;
            }
            const double mean = channelMean(blocks.front(), da);
            const double error = mean - code;
            worst = std::max(worst, std::fabs(error));
            const std::string line = what + format(": mean %.1f (%s V), error %+.1f codes", mean,
                                                   formatVolts(codeToVolts(static_cast<int32_t>(std::lround(mean)))).c_str(), error);
            s.figures.push_back({format("da%d_%s_error", da, hex3(code).c_str()), error});
            if (std::fabs(error) > settings_.toleranceCodes) {
                s.pass = false;
                s.details.push_back(line + format(" (tolerance %.1f)", settings_.toleranceCodes));
            }
        }
        setDa(da, 0x800);
    }
    s.summary = format("10 points, worst error %.1f codes (tolerance %.1f)", worst, settings_.toleranceCodes);
    s.figures.push_back({"worst_error_codes", worst});
    return s;
}

StepResult CardChecker::counterToAd()
{
    StepResult s{"counter", false, {}, {}, {}};
    // 20 Hz: ten periods a second, fifty samples a period at 1000 scans/s.
    const int divisor = static_cast<int>(std::lround(settings_.counterClockHz / 20.0));
    const double expected = settings_.counterClockHz / divisor;
    card::squareWave(d_.io, base_, card::Counter::Counter2, card::bytesOf(static_cast<uint16_t>(divisor)));

    const std::vector<Block> blocks = acquireBlocks(5, "counter");
    std::vector<int> samples;
    for (const Block& b : blocks)
        for (int scan = 0; scan < kScans; ++scan) samples.push_back(sampleAt(b, scan, 3));
    s.figures.push_back({"expected_hz", expected});
    if (samples.size() < 2) {
        s.summary = "no blocks arrived on channel 4";
        return s;
    }
    const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    if (*hi - *lo < 1000) {
        s.summary = format("counter 2: no square wave on channel 4 (codes %d..%d), expected %.3f Hz", *lo, *hi, expected);
        s.details.push_back("counter 2 does not count, or its output is not wired to channel 4");
        return s;
    }
    const double threshold = (*hi + *lo) / 2.0;
    std::vector<size_t> rising;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < threshold && samples[i] >= threshold) rising.push_back(i);
    if (rising.size() < 2) {
        s.summary = format("counter 2: fewer than two rising edges, expected %.3f Hz", expected);
        return s;
    }
    const double seconds = static_cast<double>(rising.back() - rising.front()) / kScanRate;
    const double measured = static_cast<double>(rising.size() - 1) / seconds;
    const double error = (measured - expected) / expected;
    s.pass = std::fabs(error) <= settings_.counterTolerance;
    s.summary = format("counter 2 divisor %d: %.3f Hz, expected %.3f Hz, error %+.2f%% (tolerance %.2f%%)", divisor,
                       measured, expected, error * 100, settings_.counterTolerance * 100);
    if (!s.pass) s.details.push_back(s.summary);
    s.figures.push_back({"measured_hz", measured});
    s.figures.push_back({"error_ratio", error});
    return s;
}

StepResult CardChecker::acquisition()
{
    StepResult s{"acquisition", true, {}, {}, {}};
    // Distinct levels on the two D/A outputs show the channel order of a block.
    const int da0 = 0x400;
    const int da1 = 0xC00;
    if (settings_.analog) {
        setDa(0, da0);
        setDa(1, da1);
    }
    long received = 0;
    long lost = 0;
    long badLayout = 0;
    long outOfRange = 0;
    const double t0 = pacer_.now();
    start();
    double last = t0;
    while (last - t0 < settings_.durationSeconds) {
        pacer_.sleep(0.1);
        const int n = d_.acq.QueryBuf();
        last = pacer_.now();
        if (n > kBufs) lost += n - kBufs;
        for (int i = 0; i < n; ++i) {
            Block b{};
            d_.acq.ADResult(b.data());
            ++received;
            for (int k = 1; k <= kChans * kScans; ++k)
                if (b[static_cast<size_t>(k)] < 0 || b[static_cast<size_t>(k)] > 4095) ++outOfRange;
            if (settings_.analog && (std::fabs(channelMean(b, 0) - da0) > settings_.toleranceCodes ||
                                     std::fabs(channelMean(b, 1) - da1) > settings_.toleranceCodes))
                ++badLayout;
        }
        report("acquisition", std::min(last - t0, settings_.durationSeconds), settings_.durationSeconds);
    }
    d_.acq.StopIntr();
    if (settings_.analog) {
        setDa(0, 0x800);
        setDa(1, 0x800);
    }
    const double elapsed = last - t0;
    const double expected = elapsed * kScanRate / kScans;
    const double rate = static_cast<double>(received) / elapsed;
    if (std::fabs(static_cast<double>(received) - expected) > settings_.rateToleranceBlocks + 1e-9) {
        s.pass = false;
        s.details.push_back(format("%ld blocks in %.2f s, expected %.1f (tolerance %.0f): blocks are missing or the scan "
                                   "clock is off",
                                   received, elapsed, expected, settings_.rateToleranceBlocks));
    }
    if (lost > 0) {
        s.pass = false;
        s.details.push_back(format("%ld blocks lost: the driver overflowed", lost));
    }
    if (outOfRange > 0) {
        s.pass = false;
        s.details.push_back(format("%ld samples outside the 12-bit range 0..4095", outOfRange));
    }
    if (badLayout > 0) {
        s.pass = false;
        s.details.push_back(format("%ld blocks without DA0=%s on channel 1 and DA1=%s on channel 2", badLayout,
                                   hex3(da0).c_str(), hex3(da1).c_str()));
    }
    s.summary = format("%ld blocks in %.2f s (%.2f blocks/s, expected %.2f), %ld lost", received, elapsed, rate,
                       static_cast<double>(kScanRate) / kScans, lost);
    s.figures.push_back({"blocks", static_cast<double>(received)});
    s.figures.push_back({"expected_blocks", expected});
    s.figures.push_back({"lost", static_cast<double>(lost)});
    s.figures.push_back({"blocks_per_second", rate});
    return s;
}

} // namespace

bool CheckReport::passed() const
{
    return driverError.empty() && std::all_of(steps.begin(), steps.end(), [](const StepResult& s) { return s.pass; });
}

int CheckReport::exitCode() const { return !driverError.empty() ? 2 : passed() ? 0 : 1; }

CheckReport runCheck(CardDriver driver, Pacer& pacer, const CheckSettings& settings, const Progress& progress)
{
    return CardChecker(driver, pacer, settings, progress).run();
}

} // namespace kx::check
