#pragma once
// Time source of the simulation and the trace: seconds since an arbitrary
// origin. The program uses the steady clock; tests advance a manual one.
#include <chrono>
#include <thread>

namespace kx {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    // A call that takes this long (a slow driver): the PC's clock waits, a
    // hand-advanced one moves on, so that tests run a slow driver fast.
    virtual void spend(double seconds) const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now() - origin_).count();
    }
    void spend(double seconds) const override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class ManualClock final : public Clock {
public:
    double now() const override { return t_; }
    void spend(double seconds) const override { t_ += seconds; }
    void advance(double seconds) { t_ += seconds; }
    void set(double seconds) { t_ = seconds; }

private:
    mutable double t_ = 0.0; // time spent in a call moves it on too
};

} // namespace kx
