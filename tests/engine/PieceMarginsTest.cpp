/*
 * Checks that PieceMargins lets tasks whose working images overlap share the computing of those
 * pixels and still end with every working image filled. Tasks splits a tile with SplitIntoTiles,
 * grows each piece by the margin and clips it to the source and to any mask. It fills each
 * resulting image with NaN, so an unwritten pixel never equals ValueAt. Each task calls HandOn and
 * then Complete with a compute callback that writes ValueAt into the part it receives. The tests
 * vary the call order, run tasks on threads, count compute calls and make one task fail.
 */
#include "engine/pipelines/PieceMargins.h"

#include "core/support/PixelLayout.h"
#include "core/support/QMColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A tile cut into pieces, each with the working rectangle that a film task gives it.
struct Layout
{
    const char* name;
    PixelRect tile;
    unsigned tasks;
    int margin;
    PixelRect source; // the source tile: the tile grown by the margin, clipped to the image
    PixelRect mask;   // the selection mask's bounds, or empty for none
};

// Corner example: the tile (0, 0, 100, 60) grown by 12 is clipped at the image's zero edges to (0,
// 0, 112, 72), while (100, 200, 300, 300) grown by 9 reaches (91, 191, 309, 309) on every side.
const Layout Layouts[] = {
    {"OneTask", {0, 0, 100, 60}, 1, 7, {0, 0, 107, 67}, {}},
    {"ThreeTasks", {40, 30, 140, 90}, 3, 5, {35, 25, 145, 95}, {}},
    {"FourTasksAtTheImageCorner", {0, 0, 100, 60}, 4, 12, {0, 0, 112, 72}, {}},
    {"EightTasks", {100, 200, 300, 300}, 8, 9, {91, 191, 309, 309}, {}},
    {"EightTasksWideMargin", {100, 200, 300, 300}, 8, 40, {60, 160, 340, 340}, {}},
    {"MoreTasksThanRows", {10, 10, 60, 13}, 5, 3, {7, 7, 63, 16}, {}},
    {"InsideASelectionMask", {0, 0, 120, 80}, 6, 10, {0, 0, 130, 90}, {20, 5, 90, 70}},
};

// Lets GoogleTest print a Layout parameter by its name, in failure messages and instance names.
void PrintTo(const Layout& layout, std::ostream* out)
{
    *out << layout.name;
}

const PixelLayout Grey = PixelLayout::Make(QMColor::Gray, 1, false);

// What the steps before the focus give a pixel: a value of its position alone.
float ValueAt(int x, int y)
{
    // x * 1000 + y is distinct per pixel here because y stays below 1000. It stays far below 2^24
    // (at most about 340340), so it is exact as a float and can be compared with ==.
    return static_cast<float>(x * 1000 + y);
}

void Compute(Image<float>& part)
{
    const PixelRect& b = part.Bounds();
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            *part.Address(x, y) = ValueAt(x, y);
}

// The tasks of one layout: their pieces, working images (NaN until filled) and shared margins.
class Tasks
{
public:
    explicit Tasks(const Layout& layout)
    {
        pieces = SplitIntoTiles(layout.tile, layout.tasks);
        std::vector<PixelRect> rects;
        for (const PixelRect& piece : pieces) {
            // The piece grown by the margin, clipped to source and, when given, to the mask; the
            // same rects go to PieceMargins, so its idea of each working image matches the images
            // built here.
            PixelRect rect = piece.Grown(layout.margin).Intersected(layout.source);
            if (!layout.mask.IsEmpty())
                rect.Intersect(layout.mask);
            rects.push_back(rect);
            images.push_back(std::make_unique<Image<float>>(Grey, rect));
            // NaN never compares equal, so any pixel that no compute call writes counts as wrong.
            for (int y = rect.top; y < rect.bottom; ++y)
                for (int x = rect.left; x < rect.right; ++x)
                    *images.back()->Address(x, y) = std::nanf("");
        }
        margins = std::make_unique<PieceMargins>(layout.tile, pieces, rects, layout.margin);
    }

    size_t Count() const { return pieces.size(); }
    // A task with an empty piece counts as not running and every test skips it.
    bool Runs(size_t i) const { return !pieces[i].IsEmpty(); }

    // HandOn and Complete stay separate so tests can call every HandOn before any Complete, or let
    // one task fail inside HandOn.
    void HandOn(size_t i, const PieceMargins::Compute& compute) { margins->HandOn(i, *images[i], compute); }
    void Complete(size_t i, const PieceMargins::Compute& compute) { margins->Complete(i, *images[i], compute); }
    void Run(size_t i, const PieceMargins::Compute& compute)
    {
        HandOn(i, compute);
        Complete(i, compute);
    }

    // The number of pixels of task i's working image that do not hold their value.
    int WrongPixels(size_t i) const
    {
        const Image<float>& image = *images[i];
        const PixelRect& b = image.Bounds();
        int wrong = 0;
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                wrong += *image.Address(x, y) == ValueAt(x, y) ? 0 : 1;
        return wrong;
    }

    // The area that the working images of the running tasks cover together.
    std::int64_t CoveredArea() const
    {
        // Coverage is counted pixel by pixel inside the bounding union, so gaps between working
        // images are left out.
        PixelRect all;
        for (size_t i = 0; i < Count(); ++i)
            if (Runs(i))
                all = all.IsEmpty() ? images[i]->Bounds() : all.United(images[i]->Bounds());
        std::int64_t area = 0;
        for (int y = all.top; y < all.bottom; ++y)
            for (int x = all.left; x < all.right; ++x)
                area += IsCovered(PixelRect(x, y, x + 1, y + 1)) ? 1 : 0;
        return area;
    }

private:
    // A one-pixel rect counts as covered when it lies inside the image of some running task.
    bool IsCovered(const PixelRect& pixel) const
    {
        for (size_t i = 0; i < Count(); ++i)
            if (Runs(i) && pixel.IsInside(images[i]->Bounds()))
                return true;
        return false;
    }

    std::vector<PixelRect> pieces;
    std::vector<std::unique_ptr<Image<float>>> images;
    std::unique_ptr<PieceMargins> margins;
};

std::int64_t Area(const PixelRect& r)
{
    return r.IsEmpty() ? 0 : std::int64_t(r.Width()) * r.Height();
}

class PieceMarginsLayout : public testing::TestWithParam<Layout>
{
};

TEST_P(PieceMarginsLayout, EveryWorkingImageHoldsTheValuesOfItsPixelsWhateverOrderTheTasksRunIn)
{
    // Every order must give the same result; the threaded run starts all running tasks at once
    // with no ordering between them.
    const auto computeAll = [](Image<float>& part, bool) { Compute(part); };
    for (const std::string order : {"forwards", "backwards", "together"}) {
        Tasks tasks(GetParam());
        const size_t n = tasks.Count();
        if (order == "together") {
            std::vector<std::thread> threads;
            for (size_t i = 0; i < n; ++i)
                if (tasks.Runs(i))
                    threads.emplace_back([&, i] { tasks.Run(i, computeAll); });
            for (std::thread& thread : threads)
                thread.join();
        } else {
            for (size_t k = 0; k < n; ++k) {
                const size_t i = order == "forwards" ? k : n - 1 - k;
                if (tasks.Runs(i))
                    tasks.Run(i, computeAll);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            if (tasks.Runs(i)) {
                EXPECT_EQ(tasks.WrongPixels(i), 0) << order << ", task " << i;
            }
        }
    }
}

TEST_P(PieceMarginsLayout, TasksThatAllHandOnFirstComputeEveryPixelOnceAndReportTheCoresOnly)
{
    Tasks tasks(GetParam());
    std::int64_t computed = 0;
    std::int64_t reported = 0;
    // Plain counters are enough here because this test calls all tasks from one thread.
    const auto count = [&](Image<float>& part, bool report) {
        Compute(part);
        computed += Area(part.Bounds());
        reported += report ? 1 : 0;
    };
    int running = 0;
    for (size_t i = 0; i < tasks.Count(); ++i) {
        if (tasks.Runs(i)) {
            tasks.HandOn(i, count);
            ++running;
        }
    }
    // Once every task has called HandOn and none has called Complete, no compute call may yet have
    // been flagged to report.
    EXPECT_EQ(reported, 0);
    for (size_t i = 0; i < tasks.Count(); ++i)
        if (tasks.Runs(i))
            tasks.Complete(i, count);
    for (size_t i = 0; i < tasks.Count(); ++i) {
        if (tasks.Runs(i)) {
            EXPECT_EQ(tasks.WrongPixels(i), 0) << "task " << i;
        }
    }
    // A total computed area equal to the covered area, with no wrong pixel anywhere, means each
    // covered pixel was computed once across all tasks, provided each computed part lies inside
    // the working images.
    EXPECT_EQ(computed, tasks.CoveredArea());
    EXPECT_LE(reported, running); // one core each at most
}

INSTANTIATE_TEST_SUITE_P(PieceMargins, PieceMarginsLayout, testing::ValuesIn(Layouts),
                         [](const testing::TestParamInfo<Layout>& info) { return info.param.name; });

TEST(PieceMargins, TheOthersComputeThePartOfATaskThatFailed)
{
    Tasks tasks(Layouts[2]); // four pieces, each reaching into the other three
    // Task 0 throws from its compute during HandOn and never calls Complete. The other three run
    // both calls and must still end with correct images, so they compute what task 0 would have
    // supplied. Task 0's own image is not checked.
    EXPECT_THROW(tasks.HandOn(0, [](Image<float>&, bool) { throw std::runtime_error("cancelled"); }),
                 std::runtime_error);
    for (size_t i = 1; i < tasks.Count(); ++i)
        tasks.Run(i, [](Image<float>& part, bool) { Compute(part); });
    for (size_t i = 1; i < tasks.Count(); ++i)
        EXPECT_EQ(tasks.WrongPixels(i), 0) << "task " << i;
}

} // namespace
