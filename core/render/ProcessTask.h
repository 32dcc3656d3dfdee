#pragma once

#include "core/render/RenderStageTask.h"
#include "core/support/QMResult.h"

#include <memory>

// Runs one task on a pool thread and turns what it raises into a result: 0 done, 1 aborted,
// -1 for any other exception (memory exhaustion included). Built for 8-bit and 16-bit samples.
template <typename T>
class ProcessTask
{
public:
    virtual QMResult operator()(std::shared_ptr<RenderStageTask<T>> task) const;
};
