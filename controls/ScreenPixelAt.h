#pragma once

#include <QPoint>
#include <QRgb>

// The colour of the screen pixel at a global position: a 1 x 1 grab of the screen, or, where the
// platform refuses screen grabs, the pixel of the top-level window there as it paints; black
// outside every window then.
QRgb ScreenPixelAt(QPoint global);
