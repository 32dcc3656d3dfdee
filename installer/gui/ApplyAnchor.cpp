/*
 * Works out where an anchored child widget goes in its parent: each direction is handled on its
 * own by the same rule, and the two spans are joined into a rectangle. PlaceByAnchor then applies
 * that rectangle to the widget.
 */
#include "installer/gui/ApplyAnchor.h"

#include <QWidget>

#include <algorithm>

namespace {

struct Span
{
    int start;
    int end;
};

// One direction: the near and far distances and flags, the child's extent and the parent's.
Span AnchorSpan(bool nearAnchored, bool farAnchored, bool centred, int nearDistance, int farDistance, int extent,
                int parentExtent)
{
    // For a parent 600 wide: both ends anchored at 128 and 0 give 128..600; only the far end at 16
    // with extent 80 gives 504..584; centred, extent 80 gives 260..340.
    if (nearAnchored && farAnchored)
        return {nearDistance, parentExtent - farDistance};
    if (nearAnchored)
        return {nearDistance, nearDistance + extent};
    if (farAnchored)
        return {parentExtent - farDistance - extent, parentExtent - farDistance};
    if (centred) {
        const int start = (parentExtent - extent) / 2;
        return {start, start + extent};
    }
    // If neither end is anchored and the child is not centred, it stays at the near edge.
    return {0, extent};
}

} // namespace

QRect ApplyAnchor(const AnchorRecord& record, QSize child, int parentWidth, int parentHeight)
{
    const Span x = AnchorSpan(record.anchoredLeft, record.anchoredRight, record.centredHorizontally, record.left,
                              record.right, child.width(), parentWidth);
    const Span y = AnchorSpan(record.anchoredTop, record.anchoredBottom, record.centredVertically, record.top,
                              record.bottom, child.height(), parentHeight);
    // The size comes from the span before clamping, so a negative start moves the rectangle to 0
    // without shrinking it.
    return QRect(std::max(0, x.start), std::max(0, y.start), x.end - x.start, y.end - y.start);
}

void PlaceByAnchor(const AnchorRecord& record, QWidget* child, int parentWidth, int parentHeight)
{
    child->setGeometry(ApplyAnchor(record, child->size(), parentWidth, parentHeight));
}
