/*
 * Moves tiles between their own sample type and a float working image and writes rendered samples
 * back blended by an intensity share. ConvertTileToFloat and WriteBackWithIntensity walk row by
 * row. When pixels are packed with no extra slots, a whole row is one contiguous run for
 * ConvertRun or BlendRun. Those take four samples per step while VectorPath::StepLanesEnabled,
 * else one at a time through SampleToUnit and BlendSample. OutputIntensity supplies the share k
 * passed to the write-back.
 */
#include "engine/steps/FilmTileTransfer.h"

#include "core/parameters/ParameterGetters.h"
#include "engine/noise/VectorPath.h"
#include "engine/steps/FloatLanes.h"
#include "engine/steps/SampleScale.h"
#include "filter/VelarixFilter.h"

#include <emmintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// Rows whose pixels hold nothing but the samples moved are taken as one run of samples: four at a
// time with the same operations per sample as SampleToUnit and BlendSample while the steps take
// their lanes, the rest (or all) one at a time.

// Four fractions in [0, 1] scaled and truncated. Packing with signed saturation would turn 32768
// into 32767, so the 16-bit values are packed less 32768 and the sign bit is flipped back.
void StoreQuad(unsigned char* out, __m128 v)
{
    // Scaled by 255 and truncated, then packed through 16-bit to unsigned-saturated bytes; the low
    // four bytes hold the four results.
    const __m128i ints = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(255.0f)));
    const __m128i words = _mm_packs_epi32(ints, ints);
    const std::int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out, &bytes, sizeof bytes);
}

void StoreQuad(unsigned short* out, __m128 v)
{
    const __m128i ints = _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(32768.0f)));
    // Worked values: 1.0 gives 32768, less 32768 is 0, and flipping the sign bit gives 32768; 0.5
    // gives 16384, then -16384 (0xC000), flipped to 0x4000 = 16384.
    const __m128i words = _mm_packs_epi32(_mm_sub_epi32(ints, _mm_set1_epi32(32768)), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_xor_si128(words, _mm_set1_epi16(-32768)));
}

void StoreQuad(float* out, __m128 v)
{
    _mm_storeu_ps(out, v);
}

template <typename T>
void ConvertRun(const T* in, float* out, int count)
{
    int i = 0;
    // For count 10, samples 0 to 7 go in two quads and 8 and 9 go through the one-at-a-time loop
    // below.
    if (VectorPath::StepLanesEnabled()) {
        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps(out + i, UnitLanes(in + i));
    }
    for (; i < count; ++i)
        out[i] = SampleToUnit(in[i]);
}

template <typename T>
void BlendRun(T* target, const float* working, int count, float k)
{
    const __m128 share = _mm_set1_ps(k);
    int i = 0;
    if (VectorPath::StepLanesEnabled()) {
        for (; i + 4 <= count; i += 4) {
            const __m128 s = UnitLanes(target + i);
            const __m128 v = _mm_add_ps(s, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(working + i), s), share));
            // Float targets keep unclamped results; 8-bit and 16-bit results are clamped first,
            // since StoreQuad expects fractions in [0, 1].
            if constexpr (std::is_same_v<T, float>)
                StoreQuad(target + i, v);
            else
                StoreQuad(target + i, ClampUnit(v));
        }
    }
    for (; i < count; ++i)
        target[i] = BlendSample(target[i], working[i], k);
}

} // namespace

float OutputIntensity(const ParameterMap& map, bool hostAppliesIntensity)
{
    if (hostAppliesIntensity)
        return 1.0f;
    // The percentage becomes a fraction, so an Intn of 50 gives about 0.5.
    return static_cast<float>(GetDoubleParameter(map, KeyIntn) * 0.009999999776482582);
}

template <typename T>
void ConvertTileToFloat(const Image<T>& source, Image<float>& working)
{
    // Only the overlap is converted; an empty overlap leaves working untouched.
    const PixelRect r = working.Bounds().Intersected(source.Bounds());
    if (r.IsEmpty())
        return;
    const int samples = source.samplesPerPixel;
    // For example, three-sample pixels with pixelStep 3 and a row 100 wide form one run of 300
    // samples.
    const bool wholeRow = source.pixelStep == samples && working.pixelStep == samples;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* in = source.Address(r.left, y);
        float* out = working.Address(r.left, y);
        if (wholeRow) {
            ConvertRun(in, out, r.Width() * samples);
            continue;
        }
        // Strided pixels convert only their first samplesPerPixel samples, skipping any extra
        // slots in pixelStep.
        for (int x = r.left; x < r.right; ++x, in += source.pixelStep, out += working.pixelStep)
            for (int k = 0; k < samples; ++k)
                out[k] = SampleToUnit(in[k]);
    }
}

template <typename T>
void WriteBackWithIntensity(Image<T>& destination, const Image<float>& working, const PixelRect& rect, int channels,
                            float k)
{
    // One run needs both strides equal to channels; otherwise the per-pixel loop blends the first
    // channels samples and leaves later slots of each pixel as they were.
    const bool wholeRow = destination.pixelStep == channels && working.pixelStep == channels;
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* t = destination.Address(rect.left, y);
        const float* w = working.Address(rect.left, y);
        if (wholeRow) {
            BlendRun(t, w, rect.Width() * channels, k);
            continue;
        }
        for (int x = rect.left; x < rect.right; ++x, t += destination.pixelStep, w += working.pixelStep)
            for (int c = 0; c < channels; ++c)
                t[c] = BlendSample(t[c], w[c], k);
    }
}

template void ConvertTileToFloat(const Image<unsigned char>&, Image<float>&);
template void ConvertTileToFloat(const Image<unsigned short>&, Image<float>&);
template void ConvertTileToFloat(const Image<float>&, Image<float>&);
template void WriteBackWithIntensity(Image<unsigned char>&, const Image<float>&, const PixelRect&, int, float);
template void WriteBackWithIntensity(Image<unsigned short>&, const Image<float>&, const PixelRect&, int, float);
template void WriteBackWithIntensity(Image<float>&, const Image<float>&, const PixelRect&, int, float);
