/*
 * Builds the levels one pool run at a time: Build allocates every level and starts level 1, and
 * each run's Finished signal reaches advancePyramid, which counts that level as ready and starts
 * the next one from it. Any failure or cancellation goes through Cancel, which empties the pyramid
 * so that LevelFor returns null.
 */
#include "core/resample/ImagePyramid.h"

#include "core/support/ProcessorCount.h"
#include "core/support/SafeConversions.h"

#include <algorithm>
#include <cmath>
#include <new>

ImagePyramid::ImagePyramid()
{
    connect(&run, &PoolRun::Finished, this, &ImagePyramid::advancePyramid);
}

ImagePyramid::~ImagePyramid()
{
    run.Cancel();
    run.WaitForStarted();
}

int ImagePyramid::LevelCount(int shorterSide)
{
    // Example: a shorter side of 1000 gives 9 doublings and the truncated log2 of 50 is 5, so
    // there are 9 - 5 + 1 = 5 levels, with sides 1000, 500, 250, 125 and 63 after rounding up.
    const int doublings = FloorToInt(std::log(static_cast<float>(shorterSide)) / std::log(2.0f));
    const int smallest = TruncateToInt(std::log(50.0f) / std::log(2.0f));
    return doublings <= smallest ? 1 : doublings - smallest + 1;
}

QMResult ImagePyramid::Build(const Level& source)
{
    if (run.IsRunning())
        Cancel();
    try {
        const PixelRect& bounds = source->Bounds();
        const int count = LevelCount(std::min(bounds.Width(), bounds.Height()));
        levels.clear();
        levels.resize(static_cast<size_t>(count));
        levels[0] = source;
        PixelRect rect = bounds;
        for (int i = 1; i < count; ++i) {
            rect.DivideRoundingUp(2);
            levels[i] = std::make_shared<Image<unsigned char>>(source->Layout(), rect);
        }
        // Level 0 is ready as it is.
        readyLevels = 0;
        // Advance makes level 0 ready and then starts level 1, or it emits PyramidCompleted at
        // once for a one-level pyramid; anything StartLevel raises is caught below.
        Advance();
        return QMResult::Done;
    } catch (const std::bad_alloc&) {
        Cancel();
        return QMResult(QMResult::OutOfMemory);
    } catch (...) {
        Cancel();
        return QMResult(QMResult::Failed);
    }
}

void ImagePyramid::advancePyramid()
{
    if (levels.empty() || run.IsCanceled())
        return; // the end of a cancelled run; cancelled levels never count
    // Any result other than Done discards the whole pyramid, including the levels that were
    // already built.
    if (run.Result() != QMResult::Done) {
        Cancel();
        return;
    }
    try {
        Advance();
    } catch (...) {
        // A level that cannot even be started counts as failed.
        Cancel();
    }
}

void ImagePyramid::Advance()
{
    ++readyLevels;
    if (readyLevels == LevelTotal()) {
        emit PyramidCompleted();
        return;
    }
    StartLevel(readyLevels);
}

void ImagePyramid::StartLevel(int level)
{
    const unsigned jobCount = static_cast<unsigned>(std::max(1, ProcessorCount() / 2));
    const Level& destination = levels[static_cast<size_t>(level)];
    const Level& source = levels[static_cast<size_t>(level - 1)];
    std::vector<PoolRun::Piece> pieces;
    for (auto& job : ImageResize::ResizeImage(destination, source, source->Bounds(), destination->Bounds(),
                                              ResampleKernel::Triangle, jobCount))
        pieces.emplace_back([job = std::move(job)] { return ImageResize::ScaleTile<unsigned char>()(job); });
    run.Start(std::move(pieces));
}

void ImagePyramid::Cancel()
{
    run.Cancel();
    run.WaitForStarted();
    // The levels are cleared only after the wait, because running jobs write into them through
    // non-owning views.
    readyLevels = 0;
    levels.clear();
}

ImagePyramid::Level ImagePyramid::LevelFor(const PixelRect& request) const
{
    if (readyLevels == 0 || levels.empty())
        return nullptr;
    const PixelRect& bounds = levels[0]->Bounds();
    const float a = std::log(2.0f);
    const float b0 = std::log(static_cast<float>(std::min(bounds.Width(), bounds.Height())));
    const float bq = std::log(static_cast<float>(std::min(request.Width(), request.Height())));
    // This counts the halvings between the two shorter sides: a 1000-pixel source and a 240-pixel
    // request give floor(9.97 - 7.91) = 2, which is level 2 with side 250, capped at the last
    // ready level; a larger request makes v negative and keeps level 0.
    const double v = std::floor(static_cast<double>(b0 / a) - static_cast<double>(bq / a));
    int level = 0;
    if (v >= readyLevels - 1)
        level = readyLevels - 1;
    else if (v >= 0)
        level = static_cast<int>(v);
    return request.IsInside(bounds) ? levels[static_cast<size_t>(level)] : levels[0];
}
