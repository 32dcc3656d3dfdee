#pragma once

#include "core/render/RenderContext.h"
#include "core/render/RenderStageTask.h"
#include "core/support/PixelRect.h"

#include <memory>
#include <vector>

// One step of a pipeline: names the source pixels a tile needs and cuts the tile's work into tasks.
template <typename T>
class RenderStage
{
public:
    using TaskList = std::vector<std::shared_ptr<RenderStageTask<T>>>;

    virtual ~RenderStage() = default;

    // The tasks that together render the context's destination tile; taskCount is the number of
    // processor threads.
    virtual TaskList CreateTasks(unsigned taskCount, RenderContext<T>& context) = 0;

    // Sets required to the source area the stage needs for tile. The base leaves it unchanged, so a
    // stage that does not override it gets no source pixels.
    virtual void GetRequiredSourceRect(const PixelRect& tile, const PixelRect& filterBounds,
                                       const RenderContext<T>& context, int imageWidth, int imageHeight,
                                       PixelRect& required) const
    {
    }

    // The stage's share of a tile's progress.
    virtual double GetWeight(const RenderContext<T>& context) const { return 1.0; }
};
