// The live preview of a loaded 6000 x 4000 16-bit TIFF (its pyramid complete) through Color Film with
// a typical look, in a 1600 x 1000 view at fit zoom and at 100 %, with the program's own host (in a
// view of 3200 x 2000 device pixels with QT_SCALE_FACTOR=2):
// - Step1: from RunFilterStep1 after a parameter change to the low-resolution result;
// - Step2: from RunFilterStep2 to FullResCompleted;
// - StopDuringFullPass: StopAndWait after a parameter change while the full-resolution pass runs.
// Times are reported per iteration in milliseconds; run with --benchmark_repetitions=5 for medians.
#include "app/StandaloneHostAdapter.h"
#include "bench/BenchSupport.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/GeneralFilter.h"
#include "preview/Preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>

int qInitResources_velarix_gui();

namespace {

constexpr int ViewWidth = 1600;
constexpr int ViewHeight = 1000;

// The program's host with the image loaded, a Color Film run with the look and the preview in a view.
class PreviewSetUp
{
public:
    explicit PreviewSetUp(bool fit)
    {
        adapter.SetFiles({WritePhotoFile("preview.tif", 2, 1)});
        loaded = adapter.LoadImageAt(0, true);
        ProcessEventsUntil(
            [&] { return !loaded || adapter.Pyramid().ReadyLevels() == adapter.Pyramid().LevelTotal(); });
        run.reset(CreateGeneralFilter(&adapter, 1, CreateFilter), DeleteGeneralFilter);
        run->SetParameters(TypicalColorFilmLook());
        scene = std::make_unique<Preview>(nullptr, &adapter);
        view.setScene(scene.get());
        view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
        view.resize(ViewWidth, ViewHeight);
        // The zoom counts device pixels (QT_SCALE_FACTOR=2 measures a screen of device pixel ratio 2).
        const double ratio = scene->DeviceRatio();
        const double fitZoom = std::min({1.0, ratio * (ViewWidth - 20.0) / PhotoWidth,
                                         ratio * (ViewHeight - scene->GetNameHeight() - 25.0) / PhotoHeight});
        scene->setZoom(fit ? fitZoom : 1.0);
        view.setTransform(scene->ViewTransform());
        view.centerOn(PhotoWidth / 2.0, PhotoHeight / 2.0);
        view.viewport()->grab(); // the first drawing sets the viewport
        QObject::connect(&scene->Renderer().LowResTile(), &PreviewTile::processDone, [this] { ++lowResults; });
    }

    bool Ready() const { return loaded && run; }
    // What the dialog does on a change: a new value, the running passes cancelled.
    void ChangeParameter()
    {
        warming = warming == 20 ? 21 : 20;
        CurrentGeneralFilter->GetParameterMap()[KeyCFwa] = warming;
        scene->abortRendering();
    }
    // Waits for the next low-resolution result.
    void WaitForLowResolution(int resultsBefore)
    {
        ProcessEventsUntil([&] { return lowResults > resultsBefore; });
    }
    void WaitIdle()
    {
        ProcessEventsUntil([&] { return !scene->Renderer().IsRendering(); });
    }

    StandaloneHostAdapter adapter;
    std::shared_ptr<IGeneralFilter> run;
    std::unique_ptr<Preview> scene;
    QGraphicsView view;
    bool loaded = false;
    int warming = 20;
    int lowResults = 0;
};

// Made once and kept until the process ends (after the application object, so never destroyed).
PreviewSetUp& SetUp(bool fit)
{
    static PreviewSetUp* fitView = new PreviewSetUp(true);
    static PreviewSetUp* actualPixels = new PreviewSetUp(false);
    return fit ? *fitView : *actualPixels;
}

void Step1(benchmark::State& state)
{
    PreviewSetUp& s = SetUp(state.range(0) != 0);
    if (!s.Ready())
        return state.SkipWithError("image not loaded");
    for (auto _ : state) {
        s.WaitIdle();
        s.ChangeParameter();
        const int before = s.lowResults;
        QElapsedTimer clock;
        clock.start();
        s.scene->RunFilterStep1();
        s.WaitForLowResolution(before);
        state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
    }
}

void Step2(benchmark::State& state)
{
    PreviewSetUp& s = SetUp(state.range(0) != 0);
    if (!s.Ready())
        return state.SkipWithError("image not loaded");
    for (auto _ : state) {
        s.WaitIdle();
        s.ChangeParameter();
        const int before = s.lowResults;
        s.scene->RunFilterStep1();
        s.WaitForLowResolution(before);
        s.WaitIdle();
        bool completed = false;
        const auto connection =
            QObject::connect(&s.scene->Renderer(), &TileRenderer::FullResCompleted, [&] { completed = true; });
        QElapsedTimer clock;
        clock.start();
        s.scene->RunFilterStep2();
        ProcessEventsUntil([&] { return completed; });
        state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
        QObject::disconnect(connection);
    }
}

void StopDuringFullPass(benchmark::State& state)
{
    PreviewSetUp& s = SetUp(state.range(0) != 0);
    if (!s.Ready())
        return state.SkipWithError("image not loaded");
    for (auto _ : state) {
        s.WaitIdle();
        const int before = s.lowResults;
        s.scene->RunFilterStep1();
        s.WaitForLowResolution(before);
        s.WaitIdle();
        s.scene->RunFilterStep2();
        // Well inside the pass.
        QElapsedTimer running;
        running.start();
        ProcessEventsUntil([&] { return running.elapsed() >= 30; });
        s.ChangeParameter();
        QElapsedTimer clock;
        clock.start();
        s.scene->StopRendering();
        state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
    }
}

void Register(const char* name, void (*function)(benchmark::State&))
{
    benchmark::RegisterBenchmark(name, function)
        ->ArgName("fit")
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInitResources_velarix_gui();
    Register("Step1", Step1);
    Register("Step2", Step2);
    Register("StopDuringFullPass", StopDuringFullPass);
    return RunBenchmarks<QApplication>(argc, argv);
}
