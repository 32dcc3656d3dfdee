/*
 * Reads one pixel's colour at a global position, first from a screen grab, then from the top-level
 * window's own painting.
 */
#include "controls/ScreenPixelAt.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

QRgb FirstPixel(const QPixmap& pixmap)
{
    return pixmap.toImage().pixel(0, 0);
}

} // namespace

QRgb ScreenPixelAt(QPoint global)
{
    if (QScreen* screen = QGuiApplication::screenAt(global)) {
        // grabWindow(0, …) takes coordinates relative to the screen, so the global point is
        // shifted by the screen's top-left corner.
        const QPoint onScreen = global - screen->geometry().topLeft();
        const QPixmap grab = screen->grabWindow(0, onScreen.x(), onScreen.y(), 1, 1);
        // A null pixmap means the platform refused the grab, so the window fallback is tried.
        if (!grab.isNull())
            return FirstPixel(grab);
    }
    if (QWidget* window = QApplication::topLevelAt(global))
        return FirstPixel(window->grab(QRect(window->mapFromGlobal(global), QSize(1, 1))));
    return qRgb(0, 0, 0);
}
