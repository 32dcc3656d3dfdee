#pragma once

#include "core/render/AbortTester.h"

#include <atomic>

// Answers false to the first polls calls of IsAborted and true from then on; never aborts by
// default.
class TestAbortTester : public AbortTester
{
public:
    explicit TestAbortTester(int polls = -1)
        : pollsBeforeAbort(polls)
    {
    }

    bool IsAborted() const override
    {
        const int poll = pollCount++;
        return pollsBeforeAbort >= 0 && poll >= pollsBeforeAbort;
    }

    int Polls() const { return pollCount; }

private:
    int pollsBeforeAbort;
    mutable std::atomic<int> pollCount = 0;
};
