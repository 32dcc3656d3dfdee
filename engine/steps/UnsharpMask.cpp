#include "engine/steps/UnsharpMask.h"

#include "core/image/Image.h"
#include "engine/steps/RecursiveGaussianBlur.h"

#include <cmath>

namespace {

// 0 for differences more than 50/255 below the threshold, 1 for more than 50/255 above it, a
// smooth step between.
double ThresholdWeight(double e, double threshold)
{
    const double h = 0.19607843137254902;
    const double x = std::abs(e) - threshold;
    if (x < -h)
        return 0.0;
    if (x > h)
        return 1.0;
    const double v = (std::abs(e) + h - threshold) / 0.39215686274509803;
    return v * v * (3.0 - 2.0 * v);
}

struct Sharpening
{
    double amount;
    double threshold;

    // The sharpened value of a sample o whose blurred value is b.
    float Sample(float o, float b) const
    {
        const double e = static_cast<double>(o - b);
        const float sharp = static_cast<float>(amount * e + o);
        return o + static_cast<float>(static_cast<double>(sharp - o) * ThresholdWeight(e, threshold));
    }

    // Scales the source colour by the ratio of its sharpened to its unsharpened luminance.
    void Luminance(const float* source, float* blurred) const
    {
        const double F = Luma(source);
        const double e = F - Luma(blurred);
        const float sharp = static_cast<float>(amount * e + F);
        const double q = static_cast<float>((sharp - F) * ThresholdWeight(e, threshold));
        const double ratio = F > 0.0 ? (q + F) / F : 1.0;
        for (int c = 0; c < 3; ++c)
            blurred[c] = static_cast<float>(source[c] * ratio);
    }

    static double Luma(const float* rgb) { return 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2]; }
};

} // namespace

void UnsharpMask(const Image<float>& sourceCopy, Image<float>& image, const PixelRect& rect, double sigma,
                 double amount, double threshold, bool brightnessOnly, const AbortTester& abortTester,
                 ProgressUpdateSink* progress, double start, double end)
{
    const double mid = start + (end - start) * 0.5;
    RecursiveGaussianBlur(image, sigma, abortTester, progress, start, mid);

    const Sharpening sharpening {amount, threshold};
    const PixelLayout layout = image.Layout();
    const int colorStart = layout.ColorStart();
    const int alphaIndex = layout.AlphaIndex();
    const bool byLuminance = brightnessOnly && layout.layoutCode == 0 && layout.channels == 3;
    const double total = static_cast<double>(rect.Width()) * rect.Height();
    for (int y = rect.top; y < rect.bottom; ++y) {
        const float* o = sourceCopy.Address(rect.left, y);
        float* b = image.Address(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, o += sourceCopy.pixelStep, b += image.pixelStep) {
            if (byLuminance) {
                sharpening.Luminance(o + colorStart, b + colorStart);
            } else {
                for (int c = colorStart; c < colorStart + layout.channels; ++c)
                    b[c] = sharpening.Sample(o[c], b[c]);
            }
            if (layout.hasAlpha)
                b[alphaIndex] = o[alphaIndex];
        }
        if (progress)
            progress->Update(mid + (end - mid) * (static_cast<double>(y - rect.top + 1) * rect.Width() / total));
    }
}
