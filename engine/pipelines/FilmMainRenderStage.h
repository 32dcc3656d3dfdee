#pragma once

#include "core/image/Image.h"
#include "core/render/RenderStage.h"
#include "engine/steps/FocusMargin.h"

#include <memory>

// The one stage of a film pipeline: a tile's source reaches one focus margin beyond it, and the
// tile is cut into one task of the pipeline's kind per processor, each given the pipeline's seed
// value.
template <typename Pipeline>
class FilmMainRenderStage : public RenderStage<typename Pipeline::Sample>
{
public:
    using T = typename Pipeline::Sample;

    explicit FilmMainRenderStage(const Pipeline* pipeline)
        : pipeline(pipeline)
    {
    }

    // One task per near-square piece of the destination tile, in the order of the pieces; a task of
    // a non-empty piece gets a view of the destination over its piece. Without a destination tile,
    // one task without a view.
    typename RenderStage<T>::TaskList CreateTasks(unsigned taskCount, RenderContext<T>& context) override
    {
        typename RenderStage<T>::TaskList tasks;
        if (!context.destinationTile) {
            tasks.push_back(NewTask(context, nullptr));
            return tasks;
        }
        for (const PixelRect& piece : SplitIntoTiles(context.destinationTile->Bounds(), taskCount)) {
            std::shared_ptr<Image<T>> view;
            if (!piece.IsEmpty())
                view = std::make_shared<Image<T>>(*context.destinationTile, piece);
            tasks.push_back(NewTask(context, std::move(view)));
        }
        return tasks;
    }

    // The tile grown on every side by the focus margin of the context's parameters; not clipped.
    void GetRequiredSourceRect(const PixelRect& tile, const PixelRect& filterBounds, const RenderContext<T>& context,
                               int imageWidth, int imageHeight, PixelRect& required) const override
    {
        required = tile.Grown(ComputeFocusMargin(*context.parameters, context.imageBounds));
    }

private:
    std::shared_ptr<RenderStageTask<T>> NewTask(RenderContext<T>& context, std::shared_ptr<Image<T>> view)
    {
        return std::make_shared<typename Pipeline::Task>(this, &context, std::move(view), pipeline->SeedValue());
    }

    const Pipeline* pipeline;
};
