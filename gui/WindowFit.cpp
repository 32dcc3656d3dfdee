#include "gui/WindowFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// Fits its parent window whenever the window is shown, once the window has handled the show
// itself (a dialog that was not moved goes over its parent window then).
class FitOnShow : public QObject
{
public:
    explicit FitOnShow(QWidget& window)
        : QObject(&window)
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || watched != parent())
            return false;
        watched->event(event);
        FitWindowToScreen(*static_cast<QWidget*>(watched));
        return true;
    }
};

} // namespace

QRect FittedFrame(const QRect& frame, const QRect& available)
{
    if (available.contains(frame))
        return frame;
    return QRect(available.topLeft(),
                 QSize(std::min(frame.width(), available.width()), std::min(frame.height(), available.height())));
}

void FitWindowToScreen(QWidget& window)
{
    if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect frame = window.frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    const QRect fitted = FittedFrame(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    // The frame around the window's own area, as far as it is known yet.
    const QSize decoration = frame.size() - window.size();
    window.resize(fitted.size() - decoration);
    window.move(fitted.topLeft());
}

void FitWindowWhenShown(QWidget& window)
{
    new FitOnShow(window);
}
