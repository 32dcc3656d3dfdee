#include "controls/ColorPickButton.h"

#include "controls/ScreenPixelAt.h"
#include "core/support/AssertionReport.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

namespace {

QString CursorImage(int level)
{
    switch (level) {
    case -1:
        return QStringLiteral(":/icons/eyedropper_black_16_normal.png");
    case 0:
        return QStringLiteral(":/icons/eyedropper_gray_16_normal.png");
    case 1:
        return QStringLiteral(":/icons/eyedropper_white_16_normal.png");
    default:
        return QStringLiteral(":/cursors/eyedropper_black_16_normal.png");
    }
}

// Whether the widget at the global position is the viewport of a graphics view.
bool OverGraphicsView(QPoint global)
{
    const QWidget* widget = QApplication::widgetAt(global);
    return widget && qobject_cast<const QGraphicsView*>(widget->parentWidget());
}

} // namespace

ColorPickButton::ColorPickButton(QWidget* parent, int level)
    : QToolButton(parent)
    , level(level)
{
    connect(this, SIGNAL(clicked()), this, SLOT(GetColor()));
}

ColorPickButton::~ColorPickButton()
{
    if (active)
        EndPick();
}

void ColorPickButton::GetColor()
{
    emit ChangeShowOriginal(true);
    WriteDebugString(QStringLiteral("GetColor \n"));
    active = true;
    qApp->installEventFilter(this);
    // The dropper's tip is the image's lower left corner.
    QApplication::setOverrideCursor(QCursor(QPixmap(CursorImage(level)), 0, 15));
}

void ColorPickButton::EndPick()
{
    qApp->removeEventFilter(this);
    active = false;
    QApplication::restoreOverrideCursor();
}

// Events reach the filter addressed to windows as well as to widgets; the first release ends the
// pick and is swallowed, so no later delivery of it finds the pick running.
bool ColorPickButton::eventFilter(QObject* watched, QEvent* event)
{
    if (!active)
        return QToolButton::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        return true;
    case QEvent::MouseButtonRelease: {
        // The pixel is read before the preview is asked to show the filtered image again.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        const QRgb pixel = ScreenPixelAt(global);
        EndPick();
        emit ChangeShowOriginal(false);
        if (OverGraphicsView(global))
            emit colorSelected(level, pixel);
        return true;
    }
    default:
        return false;
    }
}
