/*
 * Builds a navigation thumbnail of the host's selection and shows which part of the image the view
 * currently covers. NewImage fetches a downscaled copy sized to the widget in device pixels,
 * flattens any alpha over white and centres it on a grey RGB background. It then wraps that
 * background's buffer in a QImage. The first paint builds the thumbnail; later paints draw it with
 * a red box that setCurrentRectangle scales from image pixels to thumbnail pixels. Pressing or
 * dragging with the left button emits the pointer's position as fractions of the thumbnail.
 */
#include "dialog/ThumbnailWidget.h"

#include "core/host/IHostAdapter.h"
#include "core/image/ImageRectOperations.h"
#include "filter/ProductIdentity.h"
#include "gui/UserPrompts.h"
#include "preview/PreviewReentryGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char BackgroundGrey = 192;
constexpr int ThumbnailKernel = 2;
// Thumbnails with this layout code are copied as one gray channel into all three RGB channels.
constexpr int GrayLayoutCode = 4;
const QColor RedBoxColour(255, 74, 74);

// Fills the rows of an 8-bit image, padding included, with one value.
void Fill(Image<unsigned char>& image, unsigned char value)
{
    // rowBytes times the height covers the padding at the end of each row.
    std::memset(image.Data(), value, static_cast<size_t>(image.buffer.rowBytes) * image.Bounds().Height());
}

// The scale from image pixels to thumbnail pixels along one axis; 0 before the first build.
double Scale(int thumbnailExtent, int imageExtent)
{
    // The guard avoids dividing by zero while no image bounds are known.
    return imageExtent > 0 ? static_cast<double>(thumbnailExtent) / imageExtent : 0.0;
}

} // namespace

ThumbnailWidget::ThumbnailWidget(IHostAdapter* hostAdapter)
    : host(hostAdapter)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMinimumSize(100, 100);
}

void ThumbnailWidget::NewImage()
{
    // built is set before the attempt, so a failed build is not retried on every paint.
    built = true;
    try {
        const double ratio = devicePixelRatioF();
        // The background is sized in device pixels so it stays sharp on high-density screens.
        const QSize deviceSize = (QSizeF(contentsRect().size()) * ratio).toSize();
        const PixelRect area(0, 0, deviceSize.width(), deviceSize.height());
        PixelRect bounds;
        host->GetSelectionBounds(bounds);
        auto newBackground = std::make_shared<Image<unsigned char>>(PixelLayout::Make(0, 3, false), area);
        Fill(*newBackground, BackgroundGrey);

        PixelLayout layout;
        host->GetPixelLayout(layout);
        auto thumbnail = FetchThumbnail(layout, bounds, area);
        if (layout.hasAlpha)
            thumbnail = OverWhite(*thumbnail);
        CopyIntoBackground(*newBackground, *thumbnail);
        auto newPicture =
            std::make_shared<QImage>(static_cast<uchar*>(newBackground->buffer.data), area.Width(), area.Height(),
                                     newBackground->buffer.rowBytes, QImage::Format_RGB888);
        newPicture->setDevicePixelRatio(ratio);

        // The members change only after every step has succeeded; after an exception the previous
        // picture and rectangles remain.
        deviceRatio = ratio;
        imageBounds = bounds;
        thumbnailRectangle = thumbnail->Bounds();
        // Until the view reports its footprint, the box covers the whole thumbnail in device
        // pixels offset by the contents origin.
        viewRectangle =
            QRectF(thumbnailRectangle.left + ContentsOrigin().x(), thumbnailRectangle.top + ContentsOrigin().y(),
                   thumbnailRectangle.Width(), thumbnailRectangle.Height());
        picture = std::move(newPicture);
        background = std::move(newBackground);
    } catch (const std::bad_alloc&) {
        UserPrompts::Current().Critical(
            QApplication::activeWindow(), ProductName(),
            tr("The filter ran out of available memory while rendering the preview image."));
    } catch (...) {
    }
    update();
}

std::shared_ptr<Image<unsigned char>>
ThumbnailWidget::FetchThumbnail(const PixelLayout& layout, const PixelRect& bounds, const PixelRect& area) const
{
    const int width = bounds.Width();
    const int height = bounds.Height();
    int thumbnailWidth = width;
    int thumbnailHeight = height;
    // Only larger selections shrink, by one factor for both axes. For example, 4000×2000 into
    // 200×200 gives s = 20 and a 200×100 thumbnail. Each side is at least 2 pixels.
    if (width > area.Width() || height > area.Height()) {
        const double s =
            std::max(static_cast<double>(width) / area.Width(), static_cast<double>(height) / area.Height());
        thumbnailWidth = std::max(2, std::min(area.Width(), static_cast<int>(width / s)));
        thumbnailHeight = std::max(2, std::min(area.Height(), static_cast<int>(height / s)));
    }
    auto thumbnail = std::make_shared<Image<unsigned char>>(layout, PixelRect(0, 0, thumbnailWidth, thumbnailHeight));
    host->GetPreviewSourcePixels(thumbnail.get(), thumbnailWidth, thumbnailHeight, ThumbnailKernel);
    // Offsetting by half the spare room centres the thumbnail. The 200×100 example lands at (0,
    // 50).
    thumbnail->buffer.bounds.Offset(
        PixelPoint {(area.Width() - thumbnailWidth) / 2, (area.Height() - thumbnailHeight) / 2});
    return thumbnail;
}

std::shared_ptr<Image<unsigned char>> ThumbnailWidget::OverWhite(const Image<unsigned char>& thumbnail)
{
    const PixelLayout layout = thumbnail.Layout();
    auto opaque = std::make_shared<Image<unsigned char>>(PixelLayout::Make(layout.layoutCode, layout.channels, false),
                                                         thumbnail.Bounds());
    // A white fill under the composite makes transparent pixels come out white.
    Fill(*opaque, 255);
    CompositeImageRect(thumbnail.Bounds(), thumbnail, *opaque, *opaque);
    return opaque;
}

void ThumbnailWidget::CopyIntoBackground(Image<unsigned char>& background, const Image<unsigned char>& thumbnail)
{
    // Layout code 0 is the background's own RGB layout and is copied directly. Other layouts
    // besides gray are not copied and leave the area grey.
    if (thumbnail.layoutCode == 0) {
        CopyImageRect(background, thumbnail, thumbnail.Bounds());
        return;
    }
    if (thumbnail.layoutCode != GrayLayoutCode)
        return;
    // Only the overlap is converted, so the loops never leave either image.
    const PixelRect common = background.Bounds().Intersected(thumbnail.Bounds());
    for (int y = common.top; y < common.bottom; ++y) {
        for (int x = common.left; x < common.right; ++x) {
            const unsigned char gray = thumbnail.Address(x, y)[0];
            std::fill_n(background.Address(x, y), 3, gray);
        }
    }
}

void ThumbnailWidget::setCurrentRectangle(QRectF Footprint)
{
    const double gx = Scale(thumbnailRectangle.Width(), imageBounds.Width());
    const double gy = Scale(thumbnailRectangle.Height(), imageBounds.Height());
    // The footprint in image pixels is scaled to thumbnail pixels. For example, an image 4000 wide
    // and a thumbnail 200 wide give gx = 0.05, so x 1000 becomes 50.
    QRectF shown(Footprint.x() * gx, Footprint.y() * gy, Footprint.width() * gx, Footprint.height() * gy);
    // The comparison is written so that a NaN size also fails it; negative and NaN sizes collapse
    // to an empty box.
    if (!(shown.width() > 0) || !(shown.height() > 0))
        shown.setSize(QSizeF(0, 0));
    // The box is moved to where the thumbnail sits in the widget, in device pixels.
    shown.translate(thumbnailRectangle.left + ContentsOrigin().x(), thumbnailRectangle.top + ContentsOrigin().y());
    viewRectangle = shown;
    update();
}

void ThumbnailWidget::mousePressEvent(QMouseEvent* event)
{
    RecentreAt(event);
}

void ThumbnailWidget::mouseMoveEvent(QMouseEvent* event)
{
    RecentreAt(event);
}

QPointF ThumbnailWidget::ContentsOrigin() const
{
    return QPointF(contentsRect().topLeft()) * deviceRatio;
}

void ThumbnailWidget::RecentreAt(QMouseEvent* event)
{
    // Nothing happens before a thumbnail exists or without the left button.
    if (!(event->buttons() & Qt::LeftButton) || thumbnailRectangle.IsEmpty())
        return;
    event->accept();
    // The pointer is converted to device pixels relative to the contents, the same space as
    // thumbnailRectangle.
    const QPoint at = (event->position() * deviceRatio).toPoint() - ContentsOrigin().toPoint();
    const auto relative = [](int position, int start, int end) {
        // The fraction is the offset from the integer midpoint over the extent, plus 0.5, clamped
        // to 0–1. For example, 150 in 0–200 gives 50/200 + 0.5 = 0.75.
        return std::clamp(static_cast<double>(position - (start + end) / 2) / (end - start) + 0.5, 0.0, 1.0);
    };
    emit viewRecentered(relative(at.x(), thumbnailRectangle.left, thumbnailRectangle.right),
                        relative(at.y(), thumbnailRectangle.top, thumbnailRectangle.bottom));
}

void ThumbnailWidget::paintEvent(QPaintEvent* event)
{
    PreviewReentryGuard guard;
    // When another preview paint holds the guard, this paint is rescheduled instead of drawn.
    if (!guard.Taken()) {
        update();
        return;
    }
    if (!built) {
        // The first paint only builds the thumbnail and asks for another paint.
        NewImage();
        update();
        return;
    }
    {
        // The painter is scoped so it is finished before the frame draws its border.
        QPainter painter(this);
        if (picture)
            painter.drawImage(contentsRect(), *picture);
        else
            painter.fillRect(contentsRect(), QColor(BackgroundGrey, BackgroundGrey, BackgroundGrey));
        DrawRedBox(painter);
    }
    QFrame::paintEvent(event);
}

void ThumbnailWidget::DrawRedBox(QPainter& painter) const
{
    // The box is kept one pixel inside the contents rectangle.
    const QRectF box = QRectF(contentsRect()).adjusted(1, 1, -1, -1);
    // The view rectangle is divided back into logical pixels for the painter.
    const QRectF shown(viewRectangle.topLeft() / deviceRatio, viewRectangle.size() / deviceRatio);
    // Clamping keeps every edge of the red box inside the contents, even when the view reaches
    // past the thumbnail.
    const double left = std::clamp(shown.x(), box.left(), box.right());
    const double right = std::clamp(shown.x() + shown.width(), box.left(), box.right());
    const double top = std::clamp(shown.y(), box.top(), box.bottom());
    const double bottom = std::clamp(shown.y() + shown.height(), box.top(), box.bottom());
    painter.setPen(QPen(RedBoxColour, 2));
    painter.drawLine(QPointF(left, top), QPointF(right, top));
    painter.drawLine(QPointF(right, top), QPointF(right, bottom));
    painter.drawLine(QPointF(right, bottom), QPointF(left, bottom));
    painter.drawLine(QPointF(left, bottom), QPointF(left, top));
}
