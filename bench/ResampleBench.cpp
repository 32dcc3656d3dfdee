// Resampling speed on a 24-megapixel (6000 x 4000) RGB image, 8-bit and 16-bit: halving (the
// pyramid's step) and an arbitrary reduction, on all cores and on one, and the whole pyramid.
// Reports source megapixels per second. "OneCore" runs every job on the calling thread pinned
// to one processor.
#include "bench/BenchSupport.h"
#include "core/resample/ImagePyramid.h"
#include "core/resample/ImageResize.h"
#include "core/support/ProcessorCount.h"

#include <QEventLoop>

#include <sched.h>

namespace {

template <typename T>
std::shared_ptr<Image<T>> Source()
{
    // Built once per pixel type on first use and shared by every benchmark of that type, so its
    // allocation and fill are never timed.
    static std::shared_ptr<Image<T>> image = [] {
        auto made = std::make_shared<Image<T>>(PixelLayout::Make(0, 3, false), PhotoBounds);
        FillRamp(*made, sizeof(T) == 1 ? 256 : 32769);
        return made;
    }();
    return image;
}

// Restricts the calling thread to the lowest-numbered processor it was allowed, and puts the saved
// set back on destruction.
class PinnedToOneCore
{
public:
    PinnedToOneCore()
    {
        sched_getaffinity(0, sizeof(saved), &saved);
        cpu_set_t one;
        CPU_ZERO(&one);
        // Picking from the saved set keeps the one processor among those the thread could already
        // use.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~PinnedToOneCore() { sched_setaffinity(0, sizeof(saved), &saved); }

private:
    cpu_set_t saved;
};

template <typename T>
void Resize(benchmark::State& state, int destinationWidth, int destinationHeight, bool oneCore)
{
    const auto source = Source<T>();
    const PixelRect destinationRect(0, 0, destinationWidth, destinationHeight);
    // The destination is allocated once, and every iteration writes over it.
    auto destination = std::make_shared<Image<T>>(source->Layout(), destinationRect);
    // The OneCore variants still split the work into this many jobs, so both kinds do the same
    // work and differ only in which thread runs the jobs.
    const unsigned jobCount = static_cast<unsigned>(ProcessorCount());
    std::unique_ptr<PinnedToOneCore> pin = oneCore ? std::make_unique<PinnedToOneCore>() : nullptr;
    for (auto _ : state) {
        // The jobs are rebuilt inside the loop, so planning them is timed along with the scaling.
        const auto jobs = ImageResize::ResizeImage(destination, source, source->Bounds(), destinationRect,
                                                   ResampleKernel::Triangle, jobCount);
        if (oneCore) {
            // Each job runs in turn on the pinned calling thread.
            for (const auto& job : jobs)
                benchmark::DoNotOptimize(ImageResize::ScaleTile<T>()(job));
        } else {
            benchmark::DoNotOptimize(ImageResize::RunResize(jobs));
        }
    }
    // A rate counter: source megapixels times iterations, over the elapsed time. A 6000 x 4000
    // source counts 24 per iteration, so ten iterations in one second give 240 MP/s.
    state.counters["MP/s"] =
        benchmark::Counter(double(PhotoWidth) * PhotoHeight / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void Halve8(benchmark::State& s)
{
    Resize<unsigned char>(s, PhotoWidth / 2, PhotoHeight / 2, false);
}
void Halve16(benchmark::State& s)
{
    Resize<unsigned short>(s, PhotoWidth / 2, PhotoHeight / 2, false);
}
void Reduce8(benchmark::State& s)
{
    Resize<unsigned char>(s, 1733, 1155, false);
}
void Reduce16(benchmark::State& s)
{
    Resize<unsigned short>(s, 1733, 1155, false);
}
// The OneCore variants repeat the four cases above with the pin in place.
void Halve8OneCore(benchmark::State& s)
{
    Resize<unsigned char>(s, PhotoWidth / 2, PhotoHeight / 2, true);
}
void Halve16OneCore(benchmark::State& s)
{
    Resize<unsigned short>(s, PhotoWidth / 2, PhotoHeight / 2, true);
}
void Reduce8OneCore(benchmark::State& s)
{
    Resize<unsigned char>(s, 1733, 1155, true);
}
void Reduce16OneCore(benchmark::State& s)
{
    Resize<unsigned short>(s, 1733, 1155, true);
}

// Times complete builds of the 8-bit source's pyramid, waiting for every level in each iteration.
void WholePyramid(benchmark::State& state)
{
    const auto source = Source<unsigned char>();
    ImagePyramid pyramid;
    QEventLoop loop;
    QObject::connect(&pyramid, &ImagePyramid::PyramidCompleted, &loop, &QEventLoop::quit);
    for (auto _ : state) {
        pyramid.Build(source);
        // exec runs only while levels are still missing, and PyramidCompleted ends it.
        if (pyramid.ReadyLevels() != pyramid.LevelTotal())
            loop.exec();
        pyramid.Cancel();
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(PhotoWidth) * PhotoHeight / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// These use wall-clock time, so work done on other threads is counted.
BENCHMARK(Halve8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Halve16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reduce8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reduce16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Halve8OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Halve16OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reduce8OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Reduce16OneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholePyramid)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
