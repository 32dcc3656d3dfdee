/*
 * Defines the Black and White stage's two overrides and instantiates them for unsigned char,
 * unsigned short and float samples. Its tasks come from the shared film task factory, and each
 * tile asks for source reaching one focus margin beyond it.
 */
#include "engine/pipelines/BlackAndWhiteMainRenderStage.h"

#include "engine/pipelines/BlackAndWhiteMainRenderStageTask.h"
#include "engine/pipelines/FilmRenderTiles.h"
#include "engine/steps/FocusMargin.h"

template <typename T>
typename RenderStage<T>::TaskList BlackAndWhiteMainRenderStage<T>::CreateTasks(unsigned taskCount,
                                                                               RenderContext<T>& context)
{
    return CreateFilmTasks<BlackAndWhiteMainRenderStageTask<T>>(this, taskCount, context);
}

template <typename T>
void BlackAndWhiteMainRenderStage<T>::GetRequiredSourceRect(const PixelRect& tile, const PixelRect&,
                                                            const RenderContext<T>& context, int, int,
                                                            PixelRect& required) const
{
    // Grown on every side and not clipped here; each task clips its working rect to the source
    // tile and the mask.
    required = tile.Grown(ComputeFocusMargin(*context.parameters, context.imageBounds));
}

template class BlackAndWhiteMainRenderStage<unsigned char>;
template class BlackAndWhiteMainRenderStage<unsigned short>;
template class BlackAndWhiteMainRenderStage<float>;
