#pragma once
// Time source of the simulation and the trace: seconds since an arbitrary
// origin. The program uses the steady clock; tests advance a manual one.
#include <chrono>

namespace kx {

class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
public:
    double now() const override
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now() - origin_).count();
    }

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
};

class ManualClock final : public Clock {
public:
    double now() const override { return t_; }
    void advance(double seconds) { t_ += seconds; }
    void set(double seconds) { t_ = seconds; }

private:
    double t_ = 0.0;
};

} // namespace kx
