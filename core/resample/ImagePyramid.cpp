#include "core/resample/ImagePyramid.h"

#include "core/support/SafeConversions.h"
#include "core/support/ThreadHandOff.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <new>

ImagePyramid::ImagePyramid()
{
    connect(&watcher, &QFutureWatcher<QMResult>::finished, this, &ImagePyramid::advancePyramid);
}

ImagePyramid::~ImagePyramid()
{
    // The jobs write into the levels through views that do not keep them alive.
    disconnect(&watcher, nullptr, this, nullptr);
    for (QFuture<QMResult> run : {future, watcher.future()}) {
        run.cancel();
        run.waitForFinished();
    }
    TakeOverEachFromPool(jobs);
}

int ImagePyramid::LevelCount(int shorterSide)
{
    const int doublings = FloorToInt(std::log(static_cast<float>(shorterSide)) / std::log(2.0f));
    const int smallest = TruncateToInt(std::log(50.0f) / std::log(2.0f));
    return doublings <= smallest ? 1 : doublings - smallest + 1;
}

QMResult ImagePyramid::Build(const Level& source)
{
    if (watcher.future().isRunning())
        Cancel();
    // A run that ended before its signal came has still written into the levels cleared here.
    TakeOverEachFromPool(jobs);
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
        readyLevels = 0;
        // Level 0 is ready as it is; no earlier run's result may count for this build.
        future = QtFuture::makeReadyFuture(QMResult(QMResult::Done));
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
    try {
        Advance();
    } catch (...) {
        // A level that cannot even be started counts as failed.
        Cancel();
    }
}

void ImagePyramid::Advance()
{
    // The level before was written on the pool.
    TakeOverEachFromPool(jobs);
    if (levels.empty())
        return; // a notification that arrives after Cancel
    if (future.isRunning() || future.isCanceled())
        return; // a notification of a cancelled run; cancelled levels never count
    if (readyLevels >= LevelTotal())
        return; // complete already
    ++readyLevels;
    if (future.isResultReadyAt(0) && future.resultAt(0) != QMResult::Done) {
        Cancel();
        return;
    }
    if (readyLevels == LevelTotal()) {
        jobs.clear();
        emit PyramidCompleted();
        return;
    }
    StartLevel(readyLevels);
}

void ImagePyramid::StartLevel(int level)
{
    const unsigned jobCount = static_cast<unsigned>(std::max(1, QThread::idealThreadCount() / 2));
    const Level& destination = levels[static_cast<size_t>(level)];
    const Level& source = levels[static_cast<size_t>(level - 1)];
    jobs = ImageResize::ResizeImage(destination, source, source->Bounds(), destination->Bounds(),
                                    ResampleKernel::Triangle, jobCount);
    future = ImageResize::StartResize(jobs);
    if (future.isFinished())
        Advance();
    else
        watcher.setFuture(future);
}

void ImagePyramid::Cancel()
{
    while (watcher.future().isRunning()) {
        watcher.cancel();
        QCoreApplication::processEvents();
    }
    // The cancelled run has ended.
    TakeOverEachFromPool(jobs);
    readyLevels = 0;
    levels.clear();
    jobs.clear();
}

ImagePyramid::Level ImagePyramid::LevelFor(const PixelRect& request) const
{
    if (readyLevels == 0 || levels.empty())
        return nullptr;
    const PixelRect& bounds = levels[0]->Bounds();
    const float a = std::log(2.0f);
    const float b0 = std::log(static_cast<float>(std::min(bounds.Width(), bounds.Height())));
    const float bq = std::log(static_cast<float>(std::min(request.Width(), request.Height())));
    const double v = std::floor(static_cast<double>(b0 / a) - static_cast<double>(bq / a));
    int level = 0;
    if (v >= readyLevels - 1)
        level = readyLevels - 1;
    else if (v >= 0)
        level = static_cast<int>(v);
    return request.IsInside(bounds) ? levels[static_cast<size_t>(level)] : levels[0];
}
