#pragma once

#include "core/render/RenderStageTask.h"
#include "core/support/QMResult.h"

#include <memory>

namespace PreviewRender {

// Runs one 8-bit preview task on a pool thread and turns what it raises into a result: 0 done,
// -108 out of memory, 1 aborted, -1 any other exception.
class ProcessTask
{
public:
    virtual ~ProcessTask() = default;
    virtual QMResult operator()(std::shared_ptr<RenderStageTask<unsigned char>> task) const;
};

} // namespace PreviewRender
