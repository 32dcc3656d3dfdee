#pragma once

#include "core/render/RenderPipeline.h"
#include "engine/pipelines/FilmMainRenderStage.h"
#include "engine/pipelines/FilmRenderTiles.h"

#include <memory>

class Filter;

// The render pipeline of a film for one sample type: one main stage whose tasks are TaskOf<T>,
// the film's recipe; square tiles of BaseTileEdge to BaseTileEdge + 2000 pixels by the speed
// preference; and the seed value from which the grain step derives its seeds.
template <template <typename> class TaskOf, int BaseTileEdge, typename T>
class FilmRenderPipeline : public RenderPipeline<T>
{
public:
    using Sample = T;
    using Task = TaskOf<T>;

    // Takes the seed value from the clock and appends the stage.
    explicit FilmRenderPipeline(const Filter* owner)
        : owner(owner)
        , seedValue(FilmPipelineSeedValue())
    {
        this->stages.push_back(std::make_shared<FilmMainRenderStage<FilmRenderPipeline>>(this));
    }

    std::vector<PixelRect> GetTiles(const PixelRect& rect, int favorSpeedFactor) const override
    {
        const int edge = tileEdgeForTesting > 0 ? tileEdgeForTesting : FilmTileEdge(BaseTileEdge, favorSpeedFactor);
        return SplitIntoSquareTiles(rect, edge);
    }

    // Fixed at construction, 0..999.
    int SeedValue() const { return seedValue; }
    void SetSeedValueForTesting(int value) { seedValue = value; }
    // Tests only: a fixed tile edge in place of the preference's; 0 restores the preference.
    void SetTileEdgeForTesting(int edge) { tileEdgeForTesting = edge; }

private:
    const Filter* owner;
    int seedValue;
    int tileEdgeForTesting = 0;
};
