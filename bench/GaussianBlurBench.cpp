// Gaussian blur of a 2000 x 2000 float RGB image on one thread: the recursive filter, whose cost
// does not depend on sigma, beside a direct separable convolution with the sampled Gaussian of
// the same sigma (radius 3 sigma, edges repeated), for sigma 1, 5 and 50. Reports megapixels per
// second.
#include "bench/BenchSupport.h"
#include "engine/steps/RecursiveGaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int Size = 2000;

// Radius is ceil(3 sigma) and the taps are normalised to sum to 1, so a flat area keeps its value:
// sigma 1 gives 7 taps, sigma 5 gives 31 and sigma 50 gives 301.
std::vector<float> SampledGaussian(double sigma)
{
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<float> kernel(2 * radius + 1);
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i)
        sum += std::exp(-i * i / (2.0 * sigma * sigma));
    for (int i = -radius; i <= radius; ++i)
        kernel[i + radius] = static_cast<float>(std::exp(-i * i / (2.0 * sigma * sigma)) / sum);
    return kernel;
}

// One direction of the separable convolution, from source into destination.
void ConvolveLines(const Image<float>& source, Image<float>& destination, const std::vector<float>& kernel,
                   bool alongRows)
{
    // The kernel always has 2r + 1 taps, so integer division recovers r: 301 / 2 = 150.
    const int radius = static_cast<int>(kernel.size() / 2);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            for (int c = 0; c < 3; ++c) {
                float sum = 0.0f;
                for (int i = -radius; i <= radius; ++i) {
                    // Clamping repeats the edge pixel: at x = 0 with radius 3, the positions -3 to
                    // -1 all read column 0.
                    const int xs = alongRows ? std::clamp(x + i, 0, Size - 1) : x;
                    const int ys = alongRows ? y : std::clamp(y + i, 0, Size - 1);
                    // Cost per sample grows with the kernel length, so sigma 50 does about 43
                    // times the multiply-adds of sigma 1 (301 taps against 7), in each of the two
                    // passes.
                    sum += kernel[i + radius] * source.Address(xs, ys)[c];
                }
                destination.Address(x, y)[c] = sum;
            }
        }
    }
}

void Recursive(benchmark::State& state)
{
    const double sigma = static_cast<double>(state.range(0));
    Image<float> image(PixelLayout::Make(0, 3, false), PixelRect(0, 0, Size, Size));
    NeverAborted never;
    for (auto _ : state) {
        // The blur works in place, so the ramp is refilled before each iteration, untimed, so that
        // every iteration blurs the same input.
        state.PauseTiming();
        FillRamp(image, 256);
        state.ResumeTiming();
        RecursiveGaussianBlur(image, sigma, never, nullptr, 0.0, 1.0);
        benchmark::DoNotOptimize(image.Data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(Size) * Size / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void DirectSeparable(benchmark::State& state)
{
    const std::vector<float> kernel = SampledGaussian(static_cast<double>(state.range(0)));
    Image<float> image(PixelLayout::Make(0, 3, false), PixelRect(0, 0, Size, Size));
    Image<float> scratch(image.Layout(), image.Bounds());
    // Filled only once: every later iteration convolves the previous iteration's output, since the
    // second pass writes back into image.
    FillRamp(image, 256);
    for (auto _ : state) {
        // Rows go into scratch, then columns go back into image. A separate destination is needed
        // because writing into the source would feed already-blurred values into the sums of later
        // samples.
        ConvolveLines(image, scratch, kernel, true);
        ConvolveLines(scratch, image, kernel, false);
        benchmark::DoNotOptimize(image.Data());
    }
    state.counters["MP/s"] =
        benchmark::Counter(double(Size) * Size / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// Each Arg reaches the functions as state.range(0), the sigma, so each benchmark runs three times.
BENCHMARK(Recursive)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DirectSeparable)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
