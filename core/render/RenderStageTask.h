#pragma once

#include "core/render/RenderContext.h"

#include <memory>

class ProgressUpdateSink;
template <typename T>
class RenderStage;

// One piece of a stage's work on one tile, run on a pool thread through ProcessTask. Failures and
// aborts are raised as exceptions. The driver sets the progress sink before the task starts.
template <typename T>
class RenderStageTask
{
public:
    RenderStageTask(RenderStage<T>* stage, RenderContext<T>* context)
        : stage(stage)
        , context(context)
    {
    }

    virtual void Run() { }
    virtual std::shared_ptr<ProgressUpdateSink> GetProgressSink() const { return progressSink; }
    virtual void SetProgressSink(std::shared_ptr<ProgressUpdateSink> sink) { progressSink = std::move(sink); }
    virtual ~RenderStageTask() = default;

protected:
    RenderStage<T>* stage;
    RenderContext<T>* context; // valid until the stage's run has ended
    std::shared_ptr<ProgressUpdateSink> progressSink;
};
