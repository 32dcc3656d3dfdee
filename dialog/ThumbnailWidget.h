#pragma once

#include "core/image/Image.h"
#include "core/support/PixelRect.h"

#include <QFrame>
#include <QImage>
#include <QRectF>

#include <memory>

class IHostAdapter;

// The navigator: the whole image scaled down to fit and centred on grey, with a red box around the
// part the preview view shows. A left click or drag asks the view to centre on that point. The
// picture is built for the screen's device pixels; the thumbnail and the box are held in device
// pixels and converted to logical ones for painting.
class ThumbnailWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ThumbnailWidget(IHostAdapter* hostAdapter);

signals:
    // The point to centre on, as fractions of the image's width and height.
    void viewRecentered(double RelativeX, double RelativeY);

public slots:
    // Moves the red box to the footprint, given in image pixels.
    void setCurrentRectangle(QRectF Footprint);
    // Builds the picture again from the host's current image.
    void NewImage();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The image of the given bounds, fetched from the host scaled down to fit the area (never up) and
    // centred in it, in the host's layout.
    std::shared_ptr<Image<unsigned char>> FetchThumbnail(const PixelLayout& layout, const PixelRect& bounds,
                                                         const PixelRect& area) const;
    static std::shared_ptr<Image<unsigned char>> OverWhite(const Image<unsigned char>& thumbnail);
    static void CopyIntoBackground(Image<unsigned char>& background, const Image<unsigned char>& thumbnail);
    // The contents area's top-left corner in device pixels of the widget.
    QPointF ContentsOrigin() const;
    void RecentreAt(QMouseEvent* event);
    void DrawRedBox(QPainter& painter) const;

    IHostAdapter* host;
    std::shared_ptr<Image<unsigned char>> background;
    std::shared_ptr<QImage> picture;
    QRectF viewRectangle;
    PixelRect thumbnailRectangle;
    PixelRect imageBounds;
    bool built = false;
    double deviceRatio = 1.0; // of the screen the picture was last built for
};
