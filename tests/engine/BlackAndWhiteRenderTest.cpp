// Black and White renders through the filter interface and the final driver, and the progress
// and cancellation of its tile task.
#include "core/parameters/PreferenceKeys.h"
#include "core/render/FinalRenderingAbort.h"
#include "engine/filters/BlackAndWhite.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/pipelines/BlackAndWhiteRenderPipeline.h"
#include "filter/GeneralFilter.h"
#include "tests/engine/StepFixture.h"
#include "tests/support/host/TestHostAdapter.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Every step of the filter switched on.
const KeyValues ActiveSettings = Joined(BlackAndWhiteSteps, FocusSteps);

using FilterRun = std::unique_ptr<IGeneralFilter, void (*)(IGeneralFilter*)>;

// A Black and White run for the host with its neutral values changed by settings.
FilterRun StartRun(TestHostAdapter& host, const KeyValues& settings)
{
    FilterRun run(CreateGeneralFilter(&host, 0, CreateFilter), DeleteGeneralFilter);
    Insert(CurrentGeneralFilter->GetParameterMap(), settings);
    return run;
}

// One row of pixels, each given by its colour samples and alpha.
using Pixels = std::vector<std::vector<int>>;

void FillRow(TestHostAdapter& host, const Pixels& pixels)
{
    host.FillSource([&pixels](int x, int, int k) { return pixels[x][k]; });
}

std::vector<int> ResultPixel(const TestHostAdapter& host, int x, int samples)
{
    std::vector<int> pixel;
    for (int k = 0; k < samples; ++k)
        pixel.push_back(host.ResultSample(x, 0, k));
    return pixel;
}

struct RenderCase
{
    const char* name;
    int bytes;
    int samples;
    KeyValues settings;
    Pixels source;
    Pixels expected;
};

TEST(BlackAndWhiteRender, FilterRendersTheHostImageThroughTheDriver)
{
    // Neutral mixer 33.33 % each: white reads 0.9999, a primary 0.3333, half scale 0.49995, all
    // stored by truncation. Ink 1 (60, 30, 0) at full strength and position 50 on grey 0.25
    // (16-bit) or 64 / 255 (8-bit), taken from the red sample alone: band 0.5 of the lightened ink.
    const KeyValues toned = {{KeyBWcm, "100 0 0 1"}, {KeyBW1s, 100}};
    const RenderCase cases[] = {
        {"8-bit RGB neutral",
         1,
         3,
         {},
         {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {128, 128, 128}},
         {{254, 254, 254}, {84, 84, 84}, {84, 84, 84}, {84, 84, 84}, {127, 127, 127}}},
        {"8-bit RGBA neutral",
         1,
         4,
         {},
         {{255, 255, 255, 10}, {255, 0, 0, 20}, {0, 255, 0, 30}, {0, 0, 255, 40}, {128, 128, 128, 255}},
         {{254, 254, 254, 10}, {84, 84, 84, 20}, {84, 84, 84, 30}, {84, 84, 84, 40}, {127, 127, 127, 255}}},
        {"16-bit RGB neutral",
         2,
         3,
         {},
         {{32768, 32768, 32768}, {32768, 0, 0}, {0, 32768, 0}, {0, 0, 32768}, {16384, 16384, 16384}},
         {{32764, 32764, 32764},
          {10921, 10921, 10921},
          {10921, 10921, 10921},
          {10921, 10921, 10921},
          {16382, 16382, 16382}}},
        {"16-bit RGBA neutral",
         2,
         4,
         {},
         {{32768, 32768, 32768, 1000},
          {32768, 0, 0, 0},
          {0, 32768, 0, 32768},
          {0, 0, 32768, 77},
          {16384, 16384, 16384, 20000}},
         {{32764, 32764, 32764, 1000},
          {10921, 10921, 10921, 0},
          {10921, 10921, 10921, 32768},
          {10921, 10921, 10921, 77},
          {16382, 16382, 16382, 20000}}},
        {"8-bit RGBA toned", 1, 4, toned, {{64, 64, 64, 99}}, {{81, 69, 57, 99}}},
        {"16-bit RGB toned", 2, 3, toned, {{8192, 8192, 8192}}, {{10456, 8914, 7372}}},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int width = static_cast<int>(c.source.size());
        TestHostAdapter host(width, 1, c.bytes, c.samples);
        FillRow(host, c.source);
        FilterRun run = StartRun(host, c.settings);
        EXPECT_EQ(run->Render(), QMResult::Done);
        EXPECT_EQ(host.CallCount("PutResultPixels"), 1);
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(ResultPixel(host, x, c.samples), c.expected[x]) << "pixel " << x;
    }
}

// Raises the abort flag of the render once the first tile is written back, as a cancel polled by
// the driver would. The host itself never asks to cancel, so only the tasks' own abort tests can
// stop the render.
class CancelAfterFirstTileHost : public TestHostAdapter
{
public:
    using TestHostAdapter::TestHostAdapter;

    QMResult PutResultPixels(QMImageBuffer* tile) override
    {
        const QMResult result = TestHostAdapter::PutResultPixels(tile);
        SetFinalRenderingAborted();
        return result;
    }
};

TEST(BlackAndWhiteRender, CancelInALaterTileStopsItsTasksAndWritesNothingMore)
{
    QSettings().setValue(FavorSpeedFactorKey, 0); // tiles of 1500 pixels: two tiles across
    CancelAfterFirstTileHost host(1510, 3, 1, 3);
    host.FillSource([](int x, int y, int k) { return (x * 7 + y * 31 + k * 50) % 256; });
    FilterRun run = StartRun(host, ActiveSettings);
    const ParameterMap rendered = CurrentGeneralFilter->GetFilter()->GetLastRenderParameters();

    // Cancelled with no request of the host: the tasks of the later tile stopped on the flag.
    EXPECT_EQ(run->Render(), QMResult::Cancelled);
    QSettings().remove(FavorSpeedFactorKey);

    const std::vector<PixelRect> written = host.WrittenRects();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(CurrentGeneralFilter->GetFilter()->GetLastRenderParameters(), rendered);
    // The written tile holds rendered pixels, the other tile nothing.
    const PixelRect& tile = written.front();
    EXPECT_LT(tile.Width(), 1510);
    int renderedSamples = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 1510; ++x) {
            const bool inWritten = x >= tile.left && x < tile.right && y >= tile.top && y < tile.bottom;
            for (int k = 0; k < 3; ++k) {
                if (!inWritten)
                    ASSERT_EQ(host.ResultSample(x, y, k), 0) << x << "," << y;
                else if (host.ResultSample(x, y, k) != 0)
                    ++renderedSamples;
            }
        }
    EXPECT_GT(renderedSamples, 0);
}

// A task's progress ranges by step, in order: grey conversion, vignette, tone curves, blur,
// sharpen, grain, toning, dust and scratches. [0.15, 0.2] and [0.3, 0.35] belong to no step.
const std::pair<double, double> StepRanges[] = {
    {0.0, 0.075}, {0.075, 0.15}, {0.2, 0.3}, {0.35, 0.4}, {0.4, 0.6}, {0.6, 0.8}, {0.8, 0.9}, {0.9, 1.0},
};

// The progress one task of a single-task tile reports over a 40 x 30 RGB image.
std::vector<double> TaskProgress(const KeyValues& settings)
{
    TestHostAdapter host(40, 30, 1, 3);
    FilterRun run = StartRun(host, settings);
    StepFixture<unsigned char> step;
    step.map = CurrentGeneralFilter->GetParameterMap();
    const PixelLayout rgb = PixelLayout::Make(0, 3, false);
    const PixelRect bounds(0, 0, 40, 30);
    step.SelectWhole(bounds);
    step.context.imageBounds = bounds;
    step.context.sourceTile = std::make_shared<Image<unsigned char>>(rgb, bounds);
    for (int y = 0; y < 30; ++y)
        for (int i = 0; i < 120; ++i)
            step.context.sourceTile->Address(0, y)[i] = static_cast<unsigned char>((i * 11 + y * 23) % 256);
    step.context.destinationTile = std::make_shared<Image<unsigned char>>(rgb, bounds);

    BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
    const auto tasks = pipeline.Stages().front()->CreateTasks(1, step.context);
    auto sink = std::make_shared<RecordingSink>();
    tasks.front()->SetProgressSink(sink);
    tasks.front()->Run();
    return sink->values;
}

TEST(BlackAndWhiteRender, TaskProgressRunsThroughItsFixedRanges)
{
    // Steps with neutral amounts report nothing; grey conversion and toning always run. Some steps
    // report the rows done before each row, so not every range reaches its end; halation and the
    // focus blur share one range, each from its start.
    const std::pair<KeyValues, std::vector<int>> cases[] = {
        {{}, {0, 6}},
        {ActiveSettings, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& [settings, active] : cases) {
        SCOPED_TRACE(active.size());
        const std::vector<double> values = TaskProgress(settings);
        ASSERT_FALSE(values.empty());
        for (const double value : values) {
            const bool inActiveRange = std::any_of(active.begin(), active.end(), [&](int step) {
                return value >= StepRanges[step].first - 1e-12 && value <= StepRanges[step].second + 1e-12;
            });
            EXPECT_TRUE(inActiveRange) << value;
        }
        for (const int step : active) {
            const auto [start, end] = StepRanges[step];
            EXPECT_TRUE(std::any_of(values.begin(), values.end(), [&](double v) { return v > start && v < end; }))
                << "step " << step;
        }
    }
}

} // namespace
