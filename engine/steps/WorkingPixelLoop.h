#pragma once

#include "core/image/Image.h"
#include "core/render/AbortTester.h"
#include "core/support/ProgressUpdateSink.h"
#include "engine/steps/RowLoop.h"

// Hands the first sample of every pixel of a float working image to visit, rows top to bottom and
// each row left to right. Tests for an abort before the first pixel of every row and reports
// progress 0..1 on progress (may be null) at the end of every row.
template <typename Visit>
void ForEachWorkingPixel(Image<float>& image, const AbortTester& abortTester, ProgressUpdateSink* progress,
                         Visit&& visit)
{
    const PixelRect& bounds = image.Bounds();
    const int step = image.pixelStep;
    ForEachRow(bounds, abortTester, progress, [&](int y) {
        float* samples = image.Address(bounds.left, y);
        for (int x = bounds.left; x < bounds.right; ++x, samples += step)
            visit(samples);
    });
}
