#pragma once

#include <cstdint>
#include <functional>

// Millisecond stopwatch over a monotonic tick counter. A stopped watch resumes on Start; a running
// watch starts over.
class Stopwatch
{
public:
    using TickCounter = std::function<std::int64_t()>;

    // Ticks of std::chrono::steady_clock.
    Stopwatch();
    // A counter of its own, ticking ticksPerSecond times a second.
    Stopwatch(TickCounter counter, std::int64_t ticksPerSecond);

    void Start();
    void Reset();
    void Stop();

    // The accumulated time, including the current interval while running.
    std::int64_t ElapsedMilliseconds() const;

private:
    TickCounter counter;
    bool running = false;
    std::int64_t startCount = 0;
    std::int64_t accumulatedTicks = 0;
    std::int64_t ticksPerMillisecond;
};
