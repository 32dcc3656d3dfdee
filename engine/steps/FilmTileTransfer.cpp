#include "engine/steps/FilmTileTransfer.h"

#include "core/parameters/ParameterGetters.h"
#include "engine/steps/SampleScale.h"
#include "filter/VelarixFilter.h"

float OutputIntensity(const ParameterMap& map, bool hostAppliesIntensity)
{
    if (hostAppliesIntensity)
        return 1.0f;
    return static_cast<float>(GetDoubleParameter(map, KeyIntn) * 0.009999999776482582);
}

template <typename T>
void ConvertTileToFloat(const Image<T>& source, Image<float>& working)
{
    const PixelRect r = working.Bounds().Intersected(source.Bounds());
    if (r.IsEmpty())
        return;
    const int samples = source.samplesPerPixel;
    for (int y = r.top; y < r.bottom; ++y) {
        const T* in = source.Address(r.left, y);
        float* out = working.Address(r.left, y);
        for (int x = r.left; x < r.right; ++x, in += source.pixelStep, out += working.pixelStep)
            for (int k = 0; k < samples; ++k)
                out[k] = SampleToUnit(in[k]);
    }
}

template <typename T>
void WriteBackWithIntensity(Image<T>& destination, const Image<float>& working, const PixelRect& rect, int channels,
                            float k)
{
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* t = destination.Address(rect.left, y);
        const float* w = working.Address(rect.left, y);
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
