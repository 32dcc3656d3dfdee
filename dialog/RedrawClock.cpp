/*
 * Reads milliseconds from the steady clock, which never goes backwards.
 */
#include "dialog/RedrawClock.h"

#include <chrono>

qint64 RedrawClock::NowMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
