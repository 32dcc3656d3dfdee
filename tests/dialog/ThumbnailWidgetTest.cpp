// The navigator over the in-memory test host, painted offscreen and read back from grabs.
#include "dialog/ThumbnailWidget.h"
#include "gui/UserPrompts.h"
#include "preview/PreviewReentryGuard.h"
#include "tests/dialog/ViewFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <new>

namespace {

// Grey is what the tests expect around the thumbnail, Flat the colour of Navigator's default fill,
// and Red the colour of the footprint box.
const QRgb Grey = qRgb(192, 192, 192);
const QRgb Flat = qRgb(50, 100, 150);
const QRgb Red = qRgb(255, 74, 74);

// A host whose preview fetch can be made to run out of memory.
class FailingHost : public TestHostAdapter
{
public:
    using TestHostAdapter::TestHostAdapter;
    // Throws bad_alloc instead of fetching while outOfMemory is set; otherwise it forwards to the
    // test host.
    QMResult GetPreviewSourcePixels(Image<unsigned char>* destination, int width, int height, int method) override
    {
        if (outOfMemory)
            throw std::bad_alloc();
        return TestHostAdapter::GetPreviewSourcePixels(destination, width, height, method);
    }
    bool outOfMemory = false;
};

// Installs itself as the UserPrompts handler for its lifetime, and the destructor takes it out
// again; each Critical box is kept as "title | text".
class CriticalPrompts : public UserPrompts
{
public:
    CriticalPrompts() { UserPrompts::Install(this); }
    ~CriticalPrompts() override { UserPrompts::Install(nullptr); }
    void Critical(QWidget*, const QString& title, const QString& text) override { boxes << title + " | " + text; }
    QStringList boxes;
};

// A navigator whose contents area is 200 x 150 (a frame of one pixel around it).
struct Navigator
{
    // The fill gives channels 0, 1 and 2 the values 50, 100 and 150, so an opaque image shows
    // Flat; any fourth channel gets 0, which the four-sample test expects to show as white.
    Navigator(int width, int height, int samplesPerPixel = 3)
        : host(width, height, 1, samplesPerPixel)
        , widget(&host)
    {
        host.FillSource([](int, int, int k) { return k == 0 ? 50 : k == 1 ? 100 : k == 2 ? 150 : 0; });
        // 202 x 152 is the 200 x 150 contents area plus the one-pixel frame on each side.
        widget.resize(202, 152);
    }

    // Converting to RGB32 makes pixel() return opaque values that compare equal to the qRgb
    // constants.
    QImage Grab() { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The first paint builds the picture; the second shows it.
    QImage Shown()
    {
        Grab();
        return Grab();
    }
    // Widget pixel of a point of the contents area.
    static QPoint Widget(int x, int y) { return {1 + x, 1 + y}; }

    void Press(QPoint contentsPoint, Qt::MouseButton button = Qt::LeftButton)
    {
        // Points are given in contents coordinates and shifted by the frame's one pixel, as
        // Widget() does; the pressed button is also the held one.
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(contentsPoint + QPoint(1, 1)), QPointF(), button, button,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
    void Move(QPoint contentsPoint, Qt::MouseButtons held)
    {
        // The event's own button is always NoButton; held says which buttons count as down during
        // the move.
        QMouseEvent event(QEvent::MouseMove, QPointF(contentsPoint + QPoint(1, 1)), QPointF(), Qt::NoButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    FailingHost host;
    ThumbnailWidget widget;
};

// Whether a pixel within one pixel of p is red.
bool RedNear(const QImage& image, QPoint p)
{
    // The 3 x 3 neighbourhood allows for a box edge that lands one pixel off after rounding;
    // valid() skips points outside the image.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.valid(p + QPoint(dx, dy)) && image.pixel(p + QPoint(dx, dy)) == Red)
                return true;
    return false;
}

} // namespace

TEST(ThumbnailWidget, SmallImageIsShownAtFullSizeCentredOnGrey)
{
    Navigator n(60, 40);
    // Each source pixel's colour encodes its position (3x, 5y, 77), so a shown pixel tells which
    // source pixel it came from.
    n.host.FillSource([](int x, int y, int k) { return k == 0 ? 3 * x : k == 1 ? 5 * y : 77; });
    const QImage shown = n.Shown();
    // Centred: ((200 - 60) / 2, (150 - 40) / 2) = (70, 55).
    for (const QPoint source : {QPoint(10, 20), QPoint(30, 10), QPoint(50, 30)})
        EXPECT_EQ(shown.pixel(Navigator::Widget(70 + source.x(), 55 + source.y())),
                  qRgb(3 * source.x(), 5 * source.y(), 77));
    // The thumbnail spans x 70..129 and y 55..94, so these four points left, right, above and
    // below it must be background.
    EXPECT_EQ(shown.pixel(Navigator::Widget(30, 75)), Grey);
    EXPECT_EQ(shown.pixel(Navigator::Widget(170, 75)), Grey);
    EXPECT_EQ(shown.pixel(Navigator::Widget(100, 20)), Grey);
    EXPECT_EQ(shown.pixel(Navigator::Widget(100, 130)), Grey);
}

TEST(ThumbnailWidget, LargeAndNarrowImagesAreScaledToFitAndCentred)
{
    struct Case
    {
        int width, height;
        int top, thumbnailHeight; // the thumbnail spans the area's width
    };
    // 4000 x 1000: s = 20, 200 x 50 at (0, 50). 3000 x 20 and 10000 x 3: height raised to 2, at (0, 74).
    for (const Case& c : {Case {4000, 1000, 50, 50}, Case {3000, 20, 74, 2}, Case {10000, 3, 74, 2}}) {
        Navigator n(c.width, c.height);
        n.Shown();
        // Moves the red box to the left end, off the middle column.
        n.widget.setCurrentRectangle(QRectF(0, 0, c.width / 100.0, c.height));
        const QImage shown = n.Grab();
        const int bottom = c.top + c.thumbnailHeight;
        // The first and last thumbnail rows must be Flat and the rows just outside Grey; for 3000
        // x 20, rows 74 and 75 are Flat and rows 73 and 76 Grey.
        EXPECT_EQ(shown.pixel(Navigator::Widget(100, c.top)), Flat) << c.width << " x " << c.height;
        EXPECT_EQ(shown.pixel(Navigator::Widget(100, bottom - 1)), Flat) << c.width << " x " << c.height;
        EXPECT_EQ(shown.pixel(Navigator::Widget(100, c.top - 1)), Grey) << c.width << " x " << c.height;
        EXPECT_EQ(shown.pixel(Navigator::Widget(100, bottom)), Grey) << c.width << " x " << c.height;
        // Column 199 is the last contents column, showing that the thumbnail reaches the right
        // edge.
        EXPECT_EQ(shown.pixel(Navigator::Widget(199, c.top)), Flat) << c.width << " x " << c.height;
    }
}

TEST(ThumbnailWidget, TransparentImagesLieOverWhiteAndGrayOnesFillAllThreeChannels)
{
    Navigator transparent(40, 30, 4);
    EXPECT_EQ(transparent.Shown().pixel(Navigator::Widget(100, 75)), qRgb(255, 255, 255));

    Navigator gray(40, 30, 1);
    gray.host.FillSource([](int, int, int) { return 80; });
    EXPECT_EQ(gray.Shown().pixel(Navigator::Widget(100, 75)), qRgb(80, 80, 80));
}

TEST(ThumbnailWidget, RedBoxFollowsTheFootprint)
{
    Navigator n(4000, 1000);
    n.Shown();
    // gx = gy = 0.05: (1000, 250, 2000, 500) gives (50, 12.5, 100, 25), at (50, 62.5) in the area.
    n.widget.setCurrentRectangle(QRectF(1000, 250, 2000, 500));
    QImage shown = n.Grab();
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(100, 62)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(100, 87)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(50, 75)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(150, 75)));
    // The box is drawn only as an outline: its middle and the area outside it still show the
    // image.
    EXPECT_EQ(shown.pixel(Navigator::Widget(100, 75)), Flat);
    EXPECT_EQ(shown.pixel(Navigator::Widget(20, 75)), Flat);

    // A footprint without width collapses to a point at its position.
    n.widget.setCurrentRectangle(QRectF(1000, 250, 0, 500));
    shown = n.Grab();
    // The point lies at (50, 62.5); it is red there, but not where the old box's edges were.
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(50, 62)));
    EXPECT_FALSE(RedNear(shown, Navigator::Widget(50, 75)));
    EXPECT_FALSE(RedNear(shown, Navigator::Widget(100, 62)));

    // The whole image: the box stays one pixel inside the contents area.
    n.widget.setCurrentRectangle(QRectF(0, 0, 4000, 1000));
    shown = n.Grab();
    // Columns 1 and 199 are one pixel inside the 200-wide area.
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(1, 75)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(199, 75)));
    EXPECT_EQ(shown.pixel(Navigator::Widget(100, 75)), Flat);
}

TEST(ThumbnailWidget, LeftClicksAndDragsAskToCentreOnTheImagePoint)
{
    struct Case
    {
        int width, height;
        QPoint at; // in the contents area
        double relativeX, relativeY;
    };
    // 4000 x 1000 lies at (0, 50, 200, 100); 60 x 40 at (70, 55, 130, 95).
    for (const Case& c : {Case {4000, 1000, {150, 75}, 0.75, 0.5}, Case {4000, 1000, {0, 50}, 0.0, 0.0},
                          Case {4000, 1000, {100, 140}, 0.5, 1.0}, Case {60, 40, {10, 75}, 0.0, 0.5},
                          Case {60, 40, {115, 60}, 0.75, 0.125}}) {
        // Relative positions are measured on the thumbnail and clamped to 0..1: (115, 60) on the
        // 60 x 40 image gives ((115 - 70) / 60, (60 - 55) / 40) = (0.75, 0.125); (100, 140) gives
        // (140 - 50) / 50 = 1.8, clamped to 1.0; (10, 75) lies left of that image and gives x 0.
        Navigator n(c.width, c.height);
        n.Shown();
        QSignalSpy recentred(&n.widget, &ThumbnailWidget::viewRecentered);
        n.Press(c.at);
        ASSERT_EQ(recentred.count(), 1);
        EXPECT_DOUBLE_EQ(recentred.at(0).at(0).toDouble(), c.relativeX) << c.at.x() << ", " << c.at.y();
        EXPECT_DOUBLE_EQ(recentred.at(0).at(1).toDouble(), c.relativeY) << c.at.x() << ", " << c.at.y();
    }

    Navigator n(4000, 1000);
    n.Shown();
    QSignalSpy recentred(&n.widget, &ThumbnailWidget::viewRecentered);
    // A move with the left button held recentres like a press, at x 50 / 200 = 0.25; a move with
    // no button and a right press add nothing.
    n.Move({50, 75}, Qt::LeftButton);
    ASSERT_EQ(recentred.count(), 1);
    EXPECT_DOUBLE_EQ(recentred.at(0).at(0).toDouble(), 0.25);
    n.Move({50, 75}, Qt::NoButton);
    n.Press({50, 75}, Qt::RightButton);
    EXPECT_EQ(recentred.count(), 1);
}

TEST(ThumbnailWidget, PaintWhileAPreviewFetchRunsOnlySchedulesAnother)
{
    Navigator n(500, 300);
    {
        PreviewReentryGuard fetch;
        // The guard must really be held for the paint below to find a fetch running.
        ASSERT_TRUE(fetch.Taken());
        n.Grab();
        EXPECT_EQ(n.host.CallCount("GetPreviewSourcePixels"), 0);
    }
    EXPECT_EQ(n.Shown().pixel(Navigator::Widget(100, 75)), Flat);
    // After the guard ends, one more paint fetches exactly once and shows the image.
    EXPECT_EQ(n.host.CallCount("GetPreviewSourcePixels"), 1);
}

TEST(ThumbnailWidget, OutOfMemoryKeepsThePreviousPictureAndSaysSo)
{
    CriticalPrompts prompts;
    Navigator n(500, 300);
    n.Shown();
    n.host.outOfMemory = true;
    // The rebuild throws in the fetch; the widget shows one Critical box and keeps painting the
    // picture it already had.
    n.widget.NewImage();
    ASSERT_EQ(prompts.boxes.size(), 1);
    EXPECT_TRUE(
        prompts.boxes.at(0).endsWith(" | The filter ran out of available memory while rendering the preview image."));
    EXPECT_EQ(n.Grab().pixel(Navigator::Widget(100, 75)), Flat);

    // Out of memory at the first build: grey, and no second attempt until the dialog asks.
    Navigator first(500, 300);
    first.host.outOfMemory = true;
    EXPECT_EQ(first.Shown().pixel(Navigator::Widget(100, 75)), Grey);
    first.Grab();
    // One CriticalPrompts serves both navigators, so 2 means one box from each; the extra grab of
    // the failed navigator adds none.
    EXPECT_EQ(prompts.boxes.size(), 2);
}

TEST(ThumbnailWidget, DrivesTheViewAndFollowsItsFootprint)
{
    ViewRun r(4000, 1000, {600, 400});
    Navigator n(4000, 1000);
    QObject::connect(r.scene.get(), &Preview::CurrentRectangleChanged, &n.widget,
                     &ThumbnailWidget::setCurrentRectangle);
    QObject::connect(&n.widget, &ThumbnailWidget::viewRecentered, r.view.get(), &PreviewView::recenterView);
    n.Shown();
    r.view->setZoomLevel(1.0);

    // (150, 75) is relative (0.75, 0.5) on the 4000 x 1000 thumbnail, so the view should centre
    // near scene point (3000, 500), allowing 2 pixels.
    n.Press({150, 75});
    const QPointF centre = r.SceneAt(r.ViewCentre());
    EXPECT_NEAR(centre.x(), 3000, 2);
    EXPECT_NEAR(centre.y(), 500, 2);

    // The scene's next drawing reports what it shows: about 600 x 400 image pixels around the
    // centre, 30 x 20 in the navigator, around (150, 75).
    r.view->viewport()->grab();
    const QImage shown = n.Grab();
    // The box edges should lie near 65 and 85 vertically and 135 and 165 horizontally; its centre
    // is not red.
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(150, 65)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(150, 85)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(135, 75)));
    EXPECT_TRUE(RedNear(shown, Navigator::Widget(165, 75)));
    EXPECT_FALSE(RedNear(shown, Navigator::Widget(150, 75)));
}
