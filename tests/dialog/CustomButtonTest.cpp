/*
 * Checks a CustomButton used as the zoom button. A window-system double click emits doubleClicked
 * once, which sets the view to zoom 1 through its connection to ZoomOneToOne, while clicked fires
 * for both presses.
 */
#include "dialog/CustomButton.h"
#include "tests/dialog/ViewFixture.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Sends a left-button mouse event of the given type at the button's centre, with held as the
// buttons down after it.
void Send(CustomButton& button, QEvent::Type type, Qt::MouseButtons held)
{
    const QPointF centre(button.width() / 2.0, button.height() / 2.0);
    QMouseEvent event(type, centre, button.mapToGlobal(centre), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &event);
}

} // namespace

TEST(CustomButton, DoubleClickOnTheZoomButtonSetsOneToOneAndCountsAsASecondClick)
{
    ViewRun r(4000, 3000, {600, 400});
    CustomButton zoomButton(nullptr);
    zoomButton.setCheckable(true);
    zoomButton.resize(30, 30);
    QObject::connect(&zoomButton, &CustomButton::doubleClicked, r.view.get(), &PreviewView::ZoomOneToOne);
    QSignalSpy doubleClicks(&zoomButton, &CustomButton::doubleClicked);
    QSignalSpy clicks(&zoomButton, &CustomButton::clicked);
    // The view starts at a zoom other than 1, so reaching 1 shows that the double click acted.
    ASSERT_NE(r.Zoom(), 1.0);

    // What the window system sends for a double click.
    Send(zoomButton, QEvent::MouseButtonPress, Qt::LeftButton);
    Send(zoomButton, QEvent::MouseButtonRelease, Qt::NoButton);
    Send(zoomButton, QEvent::MouseButtonDblClick, Qt::LeftButton);
    Send(zoomButton, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_EQ(r.Zoom(), 1.0);
}
