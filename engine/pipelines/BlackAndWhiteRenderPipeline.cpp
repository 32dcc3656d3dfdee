/*
 * Builds the Black and White pipeline with its one main stage and a seed value read from the clock
 * at construction, and cuts areas into square tiles.
 */
#include "engine/pipelines/BlackAndWhiteRenderPipeline.h"

#include "engine/pipelines/BlackAndWhiteMainRenderStage.h"
#include "engine/pipelines/FilmRenderTiles.h"

template <typename T>
BlackAndWhiteRenderPipeline<T>::BlackAndWhiteRenderPipeline(const BlackAndWhite* owner)
    : owner(owner)
    , seedValue(FilmPipelineSeedValue())
{
    this->stages.push_back(std::make_shared<BlackAndWhiteMainRenderStage<T>>(this));
}

template <typename T>
std::vector<PixelRect> BlackAndWhiteRenderPipeline<T>::GetTiles(const PixelRect& rect, int favorSpeedFactor) const
{
    // A test edge above 0 wins; otherwise the edge runs from 1500 at factor 0 to 3500 at factor
    // 100.
    return SplitIntoSquareTiles(rect,
                                tileEdgeForTesting > 0 ? tileEdgeForTesting : FilmTileEdge(1500, favorSpeedFactor));
}

template class BlackAndWhiteRenderPipeline<unsigned char>;
template class BlackAndWhiteRenderPipeline<unsigned short>;
template class BlackAndWhiteRenderPipeline<float>;
