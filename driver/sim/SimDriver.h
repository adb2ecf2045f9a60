#pragma once
// The simulated card as the program's default backend: one card model seen
// through the three library interfaces, as a card in a PC is seen through
// its maker's libraries.
#include <memory>
#include <vector>

#include "driver/CardDriver.h"
#include "driver/Clock.h"
#include "driver/sim/SimCard.h"
#include "driver/sim/SimConfig.h"

namespace kx::sim {

class SimBackend;

// The PC's 64 KiB I/O port space: the cards decode their twelve ports, every
// other port reads FF and ignores writes.
class SimPortIo final : public IoDef {
public:
    explicit SimPortIo(SimBackend& pc) : pc_(pc) {}
    int16_t inportb(int16_t port) override;
    void outportb(int16_t port, int16_t value) override;

private:
    SimBackend& pc_;
};

// The card locator: the table of card numbers the setup tool assigned.
class SimSlotScan final : public ModuleSlotScanDef {
public:
    explicit SimSlotScan(SimBackend& pc) : pc_(pc) {}
    int32_t GetIOBaseByCardNo(int16_t cardNo, int16_t* base, int16_t* spare) override;

private:
    SimBackend& pc_;
};

// The acquisition driver of the card looked up last (the first card in the
// table before any lookup), as a driver bound to one card at a time; without
// a card every call but QueryBuf and StopIntr fails.
class SimAcqDriver final : public DllDef {
public:
    explicit SimAcqDriver(SimBackend& pc) : pc_(pc) {}
    int32_t Initial(int32_t arg1, int32_t arg2, int32_t arg3, int32_t arg4) override;
    int32_t StartIntr(int16_t bufs, int32_t scans, int16_t arg3, int16_t chans, int32_t arg5,
                      int32_t arg6, int16_t arg7) override;
    int16_t QueryBuf() override;
    int32_t ADResult(int16_t* buf) override;
    int32_t StopIntr() override;

private:
    SimAcquisition* acquisition(); // nullptr without a card
    // A call's result as the configured style gives it: an error code as it
    // is, success as the style's value (`samples` copied by the call).
    int32_t styled(int32_t result, int32_t samples);
    SimBackend& pc_;
    uint64_t draws_ = 0; // results drawn in the random style
};

class SimBackend {
public:
    SimBackend(SimConfig config, const Clock& clock);
    SimBackend(const SimBackend&) = delete;
    SimBackend& operator=(const SimBackend&) = delete;

    CardDriver driver() { return CardDriver{io_, slotScan_, acq_}; }
    const SimConfig& config() const { return config_; }

    // The card at cards[i] of the configuration.
    SimCard& card(size_t i) { return *cards_.at(i); }
    size_t cardCount() const { return cards_.size(); }

    // The card the acquisition driver works on: the one found by the last
    // successful lookup, cards[0] before any.
    size_t acquiringCard() const { return acquiring_; }
    void selectForAcquisition(size_t i) { acquiring_ = i; }

    // The card decoding this port and the register offset there, if any.
    SimCard* decode(uint16_t port, int* offset);

private:
    SimConfig config_;
    std::vector<std::unique_ptr<SimCard>> cards_;
    size_t acquiring_ = 0;
    SimPortIo io_{*this};
    SimSlotScan slotScan_{*this};
    SimAcqDriver acq_{*this};
};

} // namespace kx::sim
