// The filter dialog of the program over a loaded 6000 x 4000 16-bit TIFF (its pyramid complete)
// through Color Film with a typical look, the real dialog run by IGeneralFilter::ShowDialog:
// - OpenToFirstPreview: from ShowDialog to the first drawing that shows a rendered result
//   (target: 600 ms on 8 cores);
// - ChangeToLowResolution: from a parameter change in the open dialog to the drawing of its
//   low-resolution result (target: 50 ms on 8 cores);
// - IntensitySliderDrag: the "Overall Intensity" slider moved over 20 positions 5 ms apart; from
//   the last position to the drawing of its low-resolution result (target: 50 ms on 8 cores) and,
//   as "full_ms", of its full-resolution result (target "full_target_ms": 600 ms on 8 cores).
// Times are per iteration in milliseconds; "target_ms" is the target scaled to the cores present.
// Run with --benchmark_repetitions=5 for medians.
#include "app/ApplicationMain.h"
#include "app/StandaloneHostAdapter.h"
#include "bench/BenchSupport.h"
#include "controls/ParameterControl.h"
#include "core/support/ProcessorCount.h"
#include "dialog/FilterDialog.h"
#include "engine/filters/CreateFilter.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "filter/FilterDialogFactory.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "filter/VelarixFilter.h"
#include "pages/CreateFilterDialog.h"
#include "preview/Preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

int qInitResources_velarix_gui();
int qCleanupResources_velarix_gui();
int qInitResources_velarix_product();
int qCleanupResources_velarix_product();

namespace {

void ProcessEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    ProcessEventsUntil([&] { return clock.elapsed() >= milliseconds; });
}

// Counts the preview's rendered results and the drawings that follow them.
class PaintedResults
{
public:
    explicit PaintedResults(Preview& scene)
    {
        for (PreviewTile* tile : {&scene.Renderer().LowResTile(), &scene.Renderer().FullResTile()})
            QObject::connect(tile, &PreviewTile::processDone, [this] { resultPending = true; });
        QObject::connect(&scene, &Preview::CurrentRectangleChanged, [this] {
            if (resultPending)
                ++painted;
            resultPending = false;
        });
    }
    void WaitForNext()
    {
        const int before = painted;
        ProcessEventsUntil([&] { return painted > before; });
    }

private:
    bool resultPending = false;
    int painted = 0;
};

// The program's host with the photo loaded, and the film dialogs registered.
class DialogSetUp
{
public:
    DialogSetUp()
    {
        GuiResources().SetFunctions(qInitResources_velarix_gui, qCleanupResources_velarix_gui);
        ProductResources().SetFunctions(qInitResources_velarix_product, qCleanupResources_velarix_product);
        adapter.SetFiles({WritePhotoFile("dialog.tif", 2, 1)});
        loaded = adapter.LoadImageAt(0, true);
        ProcessEventsUntil(
            [&] { return !loaded || adapter.Pyramid().ReadyLevels() == adapter.Pyramid().LevelTotal(); });
    }

    // Runs the dialog of a new Color Film run with the look; body runs once the dialog is shown and
    // the dialog is then cancelled. The time ShowDialog was called is in started.
    void RunDialog(const std::function<void(FilterDialog&)>& body)
    {
        std::unique_ptr<IGeneralFilter, void (*)(IGeneralFilter*)> run(CreateGeneralFilter(&adapter, 1, CreateFilter),
                                                                       DeleteGeneralFilter);
        run->SetParameters(TypicalColorFilmLook());
        SetFilterDialogFactory([&](QWidget* parent, int filterType) -> std::shared_ptr<IFilterDialog> {
            std::shared_ptr<FilterDialog> dialog = CreateFilterDialog(parent, filterType);
            QTimer::singleShot(0, dialog.get(), [&, shown = dialog.get()] {
                body(*shown);
                shown->reject();
            });
            return dialog;
        });
        started.start();
        run->ShowDialog();
        SetFilterDialogFactory({});
    }

    StandaloneHostAdapter adapter;
    bool loaded = false;
    QElapsedTimer started;
};

DialogSetUp& SetUp()
{
    static DialogSetUp* setUp = new DialogSetUp;
    return *setUp;
}

void ReportTarget(benchmark::State& state, double targetMilliseconds, const char* name = "target_ms")
{
    state.counters[name] = targetMilliseconds * 8.0 / ProcessorCount();
}

void OpenToFirstPreview(benchmark::State& state)
{
    DialogSetUp& s = SetUp();
    if (!s.loaded)
        return state.SkipWithError("image not loaded");
    for (auto _ : state) {
        double seconds = 0;
        s.RunDialog([&](FilterDialog& dialog) {
            PaintedResults results(*dialog.Scene());
            results.WaitForNext();
            seconds = s.started.nsecsElapsed() * 1e-9;
        });
        state.SetIterationTime(seconds);
    }
    ReportTarget(state, 600);
}

void ChangeToLowResolution(benchmark::State& state)
{
    DialogSetUp& s = SetUp();
    if (!s.loaded)
        return state.SkipWithError("image not loaded");
    s.RunDialog([&](FilterDialog& dialog) {
        PaintedResults results(*dialog.Scene());
        results.WaitForNext();
        int warming = 20;
        for (auto _ : state) {
            ProcessEventsUntil([&] { return !dialog.Scene()->Renderer().IsRendering(); });
            warming = warming == 20 ? 21 : 20;
            QElapsedTimer clock;
            clock.start();
            dialog.OnUIParameterChanged(KeyCFwa, warming);
            results.WaitForNext();
            state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
        }
    });
    ReportTarget(state, 50);
}

void IntensitySliderDrag(benchmark::State& state)
{
    DialogSetUp& s = SetUp();
    if (!s.loaded)
        return state.SkipWithError("image not loaded");
    double fullSeconds = 0;
    s.RunDialog([&](FilterDialog& dialog) {
        auto* slider = dialog.ControlForKey(KeyIntn)->findChild<QSlider*>();
        PaintedResults results(*dialog.Scene());
        results.WaitForNext();
        bool upward = true;
        for (auto _ : state) {
            ProcessEventsUntil([&] { return !dialog.Scene()->Renderer().IsRendering(); });
            slider->setSliderDown(true);
            for (int step = 0; step < 20; ++step) {
                slider->setSliderPosition(upward ? 40 + step : 59 - step);
                if (step < 19)
                    ProcessEventsFor(5);
            }
            slider->setSliderDown(false);
            upward = !upward;
            QElapsedTimer clock;
            clock.start();
            results.WaitForNext();
            state.SetIterationTime(clock.nsecsElapsed() * 1e-9);
            results.WaitForNext();
            fullSeconds += clock.nsecsElapsed() * 1e-9;
        }
    });
    state.counters["full_ms"] = benchmark::Counter(fullSeconds * 1000, benchmark::Counter::kAvgIterations);
    ReportTarget(state, 50);
    ReportTarget(state, 600, "full_target_ms");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::RegisterBenchmark("OpenToFirstPreview", OpenToFirstPreview)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("ChangeToLowResolution", ChangeToLowResolution)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::RegisterBenchmark("IntensitySliderDrag", IntensitySliderDrag)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    return RunBenchmarks<QApplication>(argc, argv);
}
