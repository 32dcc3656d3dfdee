#pragma once

#include "core/render/AbortTester.h"
#include "core/support/PixelRect.h"
#include "core/support/ProgressUpdateSink.h"

#include <cstdint>

// Calls visitRow(y) for every row of rect, top to bottom. Tests for an abort before every row and
// reports pixels done / pixels of rect on progress (may be null) after every row, as the
// row-major image iterator does.
template <typename VisitRow>
void ForEachRow(const PixelRect& rect, const AbortTester& abortTester, ProgressUpdateSink* progress,
                VisitRow&& visitRow)
{
    if (rect.IsEmpty())
        return;
    const std::uint64_t width = static_cast<std::uint64_t>(rect.Width());
    const std::uint64_t total = width * static_cast<std::uint64_t>(rect.Height());
    std::uint64_t done = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        abortTester.TestAbort();
        visitRow(y);
        done += width;
        if (progress)
            progress->Update(static_cast<double>(done) / static_cast<double>(total));
    }
}
