#pragma once

#include "core/support/ProgressUpdateSink.h"

#include <atomic>

// The progress of one render task: written by the task, read by the driver's thread.
class RenderStageTaskProgress : public ProgressUpdateSink
{
public:
    void Update(double progress) override { value.store(progress, std::memory_order_relaxed); }
    double Value() const { return value.load(std::memory_order_relaxed); }

private:
    std::atomic<double> value = 0.0;
};
