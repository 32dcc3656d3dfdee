#pragma once

#include "core/image/Image.h"
#include "core/render/RenderStage.h"
#include "engine/pipelines/FilmRenderTiles.h"
#include "engine/pipelines/PieceMargins.h"
#include "engine/steps/FocusMargin.h"

#include <cstddef>
#include <memory>
#include <vector>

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
    // a non-empty piece gets a view of the destination over its piece, and the tile's tasks share
    // the margins of their working images. Without a destination tile, one task without a view.
    typename RenderStage<T>::TaskList CreateTasks(unsigned taskCount, RenderContext<T>& context) override
    {
        typename RenderStage<T>::TaskList tasks;
        if (!context.destinationTile) {
            tasks.push_back(NewTask(context, nullptr, nullptr, 0));
            return tasks;
        }
        const PixelRect& tile = context.destinationTile->Bounds();
        const std::vector<PixelRect> pieces = SplitIntoTiles(tile, taskCount);
        const auto margins = SharedMargins(tile, pieces, context);
        for (size_t i = 0; i < pieces.size(); ++i) {
            std::shared_ptr<Image<T>> view;
            if (!pieces[i].IsEmpty())
                view = std::make_shared<Image<T>>(*context.destinationTile, pieces[i]);
            tasks.push_back(NewTask(context, std::move(view), margins, i));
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
    // The margins that the tasks of the pieces share; none without a source tile.
    static std::shared_ptr<PieceMargins> SharedMargins(const PixelRect& tile, const std::vector<PixelRect>& pieces,
                                                       const RenderContext<T>& context)
    {
        if (!context.sourceTile)
            return nullptr;
        const int margin = ComputeFocusMargin(*context.parameters, context.imageBounds);
        std::vector<PixelRect> working;
        for (const PixelRect& piece : pieces)
            working.push_back(FilmWorkingRect(piece, margin, context));
        return std::make_shared<PieceMargins>(tile, pieces, std::move(working), margin);
    }

    std::shared_ptr<RenderStageTask<T>> NewTask(RenderContext<T>& context, std::shared_ptr<Image<T>> view,
                                                std::shared_ptr<PieceMargins> margins, size_t piece)
    {
        return std::make_shared<typename Pipeline::Task>(this, &context, std::move(view), pipeline->SeedValue(),
                                                         std::move(margins), piece);
    }

    const Pipeline* pipeline;
};
