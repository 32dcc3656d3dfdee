#pragma once

#include "core/image/Image.h"
#include "core/image/SingleChannelImage.h"
#include "core/render/RenderContext.h"
#include "core/support/PixelRect.h"

// What the film pipeline and the films' tasks share: the tile edge, the seed value and the area
// a task works on.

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
