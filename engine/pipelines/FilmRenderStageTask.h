#pragma once

#include "core/render/TileRenderStageTask.h"

// What a film task starts with besides its piece: the seed value of the pipeline that made it,
// from which its grain step derives the grain's seeds.
template <typename T>
class FilmRenderStageTask : public TileRenderStageTask<T>
{
public:
    FilmRenderStageTask(RenderStage<T>* stage, RenderContext<T>* context, std::shared_ptr<Image<T>> destination,
                        int seedValue)
        : TileRenderStageTask<T>(stage, context, std::move(destination))
        , seedValue(seedValue)
    {
    }

    int SeedValue() const { return seedValue; }

protected:
    int seedValue;
};
