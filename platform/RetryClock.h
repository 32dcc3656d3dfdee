#pragma once

#include <chrono>

// The time and the pause of a loop that tries something again until a deadline: the steady clock
// and a real sleep. Tests give a loop their own, which moves only when the loop sleeps.
class RetryClock
{
public:
    using Clock = std::chrono::steady_clock;

    virtual ~RetryClock() = default;
    virtual Clock::time_point Now() const;
    virtual void Sleep(Clock::duration duration) const;

    // The steady clock and a real sleep.
    static const RetryClock& Steady();
};
