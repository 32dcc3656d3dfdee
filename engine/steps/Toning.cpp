/*
 * Turns the grey working image into the destination's colours: a grey destination takes the grey
 * value itself, any other takes each grey value toned by two inks read from the parameter map.
 * ApplyToning picks the path, clips to the overlap of the two images and hands the same output
 * intensity to both. The toned path parses both inks once per call, then, row by row through
 * ForEachRow, either hands whole rows to ToneLanes or tones them pixel by pixel with TonePixel.
 * InkBand gives each ink's weight at a grey value, built on the smooth step Smooth.
 */
#include "engine/steps/Toning.h"

#include "core/parameters/ParameterGetters.h"
#include "core/support/QMColor.h"
#include "engine/noise/VectorPath.h"
#include "engine/parameters/FilmParameterKeys.h"
#include "engine/steps/FilmTileTransfer.h"
#include "engine/steps/RowLoop.h"
#include "engine/steps/SampleScale.h"
#include "engine/steps/ToningLanes.h"

#include <algorithm>

namespace {

// Smooth step, 0 at u = 0 and 1 at u = 1 with flat ends: u = 0.25 gives 0.0625 x 2.5 = 0.15625.
float Smooth(float u)
{
    return u * u * (3.0f - u - u);
}

float Percent(const ParameterMap& map, int key)
{
    // Parameters given in percent become fractions: 75 becomes 0.75.
    return static_cast<float>(GetDoubleParameter(map, key)) * 0.01f;
}

ToningInk ReadInk(const ParameterMap& map, int colourKey, int strengthKey, int positionKey, const PixelLayout& layout)
{
    QMColor colour;
    // The ink colour is held as text in the parameter map and parsed here.
    colour.FromText(GetStringParameter(map, colourKey));
    // The ink is converted into the destination's colour model, with at most four channels, so its
    // samples line up with the destination's colour samples.
    Pixel<float> converted(PixelLayout::Make(layout.layoutCode, std::min(layout.channels, 4), false));
    colour.ToFloats(converted);
    ToningInk ink;
    // The first four converted samples become the ink colour; TonePixel reads only the first
    // channels of them, never more than TonedChannels.
    std::copy(converted.Samples(), converted.Samples() + 4, ink.colour);
    ink.strength = Percent(map, strengthKey);
    ink.position = Percent(map, positionKey);
    return ink;
}

template <typename T>
void StoreGrey(const PixelRect& rect, const AbortTester& abortTester, ProgressUpdateSink* progress,
               const Image<float>& working, Image<T>& destination, float a)
{
    // Only the single grey sample is written, so alpha keeps what destination held.
    const int grey = destination.Layout().ColorStart();
    ForEachRow(rect, abortTester, progress, [&](int y) {
        const float* in = working.Address(rect.left, y);
        T* out = destination.Address(rect.left, y) + grey;
        // working is read through its first sample only, stepping by its own pixelStep, which may
        // differ from destination's.
        for (int x = rect.left; x < rect.right; ++x, in += working.pixelStep, out += destination.pixelStep)
            *out = BlendSample(*out, in[0], a);
    });
}

// The ink lightened towards white by q = 0.8 F.
float Lightened(float ink, double q)
{
    // With ink 0.2 and F 0.5, q is 0.4 and the result is 0.2 + 0.8 x 0.4 = 0.52; at F 0 the ink
    // stays as it is.
    return ink + static_cast<float>((1.0f - ink) * q);
}

// Tones the grey value F with the two inks and blends the first channels colour samples at out
// towards the toned colour by a.
template <typename T>
void TonePixel(float F, const ToningInk& ink1, const ToningInk& ink2, T* out, int channels, float a)
{
    const float w1 = InkBand(F, ink1.position) * ink1.strength;
    const float w2 = InkBand(F, ink2.position) * ink2.strength;
    // K is the combined weight, N caps the pull towards the inks at 1, and M below is ink 1's
    // share of K.
    const float K = w2 + w1;
    const float N = 1.0f > K ? K : 1.0f;
    // Combined weights below 0.0001, negative ones included, leave the grey value; since N <
    // 0.0001 exactly when K < 0.0001, this also keeps the division by K from meeting zero.
    if (static_cast<double>(N) < 0.0001) {
        for (int c = 0; c < channels; ++c)
            out[c] = BlendSample(out[c], F, a);
        return;
    }
    const float M = w1 / K;
    const double q = static_cast<double>(F) * 0.8;
    for (int c = 0; c < channels; ++c) {
        const float light1 = Lightened(ink1.colour[c], q);
        const float light2 = Lightened(ink2.colour[c], q);
        // The written value is F + N x (M x light1 + (1 - M) x light2 - F); for example w1 0.6 and
        // w2 0.2 give K 0.8, N 0.8 and M 0.75, so the grey moves 80 percent of the way to a 3:1
        // mix of the two lightened inks.
        out[c] = BlendSample(out[c], F + N * ((light2 - F) + M * (light1 - light2)), a);
    }
}

// Tones the pixels of rect and blends them into destination, four pixels at a time in lanes while
// the steps take them.
template <typename T>
void StoreToned(const ParameterMap& map, const PixelRect& rect, const AbortTester& abortTester,
                ProgressUpdateSink* progress, const Image<float>& working, Image<T>& destination, float a)
{
    const PixelLayout layout = destination.Layout();
    // Both inks are parsed once per call, not per row or pixel.
    const ToningInk ink1 = ReadInk(map, KeyBW1c, KeyBW1s, KeyBW1p, layout);
    const ToningInk ink2 = ReadInk(map, KeyBW2c, KeyBW2s, KeyBW2p, layout);
    const int first = layout.ColorStart();
    // At most three colour samples are toned, even when the layout has more channels.
    const int channels = std::min(layout.channels, TonedChannels);
    const int greyStep = working.pixelStep;
    const int step = destination.pixelStep;

    ForEachRow(rect, abortTester, progress, [&](int y) {
        const float* in = working.Address(rect.left, y);
        T* out = destination.Address(rect.left, y) + first;
        // The lane path covers the whole row and returns; the loop below is the pixel form it has
        // to match.
        if (VectorPath::StepLanesEnabled()) {
            ToneLanes(ink1, ink2, in, greyStep, out, step, channels, rect.Width(), a);
            return;
        }
        for (int x = rect.left; x < rect.right; ++x, in += greyStep, out += step)
            TonePixel(in[0], ink1, ink2, out, channels, a);
    });
}

} // namespace

float InkBand(float F, float p)
{
    // w is the rise's half range, computed as (p + 0.5) - p and so carrying that sum's float
    // rounding; MakeInkShape computes it the same way.
    const float w = (p + 0.5f) - p;
    float rising = 0.0f;
    // The negated comparisons let F = p - 0.5 in with u = 0. Example p 0.3, F 0.55: F is above p,
    // so rising is 1, falling is Smooth(0.25 / 0.7) ≈ 0.29, and the band is ≈ 0.71.
    if (!(p - 0.5f > F))
        rising = F > p ? 1.0f : Smooth(((0.5f - p) + F) / w);
    float falling = 0.0f;
    if (!(p > F)) {
        if (0.5f > p)
            falling = F > 1.0f ? 1.0f : Smooth((F - p) / (1.0f - p));
        else
            falling = F > p + 0.5f ? 1.0f : Smooth((F - p) / w);
    }
    // Past the fall's end falling is 1 and cancels rising, giving 0.
    return rising - falling;
}

template <typename T>
void ApplyToning(const RenderContext<T>& context, ProgressUpdateSink* progress, const Image<float>& working,
                 Image<T>& destination)
{
    const ParameterMap& map = *context.parameters;
    const float a = OutputIntensity(map, context.hostAppliesIntensity);
    // Only pixels present in both images are written.
    const PixelRect rect = destination.Bounds().Intersected(working.Bounds());
    if (destination.layoutCode == QMColor::Gray)
        StoreGrey(rect, *context.abortTester, progress, working, destination, a);
    else
        StoreToned(map, rect, *context.abortTester, progress, working, destination, a);
}

// Instantiated for 8-bit, 16-bit and float destinations.
template void ApplyToning(const RenderContext<unsigned char>&, ProgressUpdateSink*, const Image<float>&,
                          Image<unsigned char>&);
template void ApplyToning(const RenderContext<unsigned short>&, ProgressUpdateSink*, const Image<float>&,
                          Image<unsigned short>&);
template void ApplyToning(const RenderContext<float>&, ProgressUpdateSink*, const Image<float>&, Image<float>&);
