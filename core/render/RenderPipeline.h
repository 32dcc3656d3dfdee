#pragma once

#include "core/render/RenderStage.h"
#include "core/support/PixelRect.h"

#include <memory>
#include <vector>

// The ordered stages of one filter for one sample type, and how the area to render is tiled.
template <typename T>
class RenderPipeline
{
public:
    using StageList = std::vector<std::shared_ptr<RenderStage<T>>>;

    virtual ~RenderPipeline() = default;

    // The tiles of rect in the order they are rendered. favorSpeedFactor is the user's "Favor Speed
    // Factor" preference as the driver read it, for pipelines that size their tiles by it.
    virtual std::vector<PixelRect> GetTiles(const PixelRect& rect, int favorSpeedFactor) const
    {
        return SplitIntoSquareTiles(rect, 1000);
    }

    const StageList& Stages() const { return stages; }

protected:
    StageList stages;
};
