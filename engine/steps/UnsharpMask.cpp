#include "engine/steps/UnsharpMask.h"

#include "core/image/Image.h"
#include "core/support/SelectLanes.h"
#include "engine/noise/VectorPath.h"
#include "engine/steps/HsvLanes.h"
#include "engine/steps/RecursiveGaussianBlur.h"

#include <cmath>

#include <emmintrin.h>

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

    // Sample for count samples side by side. While the steps take their lanes, four at a time with
    // every branch of the weight worked out and each lane keeping its own; from the first NaN on,
    // and for the last samples, one at a time.
    void Samples(const float* o, float* b, int count) const
    {
        int i = 0;
        if (VectorPath::StepLanesEnabled()) {
            for (; i + 4 <= count; i += 4) {
                const __m128 source = _mm_loadu_ps(o + i);
                const __m128 blurred = _mm_loadu_ps(b + i);
                const __m128 difference = _mm_sub_ps(source, blurred);
                const __m128 low = Changes(LowHalf(difference), LowHalf(source));
                const __m128 high = Changes(HighHalf(difference), HighHalf(source));
                const __m128 sharpened = _mm_add_ps(_mm_movelh_ps(low, high), source);
                // The sign of a NaN follows the order of the operands, which the compiler picks
                // for Sample: the rest of the row takes that form.
                if (_mm_movemask_ps(_mm_cmpunord_ps(sharpened, sharpened)) != 0)
                    break;
                _mm_storeu_ps(b + i, sharpened);
            }
        }
        for (; i < count; ++i)
            b[i] = Sample(o[i], b[i]);
    }

    // What Sample adds to two sources o (widened) whose differences from the blurred samples
    // are e, in the two low lanes.
    __m128 Changes(__m128d e, __m128d o) const
    {
        const __m128 sourceFloat = _mm_cvtpd_ps(o);
        const __m128 sharp = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(amount), e), o));
        const __m128d change = _mm_cvtps_pd(_mm_sub_ps(sharp, sourceFloat));
        return _mm_cvtpd_ps(_mm_mul_pd(ThresholdWeights(e), change));
    }

    // ThresholdWeight of two differences.
    __m128d ThresholdWeights(__m128d e) const
    {
        const __m128d h = _mm_set1_pd(0.19607843137254902);
        const __m128d t = _mm_set1_pd(threshold);
        const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), e);
        const __m128d x = _mm_sub_pd(magnitude, t);
        const __m128d v = _mm_div_pd(_mm_sub_pd(_mm_add_pd(magnitude, h), t), _mm_set1_pd(0.39215686274509803));
        const __m128d smooth =
            _mm_mul_pd(_mm_mul_pd(v, v), _mm_sub_pd(_mm_set1_pd(3.0), _mm_mul_pd(_mm_set1_pd(2.0), v)));
        const __m128d below = _mm_cmplt_pd(x, _mm_set1_pd(-0.19607843137254902));
        const __m128d above = _mm_cmpgt_pd(x, h);
        const __m128d inside = _mm_andnot_pd(_mm_or_pd(below, above), smooth);
        return _mm_or_pd(inside, _mm_and_pd(above, _mm_set1_pd(1.0)));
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

    // Luminance for count pixels, sourceStep and blurredStep floats apart. While the steps take
    // their lanes, four at a time with both sides of the ratio's choice worked out. Where a lane's
    // ratio is NaN, two NaNs may meet in one operation, whose outcome follows the order of the
    // operands that the compiler picks for Luminance: those four pixels, and the last pixels, go
    // one at a time.
    void Luminances(const float* source, int sourceStep, float* blurred, int blurredStep, int count) const
    {
        int i = 0;
        if (VectorPath::StepLanesEnabled()) {
            for (; i + 4 <= count; i += 4) {
                const float* o = source + i * sourceStep;
                float* b = blurred + i * blurredStep;
                const ColorLanes colour = LoadColors(o, sourceStep, 4);
                const __m128 F = LuminanceLanes(colour);
                const __m128 L = LuminanceLanes(LoadColors(b, blurredStep, 4));
                const __m128d low = Ratios(LowHalf(F), LowHalf(L));
                const __m128d high = Ratios(HighHalf(F), HighHalf(L));
                if (_mm_movemask_pd(_mm_or_pd(_mm_cmpunord_pd(low, low), _mm_cmpunord_pd(high, high))) != 0) {
                    for (int k = 0; k < 4; ++k)
                        Luminance(o + k * sourceStep, b + k * blurredStep);
                    continue;
                }
                StoreColors({ScaledInDouble(colour.a, low, high), ScaledInDouble(colour.b, low, high),
                             ScaledInDouble(colour.c, low, high)},
                            b, blurredStep, 4);
            }
        }
        for (; i < count; ++i)
            Luminance(source + i * sourceStep, blurred + i * blurredStep);
    }

    // The ratio of Luminance for two pixels whose lumas are F and, blurred, L.
    __m128d Ratios(__m128d F, __m128d L) const
    {
        const __m128d e = _mm_sub_pd(F, L);
        const __m128 sharp = _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(amount), e), F));
        const __m128d change = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(sharp), F), ThresholdWeights(e));
        const __m128d q = _mm_cvtps_pd(_mm_cvtpd_ps(change));
        const __m128d ratio = _mm_div_pd(_mm_add_pd(q, F), F);
        return SelectLanes(_mm_cmpgt_pd(F, _mm_setzero_pd()), ratio, _mm_set1_pd(1.0));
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
    // Rows of whole pixels are sharpened as one run of samples, alpha restored after.
    const bool wholeRows =
        !byLuminance && image.pixelStep == layout.samplesPerPixel && sourceCopy.pixelStep == layout.samplesPerPixel;
    const int width = rect.Width();
    for (int y = rect.top; y < rect.bottom; ++y) {
        const float* o = sourceCopy.Address(rect.left, y);
        float* b = image.Address(rect.left, y);
        if (wholeRows) {
            sharpening.Samples(o, b, width * layout.samplesPerPixel);
        } else if (byLuminance) {
            sharpening.Luminances(o + colorStart, sourceCopy.pixelStep, b + colorStart, image.pixelStep, width);
        } else {
            for (int x = 0; x < width; ++x) {
                const float* source = o + x * sourceCopy.pixelStep;
                float* blurred = b + x * image.pixelStep;
                for (int c = colorStart; c < colorStart + layout.channels; ++c)
                    blurred[c] = sharpening.Sample(source[c], blurred[c]);
            }
        }
        for (int x = 0; x < width && layout.hasAlpha; ++x)
            b[x * image.pixelStep + alphaIndex] = o[x * sourceCopy.pixelStep + alphaIndex];
        if (progress)
            progress->Update(mid + (end - mid) * (static_cast<double>(y - rect.top + 1) * rect.Width() / total));
    }
}
