/*
 * Moves tile samples between the destination's sample type and a float working image in the range
 * 0..1. ConvertTileToFloat fills the working image where the two overlap, and
 * WriteBackWithIntensity blends the working result back into the destination by an intensity
 * fraction.
 */
#include "engine/FilmTileTransfer.h"

#include "engine/ClampUnit.h"

namespace {

float ToUnit(unsigned char v)
{
    return static_cast<float>(v) / 255.0f;
}

float ToUnit(unsigned short v)
{
    // 3.0517578e-05 is 1/32768, the 16-bit full scale used here.
    return static_cast<float>(v) * 3.0517578e-05f;
}

float ToUnit(float v)
{
    return v;
}

unsigned char Blend(unsigned char t, float w, float k)
{
    const float s = t / 255.0f;
    // Mixes the target and working values by k, then clamps and truncates: t = 200, w = 0.2 and k
    // = 0.5 give about 0.492, written as 125.
    const float v = ClampUnit(s + (w - s) * k);
    return static_cast<unsigned char>(static_cast<int>(v * 255.0f));
}

unsigned short Blend(unsigned short t, float w, float k)
{
    const float s = t * 3.0517578e-05f;
    const float v = ClampUnit(s + (w - s) * k);
    return static_cast<unsigned short>(static_cast<int>(v * 32768.0f));
}

float Blend(float t, float w, float k)
{
    // Float samples are mixed without a clamp.
    return t + (w - t) * k;
}

} // namespace

template <typename T>
void ConvertTileToFloat(const Image<T>& source, Image<float>& working)
{
    // Only the overlap is converted; where the working image reaches past the source, its samples
    // keep whatever they held.
    const PixelRect r = working.Bounds().Intersected(source.Bounds());
    if (r.IsEmpty())
        return;
    // All samplesPerPixel samples are converted, while the write-back blends only the channel
    // count it is given.
    const int samples = source.samplesPerPixel;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* in = source.Address(r.left, y);
        float* out = working.Address(r.left, y);
        for (int x = r.left; x < r.right; ++x, in += source.pixelStep, out += working.pixelStep)
            for (int k = 0; k < samples; ++k)
                out[k] = ToUnit(in[k]);
    }
}

template <typename T>
void WriteBackWithIntensity(Image<T>& destination, const Image<float>& working, const PixelRect& rect, int channels,
                            float k)
{
    // rect must lie inside both images. A k of 0 keeps the destination, and a k of 1 takes the
    // working value.
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* t = destination.Address(rect.left, y);
        const float* w = working.Address(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, t += destination.pixelStep, w += working.pixelStep)
            for (int c = 0; c < channels; ++c)
                t[c] = Blend(t[c], w[c], k);
    }
}

template void ConvertTileToFloat(const Image<unsigned char>&, Image<float>&);
template void ConvertTileToFloat(const Image<unsigned short>&, Image<float>&);
template void ConvertTileToFloat(const Image<float>&, Image<float>&);
template void WriteBackWithIntensity(Image<unsigned char>&, const Image<float>&, const PixelRect&, int, float);
template void WriteBackWithIntensity(Image<unsigned short>&, const Image<float>&, const PixelRect&, int, float);
template void WriteBackWithIntensity(Image<float>&, const Image<float>&, const PixelRect&, int, float);
