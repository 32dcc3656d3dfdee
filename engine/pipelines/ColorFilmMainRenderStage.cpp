/*
 * Defines the Color Film stage's overrides for unsigned char, unsigned short and float samples:
 * tasks come from the shared film factory, and each tile asks for source one focus margin wider.
 */
#include "engine/pipelines/ColorFilmMainRenderStage.h"

#include "engine/pipelines/ColorFilmMainRenderStageTask.h"
#include "engine/pipelines/FilmRenderTiles.h"
#include "engine/steps/FocusMargin.h"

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
    // The margin comes from the parameters and image bounds alone, so every tile of a render grows
    // by the same amount; the result is not clipped to the image.
    required = tile.Grown(ComputeFocusMargin(*context.parameters, context.imageBounds));
}

template class ColorFilmMainRenderStage<unsigned char>;
template class ColorFilmMainRenderStage<unsigned short>;
template class ColorFilmMainRenderStage<float>;
