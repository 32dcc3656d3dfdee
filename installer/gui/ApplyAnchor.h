#pragma once

#include "installer/gui/AnchorRecord.h"

#include <QRect>
#include <QSize>

class QWidget;

// The place of a child of the given size in a parent client area of width by height: a side
// anchored on both ends stretches, one anchored on one end keeps the child's size, a centred
// one halves the difference. A position that falls left of or above the parent is raised to 0,
// the size computed before.
QRect ApplyAnchor(const AnchorRecord& record, QSize child, int parentWidth, int parentHeight);

// Places the widget by the record inside a parent client area of width by height.
void PlaceByAnchor(const AnchorRecord& record, QWidget* child, int parentWidth, int parentHeight);
