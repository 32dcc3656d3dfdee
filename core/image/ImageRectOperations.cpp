/*
 * Operates on a rectangle of same-typed images: copying between layouts, blending a filtered
 * result toward the original by a selection mask, reducing 16-bit samples to 8-bit, and
 * compositing 8-bit images by alpha. All images are addressed at the same absolute coordinates, so
 * each must cover the rectangle it is given; only CopyImageRect clips it. Blends use each type's
 * full scale (255, 32768, 1.0).
 */
#include "core/image/ImageRectOperations.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool ContainsPixel(const PixelRect& rect, int x, int y)
{
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// Calls copyPixel(destination samples, source samples) for every pixel of rect.
template <typename T, typename CopyPixel>
void ForEachPixelPair(Image<T>& destination, const Image<T>& source, const PixelRect& rect, CopyPixel copyPixel)
{
    // Each pointer advances by its own image's pixelStep, so images with different samples per
    // pixel stay in step.
    for (int y = rect.top; y < rect.bottom; ++y) {
        T* to = destination.Address(rect.left, y);
        const T* from = source.Address(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, to += destination.pixelStep, from += source.pixelStep)
            copyPixel(to, from);
    }
}

template <typename T>
void CopyRows(Image<T>& destination, const Image<T>& source, const PixelRect& rect)
{
    // The byte count comes from the destination's samples per pixel, so this is used only for
    // compatible layouts; memmove tolerates overlapping views of one block.
    const std::size_t bytes = static_cast<std::size_t>(destination.samplesPerPixel) * rect.Width() * sizeof(T);
    for (int y = rect.top; y < rect.bottom; ++y)
        std::memmove(destination.Address(rect.left, y), source.Address(rect.left, y), bytes);
}

unsigned char BlendByMask(unsigned char source, unsigned char result, unsigned char mask)
{
    // Division truncates toward zero: source 100, result 200, mask 128 gives 100 + 12800 / 255 =
    // 150; mask 0 keeps the source, 255 gives the result.
    return static_cast<unsigned char>(source + mask * (result - source) / 255);
}

unsigned short BlendByMask(unsigned short source, unsigned short result, unsigned short mask)
{
    // The product needs 64 bits, since 65535 * 65535 overflows an int; mask 16384 between 0 and
    // 32768 gives 16384.
    const std::int64_t difference = static_cast<std::int64_t>(mask) * (result - source) / 32768;
    return static_cast<unsigned short>(source + difference);
}

float BlendByMask(float source, float result, float mask)
{
    return source + (result - source) * mask;
}

unsigned char Reduce16To8(unsigned short sample)
{
    // Rounds from the 32768 scale to 255: 16384 gives 128, 32768 gives 255, and larger samples are
    // clamped to 255.
    const std::uint32_t reduced = (static_cast<std::uint32_t>(sample) * 255u + 16384u) >> 15;
    return static_cast<unsigned char>(std::min(reduced, 255u));
}

// Weight of the bottom colour and resulting alpha for top alpha a over bottom alpha b.
struct CompositeWeights
{
    unsigned char bottomWeight;
    unsigned char alphaOut;
};

const CompositeWeights& CompositeWeightsFor(int topAlpha, int bottomAlpha)
{
    // The 65536 entries are built once, on the first call; a function-local static is initialised
    // only once even under concurrent calls.
    static const std::vector<CompositeWeights> table = [] {
        std::vector<CompositeWeights> weights(256 * 256);
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                // w is at most 255 - a, so alphaOut never exceeds 255: a 128 over b 255 gives w
                // 127 and alphaOut 255; over b 0, alphaOut 128.
                const int w = b * (255 - a) / 255;
                weights[a * 256 + b] = {static_cast<unsigned char>(w), static_cast<unsigned char>(a + w)};
            }
        }
        return weights;
    }();
    return table[topAlpha * 256 + bottomAlpha];
}

} // namespace

template <typename T>
void CopyImageRect(Image<T>& destination, const Image<T>& source, const PixelRect& rect)
{
    // A rectangle partly outside either image copies only the shared part.
    const PixelRect r = rect.Intersected(destination.Bounds()).Intersected(source.Bounds());
    if (r.IsEmpty())
        return;
    const PixelLayout to = destination.Layout();
    const PixelLayout from = source.Layout();
    // Incompatible layouts share only colour samples: the smaller channel count is copied, and the
    // destination's other samples keep their values.
    if (!to.IsCompatibleWith(from)) {
        const int colours = std::min(to.channels, from.channels);
        ForEachPixelPair(destination, source, r,
                         [&](T* d, const T* s) { std::copy_n(s + from.ColorStart(), colours, d + to.ColorStart()); });
    } else if (to.hasAlpha && (to.alphaPosition != 0) != (from.alphaPosition != 0)) {
        ForEachPixelPair(destination, source, r, [&](T* d, const T* s) {
            std::copy_n(s + from.ColorStart(), to.channels, d + to.ColorStart());
            d[to.AlphaIndex()] = s[from.AlphaIndex()];
        });
    } else {
        CopyRows(destination, source, r);
    }
}

template <typename T>
void ApplySelectionMask(const PixelRect& rect, const Image<T>& source, const Image<T>& mask, Image<T>& result)
{
    const int samples = result.samplesPerPixel;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const T* original = source.Address(rect.left, y);
        T* filtered = result.Address(rect.left, y);
        for (int x = rect.left; x < rect.right; ++x, original += source.pixelStep, filtered += result.pixelStep) {
            // Pixels outside the mask's bounds take the original samples.
            if (!ContainsPixel(mask.Bounds(), x, y)) {
                std::copy_n(original, samples, filtered);
                continue;
            }
            // The mask's one sample weights every sample of the pixel, alpha included.
            const T m = *mask.Address(x, y);
            for (int k = 0; k < samples; ++k)
                filtered[k] = BlendByMask(original[k], filtered[k], m);
        }
    }
}

void ConvertRect16To8(const Image<unsigned short>& source, Image<unsigned char>& destination, const PixelRect& rect)
{
    // Each row is converted as one flat run, so destination needs the source's samples per pixel.
    const int count = rect.Width() * source.samplesPerPixel;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const unsigned short* from = source.Address(rect.left, y);
        unsigned char* to = destination.Address(rect.left, y);
        for (int i = 0; i < count; ++i)
            to[i] = Reduce16To8(from[i]);
    }
}

void CompositeImageRect(const PixelRect& rect, const Image<unsigned char>& top, const Image<unsigned char>& bottom,
                        Image<unsigned char>& out)
{
    const PixelLayout topLayout = top.Layout();
    const PixelLayout bottomLayout = bottom.Layout();
    const PixelLayout outLayout = out.Layout();
    const int colours = out.channels;
    const auto setOutAlpha = [&](unsigned char* o, int alpha) {
        if (outLayout.hasAlpha)
            o[outLayout.AlphaIndex()] = static_cast<unsigned char>(alpha);
    };

    Image<unsigned char>::LeftToRightTopToBottomIterator it(out);
    for (it.StartInRect(rect, nullptr, 0.0, 1.0); it.IsValid(); it.Next()) {
        unsigned char* o = it.CurrentPixel().Samples();
        const unsigned char* a = top.Address(it.X(), it.Y());
        const unsigned char* b = bottom.Address(it.X(), it.Y());
        // A top image without alpha counts as opaque.
        const int topAlpha = topLayout.hasAlpha ? a[topLayout.AlphaIndex()] : 255;
        const unsigned char* aColour = a + topLayout.ColorStart();
        const unsigned char* bColour = b + bottomLayout.ColorStart();
        unsigned char* oColour = o + outLayout.ColorStart();

        if (topAlpha == 255) {
            std::copy_n(aColour, colours, oColour);
            if (bottomLayout.hasAlpha)
                setOutAlpha(o, 255);
        } else if (topAlpha == 0) {
            const int bottomAlpha = bottomLayout.hasAlpha ? b[bottomLayout.AlphaIndex()] : 255;
            // Where the bottom is fully transparent, out's colours keep what they held.
            if (bottomAlpha > 0)
                std::copy_n(bColour, colours, oColour);
            if (bottomLayout.hasAlpha)
                setOutAlpha(o, bottomAlpha);
        } else if (bottomLayout.hasAlpha) {
            // Top alpha lies between 1 and 254 here, so alphaOut is at least 1. Example: top 200
            // at alpha 128 over bottom 100 at alpha 255 gives (127 * 100 + 128 * 200) / 255 = 150.
            const CompositeWeights& weights = CompositeWeightsFor(topAlpha, b[bottomLayout.AlphaIndex()]);
            for (int k = 0; k < colours; ++k)
                oColour[k] = static_cast<unsigned char>((weights.bottomWeight * bColour[k] + topAlpha * aColour[k]) /
                                                        weights.alphaOut);
            setOutAlpha(o, weights.alphaOut);
        } else {
            // An opaque bottom mixes linearly by top alpha and out's alpha is left unwritten: 200
            // at alpha 128 over 100 gives 150.
            for (int k = 0; k < colours; ++k)
                oColour[k] = static_cast<unsigned char>(bColour[k] + topAlpha * (aColour[k] - bColour[k]) / 255);
        }
    }
}

template void CopyImageRect(Image<unsigned char>&, const Image<unsigned char>&, const PixelRect&);
template void CopyImageRect(Image<unsigned short>&, const Image<unsigned short>&, const PixelRect&);
template void CopyImageRect(Image<float>&, const Image<float>&, const PixelRect&);
template void ApplySelectionMask(const PixelRect&, const Image<unsigned char>&, const Image<unsigned char>&,
                                 Image<unsigned char>&);
template void ApplySelectionMask(const PixelRect&, const Image<unsigned short>&, const Image<unsigned short>&,
                                 Image<unsigned short>&);
template void ApplySelectionMask(const PixelRect&, const Image<float>&, const Image<float>&, Image<float>&);
