#pragma once

#include "core/render/AbortTester.h"

#include <atomic>

// The cancellation test of a preview tile's tasks: set by the tile on the GUI thread, read by the
// tasks on the pool at their next test.
class PreviewRenderAbortTester : public AbortTester
{
public:
    bool IsAborted() const override { return aborted.load(std::memory_order_relaxed) != 0; }
    void SetAborted(int value) { aborted.store(value, std::memory_order_relaxed); }

private:
    std::atomic<int> aborted = 0;
};
