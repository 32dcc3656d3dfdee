#pragma once

#include "core/parameters/ParameterMap.h"
#include "core/support/Stopwatch.h"
#include "preview/PreviewErrorException.h"
#include "preview/TileRenderer.h"

#include <QFont>
#include <QGraphicsScene>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <QTransform>

class GeneralFilter;
class IHostAdapter;
class QBrush;
class QPainter;

// The preview's split mode: 0 none, 1 unfiltered image above a horizontal line, 2 unfiltered image
// left of a vertical line.
using SPLITMODE = int;

// The scene behind the filter dialog's preview. It holds no items: drawBackground paints, in
// viewport pixels, the tile renderer's pixmap with a drop shadow, a matte behind transparent images,
// the split view, a progress bar while rendering runs and the document name. It carries the zoom,
// turns render failures into one message box at a time and relays the dialog's two render steps.
//
// On a screen with a device pixel ratio the image is rendered for device pixels: the zoom is device
// pixels per image pixel, the renderer works on the viewport's device pixels, and only the
// painting converts to the view's logical coordinates. The decorations keep their logical sizes.
class Preview : public QGraphicsScene
{
    Q_OBJECT

public:
    // The scene of the current run, whose host adapter is given.
    Preview(QObject* parent, IHostAdapter* hostAdapter);
    Preview(QObject* parent, GeneralFilter& run);
    ~Preview() override;

    // Clamps the zoom to [0.01, 32] and so that the image is at least 3 pixels each way.
    void setZoom(double zoom);
    double GetZoom() const { return zoom; }
    // Device pixels per logical pixel of the view that shows the scene; 1 without a view.
    double DeviceRatio() const;
    // The transformation a view of the scene takes at the zoom: image pixels to logical pixels.
    QTransform ViewTransform() const;
    // Re-reads the image's size and name after a new image or new preferences.
    void UpdateImageInfo();
    // Cancels both passes and waits for them, processing events.
    bool StopRendering();

    int GetNameHeight() const { return nameSize.height(); }
    SPLITMODE GetSplitMode() const { return splitMode; }
    bool IsInErrorState() const { return errorState; }
    TileRenderer& Renderer() { return renderer; }
    // Replaces the steady clock that keeps the progress bar on screen after rendering, and starts it.
    void SetActivityClock(Stopwatch clock);

signals:
    void CurrentRectangleChanged(QRectF Footprint);
    void CurrentZoomChanged(double newZoom);
    void forcePipelineRerun();

public slots:
    void GeometryHasChanged();
    void RunFilterStep1();
    void RunFilterStep2();
    void abortRendering();
    void setSplitMode(SPLITMODE newMode);
    void showError(PreviewErrorException e);
    void setShowOriginal(bool Original);
    void allDone();
    void forwardRerunRequest();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void ReadImageInfo();
    // Runs a render step, turning its failures into the error state.
    template <typename Step>
    void RunGuarded(Step step);
    void EnterErrorState(const PreviewErrorException& error);
    void ShowErrorBox(const PreviewErrorException& error);
    // Steps 3 to 12 of a drawing.
    void DrawLayers(QPainter& painter, const QRectF& rect);
    QBrush MatteBrush(const QRectF& visible, double ratio) const;
    void DrawDropShadow(QPainter& painter, int x, int y, int w, int h);
    void DrawSplit(QPainter& painter, QPointF position, double ratio);
    void DrawProgressBar(QPainter& painter);
    void DrawName(QPainter& painter, const QRect& viewport, double imageBottom);

    GeneralFilter& run;
    IHostAdapter* hostAdapter;
    double zoom = 0.0;
    bool geometryChanged = true;
    bool showOriginal = false;
    Stopwatch activityClock;
    TileRenderer renderer;
    QPoint imagePosition;
    bool viewportSet = false;
    SPLITMODE splitMode = 0;
    bool errorBoxOpen = false;
    bool errorState = false;
    ParameterMap drawnParameters;
    double progress = 0.0;
    QFont nameFont;
    QSize nameSize;
    QString documentName;
    bool drawing = false;
    QImage cornerTopLeft;
    QImage cornerTopRight;
    QImage cornerBottomLeft;
    QImage cornerBottomRight;
};
