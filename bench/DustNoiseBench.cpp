// The dust and scratches step alone on a 1500 x 1000 piece of a 6000 x 4000 image, one thread,
// with the Color Film benchmark's settings (dust 60, scratches 60, size 33, length 59), in
// 16-bit and float samples. Reports megapixels per second.
#include "bench/BenchSupport.h"
#include "core/parameters/ParameterMap.h"
#include "core/support/ProgressUpdateSink.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/DustAndScratches.h"

namespace {

const PixelRect Piece(2000, 1500, 3500, 2500);

class NoProgress : public ProgressUpdateSink
{
public:
    void Update(double) override { }
};

template <typename T>
void DustAndScratches(benchmark::State& state)
{
    ParameterMap parameters;
    parameters[KeyDSst] = 60;
    parameters[KeyDSsi] = 33;
    parameters[KeyDSss] = 60;
    parameters[KeyDSsl] = 59;
    parameters[KeyRndS] = 5;
    NeverAborted never;
    NoProgress progress;
    RenderContext<T> context;
    context.parameters = &parameters;
    context.abortTester = &never;
    context.selectionBounds = PhotoBounds;
    Image<T> image(PixelLayout::Make(0, 3, false), Piece);
    for (auto _ : state) {
        ApplyDustAndScratches(context, &progress, image);
        benchmark::DoNotOptimize(image.Data());
    }
    state.counters["MP/s"] = benchmark::Counter(double(Piece.Width()) * Piece.Height() / 1e6 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(DustAndScratches<unsigned short>)
    ->Name("DustAndScratches16Bit")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DustAndScratches<float>)->Name("DustAndScratchesFloat")->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
