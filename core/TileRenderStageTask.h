#pragma once

#include "core/Image.h"
#include "core/RenderStageTask.h"

#include <memory>

// A task that renders one piece of one tile. Its destination is a view of the context's
// destination tile over the piece; it is empty when the piece is empty or the context has no
// destination tile, and the task then does nothing.
template <typename T>
class TileRenderStageTask : public RenderStageTask<T>
{
public:
    TileRenderStageTask(RenderStage<T>* stage, RenderContext<T>* context, std::shared_ptr<Image<T>> destination = nullptr)
        : RenderStageTask<T>(stage, context), destination(std::move(destination))
    {
    }

protected:
    std::shared_ptr<Image<T>> destination;
};

// The tasks of one tile: the destination tile split into taskCount pieces, one task per piece in
// the order of SplitIntoTiles, empty pieces included; a single task without a destination when the
// context has no destination tile.
template <typename Task, typename T>
std::vector<std::shared_ptr<RenderStageTask<T>>> CreatePieceTasks(RenderStage<T>* stage, unsigned taskCount,
                                                                  RenderContext<T>& context)
{
    std::vector<std::shared_ptr<RenderStageTask<T>>> tasks;
    if (!context.destinationTile) {
        tasks.push_back(std::make_shared<Task>(stage, &context, nullptr));
        return tasks;
    }
    const Image<T>& tile = *context.destinationTile;
    for (const PixelRect& piece : SplitIntoTiles(tile.Bounds(), taskCount)) {
        std::shared_ptr<Image<T>> view;
        if (!piece.IsEmpty())
            view = std::make_shared<Image<T>>(tile, piece);
        tasks.push_back(std::make_shared<Task>(stage, &context, std::move(view)));
    }
    return tasks;
}
