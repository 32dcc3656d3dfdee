#pragma once

#include "core/image/Image.h"
#include "core/support/PixelRect.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// The values that the tasks of one tile share where their working images overlap. The film steps
// before the focus set each pixel of a working image from that pixel alone, so two working images
// hold the same values where they overlap. Each task computes them only over its own part (its
// piece, grown by the margin on the sides where the piece meets the tile's edge): first the frame
// of the part that other working images reach, of which it then hands copies on, then the rest.
// It takes the rest of its working image from the copies of the other tasks, and computes what a
// task has not handed on yet (not started, still computing its frame, or failed) itself. No task
// ever waits for another.
class PieceMargins
{
public:
    // compute(view, report) runs the steps over a view of a working image, reporting progress only
    // when report is true.
    using Compute = std::function<void(Image<float>&, bool)>;

    // Task i works on pieces[i] of tile over the working rectangle working[i], its piece grown by
    // margin within the source tile and the mask; an empty piece has no task that runs. When the
    // parts do not cover the working rectangles (only with pieces that do not cut the tile into
    // rectangles), every task computes its whole working rectangle itself.
    PieceMargins(const PixelRect& tile, const std::vector<PixelRect>& pieces, std::vector<PixelRect> working,
                 int margin);

    PieceMargins(const PieceMargins&) = delete;
    PieceMargins& operator=(const PieceMargins&) = delete;

    // Computes the frame of task i's part in its working image, whose bounds are working[i], and
    // hands copies of it on to the other tasks; exceptions of compute pass through.
    void HandOn(size_t i, Image<float>& image, const Compute& compute);
    // Then computes the rest of the part, reporting progress, and fills the rest of the image.
    void Complete(size_t i, Image<float>& image, const Compute& compute);

private:
    bool PartsCoverWorkingRects() const;
    bool Shares(size_t i, const Image<float>& image) const { return shared && image.Bounds() == working[i]; }

    std::vector<PixelRect> working;
    std::vector<PixelRect> parts;
    std::vector<PixelRect> cores; // the part of each part that no other working image reaches
    bool shared = false;
    // copies[j][i]: the values of task j's part that task i's working image needs, until task i
    // has taken them.
    std::vector<std::vector<std::unique_ptr<Image<float>>>> copies;
    std::unique_ptr<std::atomic<bool>[]> handedOn;
};
