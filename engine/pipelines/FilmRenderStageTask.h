#pragma once

#include "core/render/TileRenderStageTask.h"
#include "engine/pipelines/PieceMargins.h"

#include <cstddef>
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
    // Runs the film's steps before the focus over the working image: compute(view, report) over
    // views of it, report true where it reports progress. Each of these steps must set a pixel
    // from that pixel alone, for the tasks share the values they compute (see PieceMargins).
    void FillWorkingImage(Image<float>& working, const PieceMargins::Compute& compute) const
    {
        if (!margins) {
            compute(working, true);
            return;
        }
        margins->HandOn(piece, working, compute);
        margins->Complete(piece, working, compute);
    }

    int seedValue;

private:
    std::shared_ptr<PieceMargins> margins;
    size_t piece;
};
