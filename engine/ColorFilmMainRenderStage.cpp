/*
 * Main Color Film render stage. CreateFilmTasks builds its tasks, and each tile asks for source
 * pixels beyond its edges so the work near the border has neighbours.
 */
#include "engine/ColorFilmMainRenderStage.h"

#include "engine/ColorFilmMainRenderStageTask.h"
#include "engine/FilmRenderTiles.h"
#include "engine/FocusMargin.h"

template <typename T>
typename RenderStage<T>::TaskList ColorFilmMainRenderStage<T>::CreateTasks(unsigned taskCount,
                                                                           RenderContext<T>& context)
{
    return CreateFilmTasks<ColorFilmMainRenderStageTask<T>>(this, taskCount, context);
}

template <typename T>
void ColorFilmMainRenderStage<T>::GetRequiredSourceRect(const PixelRect& tile, const PixelRect& filterBounds,
                                                       const RenderContext<T>& context, int imageWidth,
                                                       int imageHeight, PixelRect& required) const
{
    // The filter bounds and image size play no part; the focus margin from the parameters alone
    // decides how far the tile grows.
    required = tile.Grown(ComputeFocusMargin(*context.parameters));
}

// The explicit instantiations cover the three sample types.
template class ColorFilmMainRenderStage<unsigned char>;
template class ColorFilmMainRenderStage<unsigned short>;
template class ColorFilmMainRenderStage<float>;
