#pragma once

#include "core/image/Image.h"
#include "core/image/PixelRect.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The values that the tasks of one tile share where their working images overlap. The film steps
// before the focus set each pixel of a working image from that pixel alone, so two working images
// hold the same values where they overlap. Each task computes them only over its own part: its
// piece, grown by the margin on the sides where the piece meets the tile's edge. It then hands the
// other tasks copies of what their working images need of that part, and takes the rest of its own
// working image from the other tasks' parts: copied once a task has handed it over, after waiting
// for a task that is still computing its part, and computed itself for a task that has not started
// or has failed. A task waits only for tasks that have started and compute their parts without
// waiting, so no wait can close a circle, however few threads run the tasks.
class PieceMargins
{
public:
    // Task i works on pieces[i] of tile over the working rectangle working[i]; an empty piece has
    // no task that runs. When the parts do not cover the working rectangles (only with pieces that
    // do not partition the tile), every task computes its whole working rectangle itself.
    PieceMargins(const PixelRect& tile, std::vector<PixelRect> pieces, std::vector<PixelRect> working);

    PieceMargins(const PieceMargins&) = delete;
    PieceMargins& operator=(const PieceMargins&) = delete;

    // Fills the working image of task i, whose bounds are working[i]: compute(view, own) runs the
    // steps over a view of it, own true for the task's own part and false for what it computes of
    // other parts. Exceptions of compute pass through; the other tasks then compute this part.
    void Fill(size_t i, Image<float>& working, const std::function<void(Image<float>&, bool)>& compute);

private:
    enum class State
    {
        Waiting,  // not started
        Running,  // computing its part
        HandedOn, // its copies are ready
        Failed,   // stopped before they were
    };

    bool PartsCoverWorkingRects() const;
    void Start(size_t i);
    void HandOn(size_t i, const Image<float>& working);
    void Fail(size_t i);
    // True when task j has handed on its part, after waiting while it computes it.
    bool AwaitPart(size_t j);

    std::vector<PixelRect> working;
    std::vector<PixelRect> parts;
    bool shared = false;
    // copies[j][i]: the values of task j's part that task i's working image needs.
    std::vector<std::vector<std::unique_ptr<Image<float>>>> copies;
    std::vector<State> states;
    std::mutex mutex;
    std::condition_variable changed;
};
