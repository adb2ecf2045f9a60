// The simulated PC's three library faces: port space, card locator, acquisition driver.
#include "driver/sim/SimDriver.h"

#include "common/Registers.h"
#include "driver/sim/Noise.h"

namespace kx::sim {

SimBackend::SimBackend(SimConfig config, const Clock& clock) : config_(std::move(config))
{
    for (size_t i = 0; i < config_.cards.size(); ++i)
        cards_.push_back(std::make_unique<SimCard>(config_, clock));
}

SimCard* SimBackend::decode(uint16_t port, int* offset)
{
    for (size_t i = 0; i < cards_.size(); ++i) {
        const auto base = static_cast<uint16_t>(config_.cards[i].base);
        const auto off = static_cast<uint16_t>(port - base);
        if (off < reg::kDecodedPorts) {
            *offset = off;
            return cards_[i].get();
        }
    }
    return nullptr;
}

int16_t SimPortIo::inportb(int16_t port)
{
    int offset = 0;
    if (SimCard* card = pc_.decode(static_cast<uint16_t>(port), &offset)) return card->read(offset);
    return 0xFF; // nothing answers: the bus floats high
}

void SimPortIo::outportb(int16_t port, int16_t value)
{
    int offset = 0;
    if (SimCard* card = pc_.decode(static_cast<uint16_t>(port), &offset))
        card->write(offset, static_cast<uint8_t>(value & 0xFF));
}

int32_t SimSlotScan::GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* /*spare*/)
{
    const std::vector<CardEntry>& cards = pc_.config().cards;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].cardNo == cardNo) {
            const std::optional<uint16_t> reported = pc_.config().faults.locatorBase;
            *base = reported ? static_cast<int16_t>(*reported) : cards[i].base;
            pc_.selectForAcquisition(i);
            return 1;
        }
    }
    return 0; // not present: base is left as it was
}

SimAcquisition* SimAcqDriver::acquisition()
{
    return pc_.cardCount() > 0 ? &pc_.card(pc_.acquiringCard()).acquisition() : nullptr;
}

int32_t SimAcqDriver::styled(int32_t result, int32_t samples)
{
    if (result != acq::kOk) return result;
    switch (pc_.config().faults.resultStyle) {
    case ResultStyle::Zero: return 0;
    case ResultStyle::One: return 1;
    case ResultStyle::Count: return samples;
    case ResultStyle::Random: break;
    }
    // Coordinates no sample uses, so that the draws leave the noise alone.
    const uint64_t h = sampleHash(pc_.config().seed, -1, static_cast<int64_t>(draws_++), -1);
    return static_cast<int32_t>(static_cast<uint32_t>(h));
}

int32_t SimAcqDriver::Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4)
{
    SimAcquisition* a = acquisition();
    return styled(a ? a->initial(arg1, arg2, arg3, arg4) : acq::kNoCard, 0);
}

// chans x scans samples a block into bufs buffers, at arg5 scans per second
// unless the simulated card's scanRate overrides it; arg3, arg6 and arg7 are
// the driver's own and change nothing here.
int32_t SimAcqDriver::StartIntr(int16_t bufs, int32_t scans, int16_t /*arg3*/, int16_t chans, int32_t arg5,
                                int32_t /*arg6*/, int16_t /*arg7*/)
{
    SimAcquisition* a = acquisition();
    return styled(a ? a->start(bufs, scans, chans, arg5) : acq::kNoCard, 0);
}

int16_t SimAcqDriver::QueryBuf()
{
    SimAcquisition* a = acquisition();
    return a ? a->waitingBlocks() : int16_t{0};
}

int32_t SimAcqDriver::ADResult(int16_t* buf)
{
    SimAcquisition* a = acquisition();
    return a ? styled(a->takeBlock(buf), a->blockSamples()) : acq::kNoCard;
}

int32_t SimAcqDriver::StopIntr()
{
    SimAcquisition* a = acquisition();
    return styled(a ? a->stop() : acq::kOk, 0);
}

} // namespace kx::sim
