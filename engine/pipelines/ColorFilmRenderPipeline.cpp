/*
 * Builds the Color Film pipeline with a seed value read from the clock at construction and one
 * main stage given the pipeline, and cuts areas into square tiles sized by the speed preference.
 */
#include "engine/pipelines/ColorFilmRenderPipeline.h"

#include "engine/pipelines/ColorFilmMainRenderStage.h"
#include "engine/pipelines/FilmRenderTiles.h"

#include <memory>

template <typename T>
ColorFilmRenderPipeline<T>::ColorFilmRenderPipeline(ColorFilm* filter)
    : filter(filter)
    , seedValue(FilmPipelineSeedValue())
{
    this->stages.push_back(std::make_shared<ColorFilmMainRenderStage<T>>(this));
}

template <typename T>
std::vector<PixelRect> ColorFilmRenderPipeline<T>::GetTiles(const PixelRect& area, int favorSpeedFactor) const
{
    // Example: factor 50 gives 1000 + trunc(0.5 x 2000) = 2000-pixel tiles.
    return SplitIntoSquareTiles(area,
                                tileEdgeForTesting > 0 ? tileEdgeForTesting : FilmTileEdge(1000, favorSpeedFactor));
}

template class ColorFilmRenderPipeline<unsigned char>;
template class ColorFilmRenderPipeline<unsigned short>;
template class ColorFilmRenderPipeline<float>;
