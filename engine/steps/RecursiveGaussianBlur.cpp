#include "engine/steps/RecursiveGaussianBlur.h"

#include "core/image/Image.h"
#include "core/render/AbortTester.h"
#include "core/support/SafeConversions.h"
#include "engine/noise/VectorPath.h"
#include "engine/steps/BlurLines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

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

// The recursion over the lines of a Vector at a time: BlurLanes of them in a BlurLaneVector, one in a
// double. The forward pass reads the lines, extended by P
// repeated edge samples at each end, and keeps its results; the backward pass writes its results
// back into the lines, each rounded once to float. The three previous results of each pass are
// carried in registers.
template <typename Vector>
class RecursiveFilter
{
public:
    RecursiveFilter(const RecursionCoefficients& k, int extension, int longestLine)
        : k(k)
        , P(extension)
        , forward(static_cast<std::size_t>(longestLine) + static_cast<std::size_t>(extension))
    {
    }

    // Filters lanes, lines of n samples.
    template <typename LaneSet>
    void Filter(const LaneSet& lanes, int n)
    {
        // The P samples before the line only set the forward pass's start. Three steps at a time
        // the previous results change names instead of places.
        Vector x1 = lanes.Read(0), x2 = x1, x3 = x1;
        int i = 0;
        for (; i + 3 <= n; i += 3) {
            x3 = forward[i] = Step(lanes.Read(i), x1, x2, x3);
            x2 = forward[i + 1] = Step(lanes.Read(i + 1), x3, x1, x2);
            x1 = forward[i + 2] = Step(lanes.Read(i + 2), x2, x3, x1);
        }
        const Vector last = lanes.Read(n - 1);
        for (; i < n + P; ++i) {
            forward[i] = Step(i < n ? lanes.Read(i) : last, x1, x2, x3);
            x3 = x2;
            x2 = x1;
            x1 = forward[i];
        }
        Vector y1 = forward[n + P - 3], y2 = forward[n + P - 2], y3 = forward[n + P - 1];
        for (i = n + P - 4; i >= n; --i) {
            const Vector y = Step(forward[i], y1, y2, y3);
            y3 = y2;
            y2 = y1;
            y1 = y;
        }
        for (; i >= 2; i -= 3) {
            y3 = Step(forward[i], y1, y2, y3);
            lanes.Write(i, y3);
            y2 = Step(forward[i - 1], y3, y1, y2);
            lanes.Write(i - 1, y2);
            y1 = Step(forward[i - 2], y2, y3, y1);
            lanes.Write(i - 2, y1);
        }
        for (; i >= 0; --i) {
            const Vector y = Step(forward[i], y1, y2, y3);
            lanes.Write(i, y);
            y3 = y2;
            y2 = y1;
            y1 = y;
        }
    }

private:
    Vector Step(const Vector& x, const Vector& r1, const Vector& r2, const Vector& r3) const
    {
        return k.B * x + (k.b1 * r1 + k.b2 * r2 + k.b3 * r3) / k.b0;
    }

    RecursionCoefficients k;
    int P;
    std::vector<Vector> forward;
};

// The progress reports and abort tests of the lines in the order of one sample index after the
// other, its rows before its columns, whatever order the lines are filtered in: each call hands
// out those of the next lines.
class LineReports
{
public:
    LineReports(const AbortTester& abortTester, ProgressUpdateSink* progress, double start, double end, int samples,
                int rows, int columns)
        : abortTester(abortTester)
        , progress(progress)
        , start(start)
        , end(end)
        , samples(samples)
        , rows(rows)
        , columns(columns)
    {
    }

    // Reports and tests for the next count lines.
    void Next(int count)
    {
        for (const int stop = next + count; next < stop; ++next) {
            if (progress)
                progress->Update(Position(next));
            abortTester.TestAbort();
        }
    }

private:
    // Sample index c takes [p0, p1] of the range: its rows the first half, its columns the second.
    double Position(int line) const
    {
        const int c = line / (rows + columns);
        const int j = line % (rows + columns);
        const double p0 = start + static_cast<double>(c) / samples * (end - start);
        const double p1 = start + static_cast<double>(c + 1) / samples * (end - start);
        const double pm = (p0 + p1) * 0.5;
        if (j < rows)
            return p0 + static_cast<double>(j) / rows * (pm - p0);
        return pm + static_cast<double>(j - rows) / columns * (p1 - pm);
    }

    const AbortTester& abortTester;
    ProgressUpdateSink* progress;
    double start;
    double end;
    int samples;
    int rows;
    int columns;
    int next = 0;
};

// Filters every line of lines, BlurLanes at a time.
void FilterLines(const LineSet& lines, RecursiveFilter<BlurLaneVector>& filter, LineReports& reports)
{
    const bool adjacent = lines.lineStep == lines.samples;
    for (int j0 = 0; j0 < lines.lineCount; j0 += BlurLanes) {
        const int count = std::min(BlurLanes, lines.lineCount - j0);
        reports.Next(count);
        if (adjacent && count == BlurLanes)
            filter.Filter(AdjacentLanes(lines.first + j0, lines.sampleStep), lines.n);
        else
            filter.Filter(ScatteredLanes(lines, j0, count), lines.n);
    }
}

// Filters every line of lines, one at a time.
void FilterLines(const LineSet& lines, RecursiveFilter<double>& filter, LineReports& reports)
{
    for (int j = 0; j < lines.lineCount; ++j) {
        reports.Next(1);
        filter.Filter(SingleLine(lines, j), lines.n);
    }
}

// Filters the rows, then the columns of the image, every sample index of a pixel at once: each
// pass goes over the image once, and in the columns the samples of neighbouring pixels fill the
// lanes.
template <typename Vector>
void FilterRowsAndColumns(Image<float>& image, const RecursionCoefficients& k, int extension, LineReports& reports)
{
    const PixelRect bounds = image.Bounds();
    const int W = bounds.Width();
    const int H = bounds.Height();
    const int S = image.samplesPerPixel;
    RecursiveFilter<Vector> filter(k, extension, std::max(W, H));
    float* first = image.Address(bounds.left, bounds.top);
    FilterLines(LineSet {first, image.rowStep, image.pixelStep, S, H * S, W}, filter, reports);
    FilterLines(LineSet {first, image.pixelStep, image.rowStep, S, W * S, H}, filter, reports);
}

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
    LineReports reports(abortTester, progress, start, end, image.samplesPerPixel, H, W);
    if (VectorPath::StepLanesEnabled())
        FilterRowsAndColumns<BlurLaneVector>(image, k, P, reports);
    else
        FilterRowsAndColumns<double>(image, k, P, reports);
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
