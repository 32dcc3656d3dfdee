#pragma once

#include "core/image/Image.h"
#include "core/image/PixelRect.h"
#include "core/image/SingleChannelImage.h"
#include "core/render/RenderContext.h"
#include "core/render/RenderStage.h"

#include <memory>

// What the film pipelines share in cutting a render into tiles and tasks.

// The square-tile edge of final rendering: baseEdge + trunc(2000 x clamp(factor x 0.01, 0, 1)),
// factor the "Favor Speed Factor" preference.
int FilmTileEdge(int baseEdge, int favorSpeedFactor);

// A pipeline's seed value: the millisecond part (0..999) of the current local time of day.
int FilmPipelineSeedValue();

// The area a task's working image covers: its piece grown by the focus margin, within the source
// tile and, when the context has a selection mask, within the mask's bounds.
template <typename T>
PixelRect FilmWorkingRect(const PixelRect& piece, int margin, const RenderContext<T>& context)
{
    PixelRect rect = piece.Grown(margin);
    rect.Intersect(context.sourceTile->Bounds());
    if (context.maskAtRenderScale)
        rect.Intersect(context.maskAtRenderScale->Bounds());
    return rect;
}

// One Task per near-square piece of the destination tile, in the order of the pieces; a task of a
// non-empty piece gets a view of the destination over its piece. Without a destination tile,
// one task without a view.
template <typename Task, typename T>
typename RenderStage<T>::TaskList CreateFilmTasks(RenderStage<T>* stage, unsigned taskCount, RenderContext<T>& context)
{
    typename RenderStage<T>::TaskList tasks;
    if (!context.destinationTile) {
        tasks.push_back(std::make_shared<Task>(stage, &context, nullptr));
        return tasks;
    }
    for (const PixelRect& piece : SplitIntoTiles(context.destinationTile->Bounds(), taskCount)) {
        std::shared_ptr<Image<T>> view;
        if (!piece.IsEmpty())
            view = std::make_shared<Image<T>>(*context.destinationTile, piece);
        tasks.push_back(std::make_shared<Task>(stage, &context, std::move(view)));
    }
    return tasks;
}
