#include "engine/steps/Focus.h"

#include "core/image/ImageBlockPool.h"
#include "core/image/ImageRectOperations.h"
#include "core/parameters/ParameterGetters.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/AlphaPremultiplication.h"
#include "engine/steps/ClampUnit.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/FocusMargin.h"
#include "engine/steps/Halation.h"
#include "engine/steps/RecursiveGaussianBlur.h"
#include "engine/steps/UnsharpMask.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace {

// What the step takes from its render context and the host.
struct FocusInputs
{
    const ParameterMap& parameters;
    const AbortTester& abortTester;
    double scale;
    PixelRect selectionAtRenderScale;
    float blurRadius;
    PixelRect hostImageBounds;
    ImageBlockPool<float>* workingBlocks;
};

// How much of the blurred image a pixel takes: 1 everywhere without lens falloff; otherwise a
// curve of the pixel's distance from the selection's centre, 0 at the centre for strong falloff,
// 1 at the corners. One pixel at a time, or four pixels of a row with the operations of one.
class LensFalloff
{
public:
    LensFalloff(int lens, const PixelRect& selection)
    {
        uniform = lens == 0;
        const float n = static_cast<float>(lens);
        const float j = n * 0.0055f + 0.05f;
        const float k = 0.5f - j;
        identityCurve = std::abs(k) < 1e-5f;
        if (!identityCurve) {
            B = (1.0f - j) * 0.5f / k;
            A = -(1.0f - B) * B;
        }
        offset = n * -0.005f + 0.1f;
        const int width = selection.right - selection.left;
        const int height = selection.bottom - selection.top;
        cx = static_cast<float>(selection.left + (width - 1) * 0.5);
        cy = static_cast<float>(selection.top + (height - 1) * 0.5);
        unit = static_cast<float>(std::max((width + height) / 2 / 2, 1));
    }

    bool Uniform() const { return uniform; }

    // The factor of the pixel (x, y).
    float Factor(int x, int y) const
    {
        if (uniform)
            return 1.0f;
        const float dx = (static_cast<float>(x) - cx) / unit;
        const float dy = (static_cast<float>(y) - cy) / unit;
        const float distance = std::sqrt(dx * dx + dy * dy);
        float d = ClampUnit(distance * 1.4142135f + offset);
        if (!identityCurve)
            d = ClampUnit(B + A / ((1.0f - B) - d));
        return d;
    }

    // The factors of the pixels (x, y) to (x + 3, y).
    __m128 Factors(int x, int y) const
    {
        if (uniform)
            return _mm_set1_ps(1.0f);
        const __m128 across = _mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3));
        const __m128 dx = _mm_div_ps(_mm_sub_ps(across, _mm_set1_ps(cx)), _mm_set1_ps(unit));
        const float dy = (static_cast<float>(y) - cy) / unit;
        const __m128 distance = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_set1_ps(dy * dy)));
        __m128 d = ClampUnit(_mm_add_ps(_mm_mul_ps(distance, _mm_set1_ps(1.4142135f)), _mm_set1_ps(offset)));
        if (!identityCurve)
            d = ClampUnit(_mm_add_ps(_mm_set1_ps(B), _mm_div_ps(_mm_set1_ps(A), _mm_sub_ps(_mm_set1_ps(1.0f - B), d))));
        return d;
    }

private:
    bool uniform = true;
    bool identityCurve = true;
    float A = 0.0f;
    float B = 0.0f;
    float offset = 0.0f;
    float cx = 0.0f;
    float cy = 0.0f;
    float unit = 1.0f;
};

// A sigma in full-image pixels at render scale, at least minimum (NaN counting as below).
double RenderSigma(double sigma, double scale, double minimum)
{
    const double scaled = sigma / scale;
    return scaled > minimum ? scaled : minimum;
}

// A sample s moved towards its blurred value by m.
float Mixed(float s, float blurred, double m)
{
    return static_cast<float>(static_cast<double>(s) + static_cast<double>(blurred - s) * m);
}

// Mixed for count samples side by side: four at a time with the same operations while the steps
// take their lanes, the rest (or all) one at a time.
void MixRun(float* s, const float* blurred, int count, double m)
{
    const __m128d mm = _mm_set1_pd(m);
    int i = 0;
    if (VectorPath::StepLanesEnabled()) {
        for (; i + 4 <= count; i += 4) {
            const __m128 a = _mm_loadu_ps(s + i);
            const __m128 d = _mm_sub_ps(_mm_loadu_ps(blurred + i), a);
            const __m128d low = _mm_add_pd(LowHalf(a), _mm_mul_pd(LowHalf(d), mm));
            const __m128d high = _mm_add_pd(HighHalf(a), _mm_mul_pd(HighHalf(d), mm));
            _mm_storeu_ps(s + i, Narrowed(low, high));
        }
    }
    for (; i < count; ++i)
        s[i] = Mixed(s[i], blurred[i], m);
}

// Mixes row y of the blurred scratch image into the working image, each pixel by its lens factor
// times weight.
void MixRow(const LensFalloff& lens, float weight, const Image<float>& scratch, int y, Image<float>& working)
{
    const PixelRect& b = working.Bounds();
    float* s = working.Address(b.left, y);
    const float* blurred = scratch.Address(b.left, y);
    const int samples = working.samplesPerPixel;
    const auto mix = [&](float factor) {
        const double m = factor * weight;
        for (int k = 0; k < samples; ++k)
            s[k] = Mixed(s[k], blurred[k], m);
        s += working.pixelStep;
        blurred += scratch.pixelStep;
    };
    if (!VectorPath::StepLanesEnabled()) {
        for (int x = b.left; x < b.right; ++x)
            mix(lens.Factor(x, y));
        return;
    }
    for (int x0 = b.left; x0 < b.right; x0 += 4) {
        float factors[4];
        _mm_storeu_ps(factors, lens.Factors(x0, y));
        for (int x = x0; x < std::min(x0 + 4, b.right); ++x)
            mix(factors[x - x0]);
    }
}

// Mixes the blurred scratch image into the working image by blur weight times lens factor.
void Blur(const FocusInputs& in, float weight, Image<float>& scratch, ProgressUpdateSink* progress,
          Image<float>& working)
{
    CopyImageRect(scratch, working, working.Bounds());
    RecursiveGaussianBlur(scratch, RenderSigma(in.blurRadius, in.scale, 0.35), in.abortTester, progress, 0.0, 1.0);
    const LensFalloff lens(GetIntParameter(in.parameters, KeyCFlb), in.selectionAtRenderScale);
    const PixelRect b = working.Bounds();
    // Without lens falloff every sample takes the same share, and rows of whole pixels are one run.
    const int samples = working.samplesPerPixel;
    const bool wholeRows = lens.Uniform() && working.pixelStep == samples && scratch.pixelStep == samples;
    for (int y = b.top; y < b.bottom; ++y) {
        if (wholeRows)
            MixRun(working.Address(b.left, y), scratch.Address(b.left, y), b.Width() * samples, weight); // factor 1
        else
            MixRow(lens, weight, scratch, y, working);
    }
}

void Sharpen(const FocusInputs& in, bool colorImage, Image<float>& scratch, ProgressUpdateSink* progress,
             Image<float>& working)
{
    const float amount = static_cast<float>(GetDoubleParameter(in.parameters, KeyCFsa)) * 0.049999997f;
    const float threshold = static_cast<float>(GetDoubleParameter(in.parameters, KeyCFst)) * 0.01f;
    CopyImageRect(scratch, working, working.Bounds());
    const float radius = SharpenRadius(in.parameters, in.hostImageBounds);
    const bool brightnessOnly = GetBoolParameter(in.parameters, KeyCFsl) && colorImage;
    UnsharpMask(scratch, working, working.Bounds(), RenderSigma(radius, in.scale, 0.4), amount, threshold,
                brightnessOnly, in.abortTester, progress, 0.0, 1.0);
}

void ApplyFocusToWorkingImage(const FocusInputs& in, ProgressUpdateSink* blurProgress,
                              ProgressUpdateSink* sharpenProgress, Image<float>& working, bool colorImage)
{
    const float weight = ClampedBlurAmount(in.parameters);
    const double sharpenAmount = GetDoubleParameter(in.parameters, KeyCFsa);
    const int halationOpacity = GetIntParameter(in.parameters, KeyIRho);
    if (!(weight > 0.0f) && !(sharpenAmount > 0.0) && !(halationOpacity > 0))
        return;
    PremultiplyAlpha(working);
    const auto scratchImage = PooledImageOver(in.workingBlocks, working.Layout(), working.Bounds());
    Image<float>& scratch = *scratchImage;
    if (!colorImage)
        ApplyHalation(in.parameters, in.abortTester, in.scale, in.hostImageBounds, blurProgress, scratch, working);
    if (weight > 0.0f)
        Blur(in, weight, scratch, blurProgress, working);
    if (sharpenAmount > 0.001)
        Sharpen(in, colorImage, scratch, sharpenProgress, working);
    UnpremultiplyAlpha(working);
}

} // namespace

template <typename T>
void ApplyFocusWithBlurRadius(const RenderContext<T>& context, float blurRadius, ProgressUpdateSink* blurProgress,
                              ProgressUpdateSink* sharpenProgress, Image<float>& working, bool colorImage)
{
    const FocusInputs in {
        *context.parameters, *context.abortTester, context.scale,        context.selectionBoundsAtRenderScale,
        blurRadius,          context.imageBounds,  context.workingBlocks};
    ApplyFocusToWorkingImage(in, blurProgress, sharpenProgress, working, colorImage);
}

template <typename T>
void ApplyFocus(const RenderContext<T>& context, ProgressUpdateSink* blurProgress, ProgressUpdateSink* sharpenProgress,
                Image<float>& working, bool colorImage)
{
    ApplyFocusWithBlurRadius(context, ComputeBlurRadius(*context.parameters, context.imageBounds), blurProgress,
                             sharpenProgress, working, colorImage);
}

template void ApplyFocus(const RenderContext<unsigned char>&, ProgressUpdateSink*, ProgressUpdateSink*, Image<float>&,
                         bool);
template void ApplyFocus(const RenderContext<unsigned short>&, ProgressUpdateSink*, ProgressUpdateSink*, Image<float>&,
                         bool);
template void ApplyFocus(const RenderContext<float>&, ProgressUpdateSink*, ProgressUpdateSink*, Image<float>&, bool);
template void ApplyFocusWithBlurRadius(const RenderContext<unsigned char>&, float, ProgressUpdateSink*,
                                       ProgressUpdateSink*, Image<float>&, bool);
template void ApplyFocusWithBlurRadius(const RenderContext<unsigned short>&, float, ProgressUpdateSink*,
                                       ProgressUpdateSink*, Image<float>&, bool);
template void ApplyFocusWithBlurRadius(const RenderContext<float>&, float, ProgressUpdateSink*, ProgressUpdateSink*,
                                       Image<float>&, bool);
