#pragma once

#include "core/image/Image.h"
#include "core/render/AbortTester.h"
#include "core/render/ProgressUpdateSink.h"

// Hands every pixel of a float working image to visit, rows top to bottom and each row left to
// right. Tests for an abort before the first pixel of every row and reports progress 0..1 on
// progress (may be null) at the end of every row.
template <typename Visit>
void ForEachWorkingPixel(Image<float>& image, const AbortTester& abortTester, ProgressUpdateSink* progress,
                         Visit&& visit)
{
    typename Image<float>::LeftToRightTopToBottomIterator it(image);
    for (it.Start(progress, 0.0, 1.0); it.IsValid(); it.Next()) {
        if (it.IsAtLineStart())
            abortTester.TestAbort();
        visit(it.CurrentPixel());
    }
}
