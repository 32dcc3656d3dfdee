/*
 * Backs the shared default retry clock with the real steady clock and a blocking thread sleep.
 */
#include "platform/RetryClock.h"

#include <thread>

RetryClock::Clock::time_point RetryClock::Now() const
{
    return Clock::now();
}

void RetryClock::Sleep(Clock::duration duration) const
{
    std::this_thread::sleep_for(duration);
}

const RetryClock& RetryClock::Steady()
{
    static const RetryClock steady;
    return steady;
}
