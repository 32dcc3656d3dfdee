// The final render of a 24-megapixel (6000 x 4000) RGB image through the Black and White filter,
// 8-bit and 16-bit, every step active (the look stored in BlackAndWhiteLook.f1s next to this
// file), through the filter interface and the final driver on the in-memory test host. Tasks per
// tile follow the processors the process may run on: run under `taskset -c 0` for one.
// Reports megapixels per second and, as its CPU time, that of every thread of the process during the
// render; with the grain seed fixed, the label is the SHA-256 of the rendered samples, so that a
// faster render can be checked for equal output.
#include "bench/BenchSupport.h"
#include "core/support/ProcessorCount.h"
#include "engine/filters/CreateFilter.h"
#include "engine/steps/FocusMargin.h"
#include "filter/GeneralFilter.h"
#include "tests/support/host/TestHostAdapter.h"

#include <memory>

namespace {

void RenderImage(benchmark::State& state, int bytesPerChannel)
{
    const int fullScale = bytesPerChannel == 1 ? 255 : 32768;
    TestHostAdapter host(PhotoWidth, PhotoHeight, bytesPerChannel, 3);
    host.FillSource([fullScale](int x, int y, int k) {
        return (x * (3 + k) + y * (5 - k) + (x / 7) * (y / 11)) % (fullScale + 1);
    });
    std::unique_ptr<IGeneralFilter, void (*)(IGeneralFilter*)> run(CreateGeneralFilter(&host, 0, CreateFilter),
                                                                   DeleteGeneralFilter);
    if (!run || !LoadBenchSetting(*run, "BlackAndWhiteLook.f1s")) {
        state.SkipWithError("the look's setting file cannot be read");
        return;
    }
    FixFilmSeed(7);
    const int margin = ComputeFocusMargin(CurrentGeneralFilter->GetParameterMap(), PhotoBounds);

    for (auto _ : state) {
        if (run->Render() != QMResult::Done) {
            state.SkipWithError("the render failed");
            return;
        }
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(PhotoWidth) * PhotoHeight / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["tasks"] = ProcessorCount();
    state.counters["margin"] = margin;
    state.SetLabel(SampleSha256(PhotoWidth, PhotoHeight, 3, bytesPerChannel,
                                [&](int x, int y, int k) { return host.ResultSample(x, y, k); }));
}

void Render8Bit(benchmark::State& state)
{
    RenderImage(state, 1);
}

void Render16Bit(benchmark::State& state)
{
    RenderImage(state, 2);
}

} // namespace

BENCHMARK(Render8Bit)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1)->Repetitions(3);
BENCHMARK(Render16Bit)->Unit(benchmark::kSecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(1)->Repetitions(3);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
