#pragma once

// Why the filter dialog's preview is to be drawn again: the redraw timer ticked (1), the preview
// view's geometry changed (2), or the image must be rendered again (3).
enum RedrawReason
{
    RedrawTimerTicked = 1,
    RedrawGeometryChanged = 2,
    RedrawRenderAgain = 3
};
