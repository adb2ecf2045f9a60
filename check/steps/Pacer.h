#pragma once
// How the check waits for the card: real time on a bench, a hand-advanced
// clock in the tests, so a five-second acquisition takes no time there.
#include <chrono>
#include <thread>

#include "driver/Clock.h"

namespace kx::check {

class Pacer {
public:
    virtual ~Pacer() = default;
    virtual double now() const = 0;
    virtual void sleep(double seconds) = 0;
};

class SteadyPacer final : public Pacer {
public:
    explicit SteadyPacer(const Clock& clock) : clock_(clock) {}
    double now() const override { return clock_.now(); }
    void sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

private:
    const Clock& clock_;
};

class ManualPacer final : public Pacer {
public:
    explicit ManualPacer(ManualClock& clock) : clock_(clock) {}
    double now() const override { return clock_.now(); }
    void sleep(double seconds) override { clock_.advance(seconds); }

private:
    ManualClock& clock_;
};

} // namespace kx::check
