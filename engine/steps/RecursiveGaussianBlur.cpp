#include "engine/steps/RecursiveGaussianBlur.h"

#include "core/image/Image.h"
#include "core/render/AbortTester.h"
#include "core/support/SafeConversions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// Lines filtered side by side: the recursions of neighbouring lines are independent, so running
// them in the lanes of one vector hides the latency of each line's chain without changing any of
// its operations.
constexpr int Lanes = 16;
using LaneVector = double __attribute__((vector_size(Lanes * sizeof(double))));

struct RecursionCoefficients
{
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double b3 = 0.0;
    double B = 0.0;
};

RecursionCoefficients ComputeRecursionCoefficients(double sigma)
{
    const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330 : 3.97156 - 4.14554 * std::sqrt(1.0 - 0.26891 * sigma);
    const double q2 = q * q;
    const double q3 = q2 * q;
    RecursionCoefficients k;
    k.b0 = 1.57825 + 2.44413 * q + 1.4281 * q2 + 0.422205 * q3;
    k.b1 = 2.44413 * q + 2.85619 * q2 + 1.26661 * q3;
    k.b2 = -(1.4281 * q2 + 1.26661 * q3);
    k.b3 = 0.422205 * q3;
    k.B = 1.0 - (k.b1 + k.b2 + k.b3) / k.b0;
    return k;
}

// Lines of n samples, line j's sample i at first + j * lineStride + i * sampleStride.
struct LineSet
{
    float* first = nullptr;
    std::ptrdiff_t lineStride = 0;
    std::ptrdiff_t sampleStride = 0;
    int lineCount = 0;
    int n = 0;
};

class RecursiveFilter
{
public:
    RecursiveFilter(const RecursionCoefficients& k, int extension, int longestLine)
        : k(k)
        , P(extension)
        , in(static_cast<std::size_t>(longestLine) + 2 * static_cast<std::size_t>(extension), LaneVector {})
        , out(in.size(), LaneVector {})
    {
    }

    // Filters every line of lines; before each line reports its share of [from, to] and tests for
    // an abort.
    void FilterLines(const LineSet& lines, const AbortTester& abortTester, ProgressUpdateSink* progress, double from,
                     double to)
    {
        for (int j0 = 0; j0 < lines.lineCount; j0 += Lanes) {
            const int count = std::min(Lanes, lines.lineCount - j0);
            for (int j = j0; j < j0 + count; ++j) {
                if (progress)
                    progress->Update(from + static_cast<double>(j) / lines.lineCount * (to - from));
                abortTester.TestAbort();
            }
            float* first = lines.first + j0 * lines.lineStride;
            Load(first, lines, count);
            Filter(lines.n);
            Store(first, lines, count);
        }
    }

private:
    // in = the lines extended by P repeated edge samples at each end.
    void Load(const float* first, const LineSet& lines, int count)
    {
        const int n = lines.n;
        for (int i = 0; i < n; ++i) {
            const float* sample = first + i * lines.sampleStride;
            LaneVector& v = in[P + i];
            for (int l = 0; l < count; ++l)
                v[l] = sample[l * lines.lineStride];
        }
        std::fill(in.begin(), in.begin() + P, in[P]);
        std::fill(in.begin() + n + P, in.begin() + n + 2 * P, in[n + P - 1]);
    }

    // The forward pass runs over in, the backward pass into out; the three previous results of
    // each pass are carried in registers.
    void Filter(int n)
    {
        const double B = k.B, b0 = k.b0, b1 = k.b1, b2 = k.b2, b3 = k.b3;
        const int end = n + 2 * P;
        LaneVector x1 = in[P - 1], x2 = in[P - 2], x3 = in[P - 3];
        for (int m = P; m < end; ++m) {
            const LaneVector x = B * in[m] + (b1 * x1 + b2 * x2 + b3 * x3) / b0;
            in[m] = x;
            x3 = x2;
            x2 = x1;
            x1 = x;
        }
        std::copy(in.begin() + n + P, in.begin() + end, out.begin() + n + P);
        LaneVector y1 = out[end - 3], y2 = out[end - 2], y3 = out[end - 1];
        for (int m = end - 4; m >= P; --m) {
            const LaneVector y = B * in[m] + (b1 * y1 + b2 * y2 + b3 * y3) / b0;
            out[m] = y;
            y3 = y2;
            y2 = y1;
            y1 = y;
        }
    }

    void Store(float* first, const LineSet& lines, int count) const
    {
        for (int i = 0; i < lines.n; ++i) {
            float* sample = first + i * lines.sampleStride;
            const LaneVector& v = out[P + i];
            for (int l = 0; l < count; ++l)
                sample[l * lines.lineStride] = static_cast<float>(v[l]);
        }
    }

    RecursionCoefficients k;
    int P;
    std::vector<LaneVector> in;
    std::vector<LaneVector> out;
};

// Weights of the 5 x 5 kernel, row i, column j, normalised to sum 1.
std::vector<double> SmallGaussianWeights(double sigma)
{
    const double factor = 1.0 / (2.0 * sigma * sigma);
    std::vector<double> weights(25);
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double w = std::exp(-factor * ((2 - i) * (2 - i) + (2 - j) * (2 - j)));
            weights[i * 5 + j] = w;
            sum += w;
        }
    }
    for (double& w : weights)
        w /= sum;
    return weights;
}

// Position inside [low, high) that a padding position p reads: the first line repeated once at
// the near edge, the last one mirrored without repeat at the far edge.
int MirroredPosition(int p, int low, int high)
{
    int m = low + PositiveModulo(p - low, 2 * (high - low) - 1);
    if (m >= high)
        m = 2 * high - m - 2;
    return m;
}

// A copy of image over its bounds grown by 2, the margin filled from the image's edges.
void FillPadded(Image<float>& padded, const Image<float>& image)
{
    const PixelRect inner = image.Bounds();
    const PixelRect outer = padded.Bounds();
    const int samples = image.samplesPerPixel;
    for (int py = outer.top; py < outer.bottom; ++py) {
        const int my = MirroredPosition(py, inner.top, inner.bottom);
        for (int px = outer.left; px < outer.right; ++px) {
            const float* from = image.Address(MirroredPosition(px, inner.left, inner.right), my);
            std::copy(from, from + samples, padded.Address(px, py));
        }
    }
}

} // namespace

void RecursiveGaussianBlur(Image<float>& image, double sigma, const AbortTester& abortTester,
                           ProgressUpdateSink* progress, double start, double end)
{
    if (!(sigma >= 0.01))
        return;
    if (sigma < 0.5) {
        ConvolveSmallGaussian(image, sigma, abortTester, progress, start, end);
        return;
    }
    const RecursionCoefficients k = ComputeRecursionCoefficients(sigma);
    const PixelRect bounds = image.Bounds();
    const int W = bounds.Width();
    const int H = bounds.Height();
    if (W < 4 || H < 4)
        return;
    const int P = std::max(FloorToInt(6.0 * sigma + 0.5), 10);
    RecursiveFilter filter(k, P, std::max(W, H));
    const int S = image.samplesPerPixel;
    for (int c = 0; c < S; ++c) {
        const double p0 = start + static_cast<double>(c) / S * (end - start);
        const double p1 = start + static_cast<double>(c + 1) / S * (end - start);
        const double pm = (p0 + p1) * 0.5;
        float* first = image.Address(bounds.left, bounds.top) + c;
        filter.FilterLines(LineSet {first, image.rowStep, image.pixelStep, H, W}, abortTester, progress, p0, pm);
        filter.FilterLines(LineSet {first, image.pixelStep, image.rowStep, W, H}, abortTester, progress, pm, p1);
    }
}

void ConvolveSmallGaussian(Image<float>& image, double sigma, const AbortTester& abortTester,
                           ProgressUpdateSink* progress, double start, double end)
{
    const PixelRect bounds = image.Bounds();
    if (bounds.IsEmpty())
        return;
    Image<float> padded(image.Layout(), bounds.Grown(2));
    FillPadded(padded, image);
    const std::vector<double> weights = SmallGaussianWeights(sigma);

    const PixelLayout layout = image.Layout();
    const int colorStart = layout.ColorStart();
    const int alphaIndex = layout.AlphaIndex();
    const double total =
        static_cast<double>(static_cast<unsigned>(bounds.Width()) * static_cast<unsigned>(bounds.Height()));
    for (int x = bounds.left; x < bounds.right; ++x) {
        if (abortTester.IsAborted())
            return;
        for (int y = bounds.top; y < bounds.bottom; ++y) {
            if (layout.hasAlpha && padded.Address(x, y)[alphaIndex] == 0.0f)
                continue;
            float* pixel = image.Address(x, y);
            for (int c = colorStart; c < colorStart + layout.channels; ++c) {
                double sum = 0.0;
                for (int i = 0; i < 5; ++i) {
                    const float* row = padded.Address(x - 2, y - 2 + i) + c;
                    for (int j = 0; j < 5; ++j)
                        sum += weights[i * 5 + j] * row[j * padded.pixelStep];
                }
                pixel[c] = static_cast<float>(sum);
            }
        }
        if (progress) {
            const unsigned visited =
                static_cast<unsigned>(x - bounds.left + 1) * static_cast<unsigned>(bounds.Height());
            progress->Update(start + (end - start) * (visited / total));
        }
    }
}
