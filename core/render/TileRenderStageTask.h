#pragma once

#include "core/image/Image.h"
#include "core/render/RenderStageTask.h"

#include <memory>

// A task that renders one piece of one tile. Its destination is a view of the context's
// destination tile over the piece; it is empty when the piece is empty or the context has no
// destination tile, and the task then does nothing.
template <typename T>
class TileRenderStageTask : public RenderStageTask<T>
{
public:
    TileRenderStageTask(RenderStage<T>* stage, RenderContext<T>* context,
                        std::shared_ptr<Image<T>> destination = nullptr)
        : RenderStageTask<T>(stage, context)
        , destination(std::move(destination))
    {
    }

    const Image<T>* Destination() const { return destination.get(); }

protected:
    std::shared_ptr<Image<T>> destination;
};
