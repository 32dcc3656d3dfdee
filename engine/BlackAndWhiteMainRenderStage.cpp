/*
 * Main Black and White render stage. Its tasks come from CreateFilmTasks, and each tile's source
 * request is widened so that a task sees the pixels around its tile.
 */
#include "engine/BlackAndWhiteMainRenderStage.h"

#include "engine/BlackAndWhiteMainRenderStageTask.h"
#include "engine/FilmRenderTiles.h"
#include "engine/FocusMargin.h"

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
    // Only the parameters set the margin, so every tile of a render grows by the same amount.
    required = tile.Grown(ComputeFocusMargin(*context.parameters));
}

// The explicit instantiations let the template bodies stay in this file.
template class BlackAndWhiteMainRenderStage<unsigned char>;
template class BlackAndWhiteMainRenderStage<unsigned short>;
template class BlackAndWhiteMainRenderStage<float>;
