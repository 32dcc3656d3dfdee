/*
 * Fills 10000-entry lookup tables for the filtered kernels, sampled at evenly spaced distances,
 * and derives the stretch that widens the tent and the wide lobe when the image shrinks.
 */
#include "core/resample/ResampleKernelTable.h"

#include <algorithm>
#include <cmath>

namespace {

void FillTriangle(std::vector<float>& table, float h)
{
    const float invH = 1.0f / h;
    for (int i = 0; i < ResampleKernelTableSize; ++i) {
        const float d = static_cast<float>(i) * 2.0f / 9999.0f;
        // A tent of half-width h and height 1 / h, zero beyond h; with h = 1.5, d = 0 gives 0.667
        // and d = 0.75 gives 0.333.
        table[i] = (1.0f - std::min(std::max(d, 0.0f), h) / h) * invH;
    }
}

void FillCubic(std::vector<float>& table)
{
    for (int i = 0; i < ResampleKernelTableSize; ++i) {
        const float c = static_cast<float>(i + i) / 9999.0f;
        // A piecewise cubic that is 1 at 0, 0 at 1 and at 2, and zero beyond 2; at c = 1 the first
        // piece gives 1.5 - 2.5 + 1 = 0.
        if (c <= 1.0f)
            table[i] = ((1.5f * c - 2.5f) * c) * c + 1.0f;
        else if (c <= 2.0f)
            table[i] = ((-0.5f * c + 2.5f) * c - 4.0f) * c + 2.0f;
        else
            table[i] = 0.0f;
    }
}

// Central lobe of sinc(x) * sinc(x / 2) stretched to radius m; beyond m it is evaluated at x = 1,
// which gives about -8.3e-11 with these constants.
void FillLanczosLobe(std::vector<float>& table, float m)
{
    const float invM = 1.0f / m;
    for (int i = 0; i < ResampleKernelTableSize; ++i) {
        const float w = static_cast<float>(i) * 4.0f / 9999.0f;
        // Distances from 0 to 4 are clamped to m and mapped onto 0 .. 1, so the lobe spans radius
        // m.
        const float x = std::min(std::max(w, 0.0f), m) / m;
        float value = 1.0f;
        if (x != 0.0f) {
            const double xd = x;
            value = static_cast<float>((2.0 * std::sin(3.141592654 * xd)) * std::sin(xd * 1.570796327) /
                                       ((xd * 9.869604403666765) * xd));
        }
        table[i] = value * invM;
    }
}

} // namespace

float ResampleStretch(const PixelRect& sourceRect, const PixelRect& destinationRect)
{
    const float rx = static_cast<float>(std::max(sourceRect.Width() - 1, 1)) /
                     static_cast<float>(std::max(destinationRect.Width() - 1, 1));
    const float ry = static_cast<float>(std::max(sourceRect.Height() - 1, 1)) /
                     static_cast<float>(std::max(destinationRect.Height() - 1, 1));
    // Example: 1000 columns reduced to 500 give 999 / 499 = 2.002, times 0.9 = 1.80; enlarging
    // gives a ratio below 1 and therefore a stretch of 1.
    const float r = std::max(rx, ry) * 0.9f;
    return r < 1.0f ? 1.0f : std::min(r, 2.0f);
}

std::vector<float> BuildResampleKernelTable(ResampleKernelType code, const PixelRect& sourceRect,
                                            const PixelRect& destinationRect)
{
    std::vector<float> table(ResampleKernelTableSize, 0.0f);
    switch (code) {
    case ResampleKernel::Triangle:
        FillTriangle(table, ResampleStretch(sourceRect, destinationRect));
        break;
    case ResampleKernel::Cubic:
        FillCubic(table);
        break;
    case ResampleKernel::WideLanczos:
        FillLanczosLobe(table, ResampleStretch(sourceRect, destinationRect));
        break;
    case ResampleKernel::Lanczos:
        // Lanczos keeps the unstretched lobe of radius 1.
        FillLanczosLobe(table, 1.0f);
        break;
    default:
        break;
    }
    return table;
}
