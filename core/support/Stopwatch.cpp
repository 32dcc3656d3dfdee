/*
 * Measures time by summing tick differences from a replaceable counter, converting to milliseconds
 * only when read.
 */
#include "core/support/Stopwatch.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {
std::int64_t SteadyClockTicks()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// A nanosecond period gives 1000000000 ticks a second here, and 1000000 per millisecond.
constexpr std::int64_t SteadyClockTicksPerSecond =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
} // namespace

Stopwatch::Stopwatch()
    : Stopwatch(SteadyClockTicks, SteadyClockTicksPerSecond)
{
}

Stopwatch::Stopwatch(TickCounter counter, std::int64_t ticksPerSecond)
    : counter(std::move(counter))
    , ticksPerMillisecond(std::max<std::int64_t>(1, ticksPerSecond / 1000))
{
}

void Stopwatch::Start()
{
    // A running watch discards its accumulated ticks; a stopped one keeps them and resumes.
    if (running)
        accumulatedTicks = 0;
    startCount = counter();
    running = true;
}

void Stopwatch::Reset()
{
    accumulatedTicks = 0;
    if (running)
        startCount = counter();
}

void Stopwatch::Stop()
{
    if (!running)
        return;
    running = false;
    accumulatedTicks += counter() - startCount;
}

std::int64_t Stopwatch::ElapsedMilliseconds() const
{
    const std::int64_t current = running ? counter() - startCount : 0;
    return (accumulatedTicks + current) / ticksPerMillisecond;
}
