/*
 * Converts an image's colour samples in place between straight and premultiplied alpha. One shared
 * walk hands each colour sample and its pixel's alpha to a change. Afterwards alphaKind is set to
 * 0 for premultiplied or 1 for straight.
 */
#include "engine/steps/AlphaPremultiplication.h"

#include "core/image/Image.h"

namespace {

template <typename Change>
void ForEachColorSampleWithAlpha(Image<float>& image, Change change)
{
    const PixelRect b = image.Bounds();
    const int colorStart = image.Layout().ColorStart();
    const int alphaIndex = image.Layout().AlphaIndex();
    for (int y = b.top; y < b.bottom; ++y) {
        float* pixel = image.Address(b.left, y);
        // Colour and alpha indices are counted from each pixel's own start, which advances by
        // pixelStep.
        for (int x = b.left; x < b.right; ++x, pixel += image.pixelStep)
            for (int c = colorStart; c < colorStart + image.channels; ++c)
                change(pixel[c], pixel[alphaIndex]);
    }
}

} // namespace

void PremultiplyAlpha(Image<float>& image)
{
    if (!image.hasAlpha)
        return;
    ForEachColorSampleWithAlpha(image, [](float& sample, float alpha) { sample *= alpha; });
    image.alphaKind = 0;
}

void UnpremultiplyAlpha(Image<float>& image)
{
    if (!image.hasAlpha)
        return;
    ForEachColorSampleWithAlpha(image, [](float& sample, float alpha) {
        // An alpha of 0, a negative alpha or NaN leaves the sample unchanged, so no infinities or
        // NaNs are produced.
        if (alpha > 0.0f)
            sample /= alpha;
    });
    image.alphaKind = 1;
}
