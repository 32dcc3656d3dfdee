// The focus and colour grain steps on a 2000 x 2000 float RGB working image, one thread, with the
// settings of a typical film look (blur radius 8, sharpening, grain of 135 film on a 6000 x 4000
// image). Reports megapixels per second.
#include "bench/BenchSupport.h"
#include "core/parameters/ParameterMap.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/ColorGrain.h"
#include "engine/steps/Focus.h"

namespace {

// The working image is 2000 x 2000, so each iteration processes 4 megapixels, the figure the MP/s
// counter below is built from.
constexpr int Size = 2000;

// Builds the look's values fresh on each call; RunStep calls it once per benchmark, outside the
// timed loop, so building the map costs nothing in the times.
ParameterMap LookParameters()
{
    ParameterMap p;
    p[KeyCFbo] = 40;
    p[KeyCFlb] = 30;
    p[KeyCFsa] = 10;
    p[KeyCFsr] = 25;
    p[KeyCFst] = 5;
    p[KeyCFsl] = true;
    p[KeyCGst] = 60;
    p[KeyCGsh] = 30;
    p[KeyCGmi] = 60;
    p[KeyCGhi] = 40;
    p[KeyCGgo] = 60;
    p[KeyCGgc] = 30;
    p[KeyCGau] = true;
    p[KeyCGff] = ValuefiF1;
    p[KeyCGsr] = 1.0;
    return p;
}

template <typename Step>
void RunStep(benchmark::State& state, Step step)
{
    const ParameterMap parameters = LookParameters();
    NeverAborted never;
    // The context carries only parameters, abort tester and bounds, while the working image itself
    // is float.
    RenderContext<unsigned short> context;
    context.parameters = &parameters;
    context.abortTester = &never;
    // Both bounds are the full 6000 x 4000 photograph although only a 2000 x 2000 image is
    // processed, so steps that size their effect by the image see the photograph's size.
    context.selectionBoundsAtRenderScale = PhotoBounds;
    context.imageBounds = PhotoBounds;
    Image<float> image(PixelLayout::Make(0, 3, false), PixelRect(0, 0, Size, Size));
    for (auto _ : state) {
        // Each step works in place, so the ramp is refilled before every iteration, with timing
        // paused, so that no iteration works on the previous one's output.
        state.PauseTiming();
        FillRamp(image, 256);
        state.ResumeTiming();
        step(context, image);
        benchmark::DoNotOptimize(image.Data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(Size) * Size / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void Focus(benchmark::State& state)
{
    RunStep(state, [](const RenderContext<unsigned short>& context, Image<float>& image) {
        ApplyFocusWithBlurRadius(context, 8.0f, nullptr, nullptr, image, true);
    });
}

void ColorGrain(benchmark::State& state)
{
    RunStep(state, [](const RenderContext<unsigned short>& context, Image<float>& image) {
        // The grain is applied over the working image's whole bounds.
        ApplyColorGrain(context, nullptr, image, 417, image.Bounds());
    });
}

} // namespace

BENCHMARK(Focus)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ColorGrain)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
