// Final render of a generated 6000 x 4000 image (8-bit and 16-bit RGB) through the Color Film
// filter run and the final driver, with the settings stored next to this file: every per-pixel
// step, every parameter (focus margin 27 on this image) and a heavy blur. Reports megapixels per
// second and, as its CPU time, that of every thread of the process during the render; for medians
// add --benchmark_repetitions=3. The grain seed is fixed and the label is the
// SHA-256 of the rendered samples, so that a faster render can be checked for equal output.
//
// The AllTasks cases cut each tile into one task per processor thread; the OneTask cases into a
// single task. For the one-core figures run the OneTask cases pinned to one processor:
//   taskset -c 0 build/dev/bench/ColorFilmBench --benchmark_filter=OneTask
#include "bench/BenchSupport.h"
#include "core/render/RenderWithHost.h"
#include "engine/filters/ColorFilm.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "tests/support/host/TestHostAdapter.h"

#include <memory>

namespace {

constexpr int BenchSeed = 7;

// Renders the generated image once per iteration with the setting file's values over the
// filter's neutral ones; taskCount 0 means one task per processor thread.
void RenderColorFilm(benchmark::State& state, const char* settingFile, unsigned taskCount)
{
    const int bytesPerChannel = static_cast<int>(state.range(0));
    const int fullScale = bytesPerChannel == 1 ? 255 : 32768;
    TestHostAdapter host(PhotoWidth, PhotoHeight, bytesPerChannel, 3);
    host.FillSource([&](int x, int y, int k) { return ((x * 7 + y * 13 + k * 101) * 37) % (fullScale + 1); });
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&host, 1, CreateFilter), DeleteGeneralFilter);
    if (!LoadBenchSetting(*run, settingFile)) {
        state.SkipWithError("setting file not readable");
        return;
    }
    FixFilmSeed(BenchSeed);
    SetRenderTaskCountForTesting(taskCount);
    for (auto _ : state) {
        if (run->Render() != 0)
            state.SkipWithError("render failed");
    }
    SetRenderTaskCountForTesting(0);
    state.counters["MP/s"] = benchmark::Counter(
        PhotoWidth * PhotoHeight * 1e-6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(SampleSha256(PhotoWidth, PhotoHeight, 3, bytesPerChannel,
                                [&](int x, int y, int k) { return host.ResultSample(x, y, k); }));
}

void Register(const char* name, const char* settingFile, unsigned taskCount)
{
    benchmark::RegisterBenchmark(name, RenderColorFilm, settingFile, taskCount)
        ->ArgName("bytes")
        ->Arg(1)
        ->Arg(2)
        ->Iterations(1)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char** argv)
{
    for (const auto& [task, count] : {std::pair {"AllTasks", 0u}, std::pair {"OneTask", 1u}}) {
        Register((std::string("PerPixelSteps/") + task).c_str(), "ColorFilmPerPixelSteps.f1s", count);
        Register((std::string("EveryParameter/") + task).c_str(), "ColorFilmEveryParameter.f1s", count);
        Register((std::string("HeavyBlur/") + task).c_str(), "ColorFilmHeavyBlur.f1s", count);
    }
    return RunBenchmarks(argc, argv);
}
