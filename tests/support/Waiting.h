#pragma once

#include <functional>

namespace velarix::test {

// The longest a test waits for a condition that a timer, another thread or another process brings
// about. It is generous because a loaded machine may be many times slower than a quiet one; a wait
// ends as soon as its condition holds, so a quiet machine never spends it.
inline constexpr int WaitLimitMilliseconds = 30000;

// Runs this thread's events until the condition holds; false when it still fails at the limit.
bool WaitUntil(const std::function<bool()>& condition);

// Runs this thread's events until a single-shot timer of the given delay, started now, has fired.
// Timers fire in the order of their due times, so every timer of this thread started earlier with
// a shorter delay has fired by then, however slow the machine: a test sees what such a timer did,
// or that it did nothing.
bool RunTimersDueWithin(int milliseconds);

// Runs call on a thread of its own; true when it returned within the wait limit, and what it threw
// is thrown again here. A call that has not returned is left where it waits, on a thread that is
// never joined, so that the test fails rather than hangs.
bool ReturnsWithinLimit(std::function<void()> call);

} // namespace velarix::test
