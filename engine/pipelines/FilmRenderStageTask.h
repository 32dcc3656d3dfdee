#pragma once

#include "core/render/TileRenderStageTask.h"
#include "engine/pipelines/PieceMargins.h"

#include <cstddef>
#include <functional>
#include <memory>

// What a film task starts with besides its piece: the seed value of the pipeline that made it,
// from which its grain step derives the grain's seeds, and the margins it shares with the other
// tasks of its tile (none for a task without a piece).
template <typename T>
class FilmRenderStageTask : public TileRenderStageTask<T>
{
public:
    FilmRenderStageTask(RenderStage<T>* stage, RenderContext<T>* context, std::shared_ptr<Image<T>> destination,
                        int seedValue, std::shared_ptr<PieceMargins> margins = nullptr, size_t piece = 0)
        : TileRenderStageTask<T>(stage, context, std::move(destination))
        , seedValue(seedValue)
        , margins(std::move(margins))
        , piece(piece)
    {
    }

    int SeedValue() const { return seedValue; }

protected:
    // Runs the film's steps before the focus over the working image: compute(view, own) over views
    // of it, own false for the parts it computes in place of another task (see PieceMargins).
    void FillWorkingImage(Image<float>& working, const std::function<void(Image<float>&, bool)>& compute) const
    {
        if (margins)
            margins->Fill(piece, working, compute);
        else
            compute(working, true);
    }

    int seedValue;

private:
    std::shared_ptr<PieceMargins> margins;
    size_t piece;
};
