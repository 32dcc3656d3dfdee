// The preview view over a real preview scene, driven by synthesized mouse, wheel and key events
// (offscreen).
#include "tests/dialog/CheckerboardAtOneToOne.h"
#include "tests/dialog/ViewFixture.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The colours expected in the middle of the preview with the filter applied and with the original
// shown.
const QRgb Filtered = qRgb(10, 10, 10);
const QRgb Unfiltered = qRgb(50, 100, 150);

// Scene points agree to two pixels of the view at the given zoom (the view scrolls by whole pixels
// and centres on a whole pixel).
void ExpectSamePoint(const QPointF& a, const QPointF& b, double zoom)
{
    // Two and a half view pixels in scene units; at zoom 0.5 that is 5 image pixels.
    const double tolerance = 2.5 / zoom;
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

QImage CursorImage(const QCursor& cursor)
{
    // Converting both images to ARGB32 lets a cursor pixmap compare equal to its resource image
    // whatever format each was loaded in.
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ResourceImage(const char* path)
{
    return QImage(QString::fromLatin1(path)).convertToFormat(QImage::Format_ARGB32);
}

QRgb PixelAt(ViewRun& r, QPoint at)
{
    // RGB32 gives every pixel alpha 255, the same as the qRgb constants it is compared with.
    return r.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at);
}

} // namespace

// Each case sets a zoom, steps in once, sets the zoom again and steps out once. From 0.7, in goes
// to 1 and out to 0.6667. At 32, in stays 32, and at 0.01, out stays 0.01. EXPECT_EQ on doubles
// means the table must give exactly these literals.
TEST(PreviewView, ZoomInAndOutStepThroughTheTable)
{
    struct Case
    {
        double from, in, out;
    };
    ViewRun r(1000, 800, {600, 400});
    for (const Case& c : {Case {0.5, 0.6667, 0.3333}, Case {0.6, 0.6667, 0.5}, Case {0.7, 1, 0.6667},
                          Case {1, 2, 0.6667}, Case {16, 32, 12}, Case {32, 32, 16}, Case {0.01, 0.015, 0.01}}) {
        r.view->setZoomLevel(c.from);
        // Every zoom change emits at least one geometry signal; TakeGeometrySignals counts those
        // emitted since the last call.
        EXPECT_GE(r.TakeGeometrySignals(), 1);
        r.view->ZoomIn();
        EXPECT_EQ(r.Zoom(), c.in) << c.from;
        EXPECT_EQ(r.view->transform(), QTransform::fromScale(c.in, c.in)) << c.from;
        EXPECT_GE(r.TakeGeometrySignals(), 1);
        r.view->setZoomLevel(c.from);
        r.view->ZoomOut();
        EXPECT_EQ(r.Zoom(), c.out) << c.from;
    }
    r.view->ZoomOneToOne();
    EXPECT_EQ(r.Zoom(), 1.0);
    // The field's request goes through the scene's clamp.
    r.view->setZoomLevel(100);
    // The request for 100 is clamped to 32, and the transform follows the clamped value.
    EXPECT_EQ(r.Zoom(), 32.0);
    EXPECT_EQ(r.view->transform().m11(), 32.0);
}

TEST(PreviewView, FitShowsTheWholeImageAndNeverExceedsOneToOne)
{
    // For 4000 x 3000, 780/4000 = 0.195 and 575/3000 ≈ 0.192, so the height decides. For 3000 x 20
    // the width decides with 0.26. For 300 x 200 both exceed 1, so fit is 1.
    struct Case
    {
        int width, height;
        double fit;
    };
    // View 800 x 600 and no name: min(1, 780 / width, 575 / height).
    for (const Case& c : {Case {300, 200, 1.0}, Case {4000, 3000, 575.0 / 3000}, Case {3000, 20, 780.0 / 3000},
                          Case {20, 3000, 575.0 / 3000}}) {
        // The filter asks for a fit, which the view makes 1 ms after it was built.
        ViewRun r(c.width, c.height, {800, 600});
        EXPECT_DOUBLE_EQ(r.Zoom(), c.fit) << c.width << " x " << c.height;
        EXPECT_GE(r.TakeGeometrySignals(), 1);
        // Fitting again after 1:1 gives the same zoom as the first fit.
        r.view->ZoomOneToOne();
        r.view->ZoomFit();
        EXPECT_DOUBLE_EQ(r.Zoom(), c.fit) << c.width << " x " << c.height;
        EXPECT_DOUBLE_EQ(r.view->transform().m11(), c.fit);
    }
}

TEST(PreviewView, FitLeavesRoomForTheDocumentName)
{
    ViewRun r(4000, 3000, {800, 600});
    r.host.SetDocumentName(QStringLiteral("Harbour at dawn.tif"));
    // The new name takes effect on reset, but the fit comes later, so the test polls until the
    // zoom changes.
    r.view->ResetForNewImage();
    ASSERT_GT(r.scene->GetNameHeight(), 0);
    const double before = r.Zoom();
    ASSERT_TRUE(WaitUntil([&] { return r.Zoom() != before; }));
    // The name's height comes out of the 575 pixels left for the image.
    EXPECT_DOUBLE_EQ(r.Zoom(), (575.0 - r.scene->GetNameHeight()) / 3000);
}

TEST(PreviewView, WheelZoomsAboutTheImagePointUnderThePointer)
{
    ViewRun r(4000, 3000, {600, 400});
    r.view->setZoomLevel(0.5);
    r.view->recenterView(0.5, 0.5);
    r.TakeGeometrySignals();

    const QPoint pointer(100, 80);
    const QPointF anchor = r.SceneAt(pointer);
    // A notch of +120 multiplies the zoom by 1/0.9 ≈ 1.1111 and one of -120 by 0.9, while the
    // scene point under the pointer stays put.
    r.Wheel(pointer, 120);
    EXPECT_DOUBLE_EQ(r.Zoom(), 0.5 * 1.1111111111111112);
    ExpectSamePoint(r.SceneAt(pointer), anchor, r.Zoom());
    r.Wheel(pointer, 120);
    EXPECT_DOUBLE_EQ(r.Zoom(), 0.5 * 1.1111111111111112 * 1.1111111111111112);
    ExpectSamePoint(r.SceneAt(pointer), anchor, r.Zoom());
    // Within 200 ms of the last event the first anchor holds, wherever the pointer is now.
    const QPoint moved(300, 200);
    // Exactly 200 ms after the last event still counts as within, so the old anchor is kept even
    // at the new pointer position.
    r.clock.now += 200;
    r.Wheel(moved, -120);
    EXPECT_DOUBLE_EQ(r.Zoom(), 0.5 * 1.1111111111111112 * 1.1111111111111112 * 0.9);
    ExpectSamePoint(r.SceneAt(moved), anchor, r.Zoom());
    EXPECT_GE(r.TakeGeometrySignals(), 3);

    // After a longer pause the point under the pointer becomes the new anchor.
    r.clock.now += 201;
    const QPointF newAnchor = r.SceneAt(pointer);
    r.Wheel(pointer, -120);
    ExpectSamePoint(r.SceneAt(pointer), newAnchor, r.Zoom());

    // A sideways turn does not zoom.
    const double zoom = r.Zoom();
    r.TakeGeometrySignals();
    // An angle delta of (120, 0) is purely horizontal.
    QWheelEvent sideways(QPointF(pointer), r.view->viewport()->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(120, 0),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(r.view->viewport(), &sideways);
    EXPECT_EQ(r.Zoom(), zoom);
    EXPECT_EQ(r.TakeGeometrySignals(), 0);
}

TEST(PreviewView, ZoomToolClickStepsInAndABandOverFivePixelsZoomsToIt)
{
    struct Case
    {
        QPoint release;
        double zoom;
    };
    const QPoint press(100, 100);
    // At zoom 0.5 a band of w x h view pixels covers 2w x 2h image pixels; the view is 600 x 400.
    for (const Case& c : {Case {{105, 105}, 0.6667}, Case {{100, 100}, 0.6667}, Case {{106, 101}, 32},
                          Case {{101, 106}, 32}, Case {{300, 200}, 1.5}, Case {{20, 50}, 600.0 / 160}}) {
        ViewRun r(4000, 3000, {600, 400});
        r.view->useZoomTool();
        r.view->setZoomLevel(0.5);
        r.view->recenterView(0.5, 0.5);
        const QPointF s0 = r.SceneAt(press);
        const QPointF s1 = r.SceneAt(c.release);
        r.TakeGeometrySignals();

        r.LeftPress(press);
        r.LeftMove(c.release);
        r.LeftRelease(c.release);
        EXPECT_DOUBLE_EQ(r.Zoom(), c.zoom) << c.release.x() << ", " << c.release.y();
        const bool click = std::abs(c.release.x() - press.x()) <= 5 && std::abs(c.release.y() - press.y()) <= 5;
        // A click centres on the pressed point, a band on the middle of the band.
        ExpectSamePoint(r.SceneAt(r.ViewCentre()), click ? s0 : (s0 + s1) / 2, r.Zoom());
        EXPECT_GE(r.TakeGeometrySignals(), 1);
        // Zooming does not switch away from the zoom tool.
        EXPECT_EQ(r.view->Mode(), PreviewView::ZoomInMode);
    }
}

TEST(PreviewView, ZoomBandIsDrawnInMarchingBlackAndWhiteDashes)
{
    ViewRun r(4000, 3000, {600, 400});
    r.view->useZoomTool();
    const QPoint start(100, 100);
    const QPoint pointer(200, 150);
    r.LeftPress(start);
    // The global cursor is moved to the same point as the move event.
    QCursor::setPos(r.view->viewport()->mapToGlobal(pointer));
    r.LeftMove(pointer);
    // The top edge, as B (black), W (white) or - (anything else).
    const auto topEdge = [&] {
        const QImage shown = r.view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QString edge;
        // Samples the band's top row, leaving 8 pixels clear at each end to stay off the corners.
        for (int x = start.x() + 8; x < pointer.x() - 8; ++x) {
            const QRgb p = shown.pixel(x, start.y());
            edge += p == qRgb(0, 0, 0)         ? QLatin1Char('B')
                    : p == qRgb(255, 255, 255) ? QLatin1Char('W')
                                               : QLatin1Char('-');
        }
        return edge;
    };
    const QString first = topEdge();
    EXPECT_TRUE(first.contains(QStringLiteral("BBBBWWWW"))) << first.toStdString();
    EXPECT_FALSE(first.contains(QLatin1Char('-'))) << first.toStdString();
    // One step a 100 ms, each moving the dashes one pixel along, however often the band is drawn.
    r.clock.now += 99;
    EXPECT_EQ(topEdge(), first);
    r.clock.now += 1;
    const QString later = topEdge();
    EXPECT_EQ(later.mid(1), first.left(first.size() - 1)) << first.toStdString() << " then " << later.toStdString();

    r.LeftRelease(pointer);
    // After release no black is left on the band's edge.
    EXPECT_EQ(topEdge().count(QLatin1Char('B')), 0);
}

TEST(PreviewView, ZoomBandStaysWithinTheImage)
{
    // At 0.25 the 1000 x 800 image is 250 x 200 inside a 600 x 400 view, so a grey margin
    // surrounds it.
    ViewRun r(1000, 800, {600, 400});
    r.view->useZoomTool();
    r.view->setZoomLevel(0.25);
    const QPoint imageTopLeft = r.view->mapFromScene(QPointF(0, 0));
    ASSERT_GT(imageTopLeft.x(), 10);
    // From the grey margin to 50 x 25 view pixels into the image: only the part on the image counts.
    r.LeftPress(QPoint(5, 5));
    r.LeftRelease(imageTopLeft + QPoint(50, 25));
    // The 50 x 25 view pixels on the image are 200 x 100 image pixels, giving min(3, 4) = 3.
    EXPECT_DOUBLE_EQ(r.Zoom(), std::min(600.0 / 200, 400.0 / 100));
}

TEST(PreviewView, ModifiersAndSpaceSwitchTheModeForAMoment)
{
    struct Step
    {
        QEvent::Type type;
        int key;
        int mode;
    };
    const QEvent::Type press = QEvent::KeyPress;
    const QEvent::Type release = QEvent::KeyRelease;
    ViewRun r(400, 300, {400, 300});
    const QImage zoomIn = ResourceImage(":/cursors/magnifying_glass_zoom_in_16_cursor.png");
    const QImage zoomOut = ResourceImage(":/cursors/magnifying_glass_zoom_out_16_cursor.png");
    ASSERT_FALSE(zoomIn.isNull());
    const auto expectMode = [&](int mode, const char* where) {
        EXPECT_EQ(r.view->Mode(), mode) << where;
        const QCursor cursor = r.view->viewport()->cursor();
        if (mode == PreviewView::HandMode) {
            EXPECT_EQ(cursor.shape(), Qt::OpenHandCursor) << where;
            EXPECT_EQ(r.view->dragMode(), QGraphicsView::ScrollHandDrag) << where;
            return;
        }
        EXPECT_EQ(r.view->dragMode(), QGraphicsView::NoDrag) << where;
        EXPECT_EQ(CursorImage(cursor), mode == PreviewView::ZoomInMode ? zoomIn : zoomOut) << where;
        EXPECT_EQ(cursor.hotSpot(), QPoint(6, 5)) << where;
    };

    r.view->useHandDrag();
    // With the hand, Control gives 2 and Alt gives 3, and each release returns to 1; Shift changes
    // nothing.
    for (const Step& s :
         {Step {press, Qt::Key_Control, 2}, Step {release, Qt::Key_Control, 1}, Step {press, Qt::Key_Alt, 3},
          Step {release, Qt::Key_Alt, 1}, Step {press, Qt::Key_Shift, 1}}) {
        r.Key(s.type, s.key);
        expectMode(s.mode, "hand tool");
    }
    r.view->useZoomTool();
    expectMode(2, "zoom tool");
    // With the zoom tool, Control keeps 2, Alt gives 3, and its release returns to 2.
    for (const Step& s : {Step {press, Qt::Key_Control, 2}, Step {release, Qt::Key_Control, 2},
                          Step {press, Qt::Key_Alt, 3}, Step {release, Qt::Key_Alt, 2}}) {
        r.Key(s.type, s.key);
        expectMode(s.mode, "zoom tool");
    }
    // Space switches to the hand for the moment while the chosen tool stays the zoom tool.
    r.view->spacePressed();
    expectMode(1, "space held");
    EXPECT_EQ(r.view->ChosenTool(), PreviewView::ZoomInMode);
    r.view->spaceReleased();
    expectMode(2, "space released");

    // An auto-repeated Alt changes nothing.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(r.view.get(), &repeated);
    expectMode(2, "repeated Alt");
}

TEST(PreviewView, AltClickWithTheHandZoomsOutAboutTheClickedPoint)
{
    ViewRun r(4000, 3000, {600, 400});
    r.view->setZoomLevel(1.0);
    r.view->recenterView(0.5, 0.5);
    const QPoint at(200, 150);
    const QPointF clicked = r.SceneAt(at);
    r.TakeGeometrySignals();
    r.Key(QEvent::KeyPress, Qt::Key_Alt);
    // With Alt held, a hand click zooms out one step, from 1.0 to 0.6667, and centres on the
    // clicked point.
    r.LeftClick(at);
    EXPECT_EQ(r.Zoom(), 0.6667);
    ExpectSamePoint(r.SceneAt(r.ViewCentre()), clicked, r.Zoom());
    EXPECT_GE(r.TakeGeometrySignals(), 2);
    r.Key(QEvent::KeyRelease, Qt::Key_Alt);
    EXPECT_EQ(r.view->Mode(), PreviewView::HandMode);
}

TEST(PreviewView, LeftButtonShowsTheOriginalUnlessTheSpaceBarHoldsIt)
{
    ViewRun r(200, 150, {400, 300});
    PixelAt(r, {0, 0});
    // Both filter steps run and the renderer is waited on, so the preview shows the filtered
    // colour before the button is tested.
    r.scene->RunFilterStep1();
    r.scene->RunFilterStep2();
    ASSERT_TRUE(WaitUntil([&] { return !r.scene->Renderer().IsRendering(); }));
    const QPoint middle = r.view->mapFromScene(QPointF(100, 75));
    ASSERT_EQ(PixelAt(r, middle), Filtered);

    r.LeftPress(middle);
    EXPECT_EQ(PixelAt(r, middle), Unfiltered);
    r.LeftRelease(middle);
    EXPECT_EQ(PixelAt(r, middle), Filtered);

    // The dialog's space bar: original shown and held, the view's hand for the moment.
    r.scene->setShowOriginal(true);
    r.view->setOriginalHeld(true);
    r.view->spacePressed();
    // While the original is held with space pressed, a click leaves the original on screen; it
    // goes only once the dialog releases both.
    r.LeftClick(middle);
    EXPECT_EQ(PixelAt(r, middle), Unfiltered);
    r.scene->setShowOriginal(false);
    r.view->setOriginalHeld(false);
    r.view->spaceReleased();
    EXPECT_EQ(PixelAt(r, middle), Filtered);

    // Another button leaves the filtered image.
    r.Mouse(QEvent::MouseButtonPress, middle, Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_EQ(PixelAt(r, middle), Filtered);
    r.Mouse(QEvent::MouseButtonRelease, middle, Qt::MiddleButton, Qt::NoButton);
}

// Sides that the low-resolution factor 3 does not divide: 800 and 4000 rows.
TEST(PreviewView, OneToOneShowsEveryImagePixelInItsOwnDevicePixel)
{
    for (const QSize image : {QSize(1200, 800), QSize(6000, 4000)}) {
        SCOPED_TRACE(testing::Message() << image.width() << " x " << image.height());
        // Each image is checked in a 1240 x 840 view, larger than the 1200 x 800 case.
        checkerboard::ExpectEveryPixelInItsOwnDevicePixel(image.width(), image.height(), {1240, 840});
    }
}

TEST(PreviewView, RecentringScrollingAndResizingReportTheNewGeometry)
{
    ViewRun r(4000, 3000, {600, 400});
    r.view->setZoomLevel(0.5);
    r.TakeGeometrySignals();
    // On a 4000 x 3000 image, fractions 0.25 and 0.75 put the centre at (1000, 2250).
    r.view->recenterView(0.25, 0.75);
    ExpectSamePoint(r.SceneAt(r.ViewCentre()), QPointF(1000, 2250), r.Zoom());
    EXPECT_GE(r.TakeGeometrySignals(), 1);

    r.view->horizontalScrollBar()->setValue(r.view->horizontalScrollBar()->value() + 40);
    // Scrolling by 40 emits exactly one signal; a resize only after processEvents delivers it.
    EXPECT_EQ(r.TakeGeometrySignals(), 1);
    r.view->resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_GE(r.TakeGeometrySignals(), 1);
}

TEST(PreviewView, RightClickRunsTheContextMenu)
{
    ViewRun r(400, 300, {400, 300});
    QMenu menu;
    menu.addAction(QStringLiteral("Fit on Screen"));
    r.view->setContextMenu(&menu);
    bool shown = false;
    // The timer, owned by the menu, records whether the menu is visible 50 ms later and closes it.
    // Since the check follows sendEvent, the timer must have fired while the menu was shown.
    QTimer::singleShot(50, &menu, [&] {
        shown = menu.isVisible();
        menu.close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), r.view->viewport()->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(r.view->viewport(), &event);
    EXPECT_TRUE(shown);
}
