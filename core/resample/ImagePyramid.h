#pragma once

#include "core/image/Image.h"
#include "core/resample/ImageResize.h"
#include "core/support/PixelRect.h"
#include "core/support/PoolRun.h"
#include "core/support/QMResult.h"

#include <QObject>

#include <memory>
#include <vector>

// Successively halved copies of an 8-bit source image, computed in the background one level at a
// time, each from the level before it. Level 0 is the source itself. Every operation runs on the
// owner's thread; only the resize jobs of the level under construction run on the thread pool.
class ImagePyramid : public QObject
{
    Q_OBJECT

public:
    using Level = std::shared_ptr<Image<unsigned char>>;

    ImagePyramid();
    // Cancels a level still being built and waits for its jobs that began, so no job outlives the
    // levels.
    ~ImagePyramid() override;

    // Number of levels for a source whose shorter side is shorterSide: one below 64, one more for
    // each doubling from there.
    static int LevelCount(int shorterSide);

    // Allocates the levels and starts building level 1; 0 when started, -108 out of memory, -1 any
    // other failure (the pyramid is then empty). A build still under way is cancelled first.
    QMResult Build(const Level& source);

    // Cancels a running level build, waits until it has stopped and empties the pyramid.
    void Cancel();

    // The smallest ready level whose shorter side is, by powers of two, at least the request's;
    // the source when the request is larger than the source or not inside it. Null while no level
    // is ready.
    Level LevelFor(const PixelRect& request) const;

    // Number of leading levels whose pixels are complete; 0 while none may be used.
    int ReadyLevels() const { return readyLevels; }
    int LevelTotal() const { return static_cast<int>(levels.size()); }
    const Level& LevelAt(int index) const { return levels.at(static_cast<size_t>(index)); }

signals:
    void PyramidCompleted();

public slots:
    // One step: takes the result of the level run that ended, then completes the pyramid or starts
    // the next level.
    void advancePyramid();

private:
    // Counts one more level as ready, then completes the pyramid or starts the next level.
    void Advance();
    void StartLevel(int level);

    int readyLevels = 0;
    std::vector<Level> levels;
    // The jobs of the level under construction, which write into the levels through views that do
    // not keep them alive.
    PoolRun run {ReduceResizeResult, QMResult::Done};
};
