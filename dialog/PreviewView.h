#pragma once

#include "dialog/RedrawClock.h"
#include "dialog/RedrawReason.h"

#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QTimer>

#include <optional>

class GeneralFilter;
class IHostAdapter;
class Preview;
class QMenu;

// The view of the preview scene in the filter dialog. It owns the navigation: the table of zoom
// steps, fit and one-to-one, the wheel zooming about the pointer, the hand tool (drag to scroll)
// and the zoom tool (click or drag a band to zoom in, Alt to zoom out), the modifiers and the space
// bar that switch the tool for a moment, and the left button that shows the unfiltered image while
// held. Every zoom goes through the scene, whose zoom (device pixels per image pixel) the view's
// transformation follows.
class PreviewView : public QGraphicsView
{
    Q_OBJECT

public:
    // Tools and modes; the chosen tool is hand or zoom in, the mode also zoom out.
    enum ToolMode
    {
        NoMode = 0,
        HandMode = 1,
        ZoomInMode = 2,
        ZoomOutMode = 3
    };

    // The view of the current run.
    PreviewView(IHostAdapter* hostAdapter, Preview* scene, QWidget* parent);
    PreviewView(GeneralFilter& run, Preview* scene, QWidget* parent);

    // Replaces the steady clock of the wheel runs and the band's dashes; not owned.
    void SetClock(const RedrawClock* clock);

    // The menu run by a right click; not owned.
    void setContextMenu(QMenu* menu) { contextMenu = menu; }
    // Set while the dialog's space bar or Original button holds the unfiltered image, which a
    // released mouse button then leaves on screen.
    void setOriginalHeld(bool held) { originalHeld = held; }
    int Mode() const { return currentMode; }
    int ChosenTool() const { return chosenTool; }
    // After the dialog loaded another image: re-reads it and fits it 1 ms later.
    void ResetForNewImage();

signals:
    void geometryChanged(RedrawReason reason);

public slots:
    void ZoomIn();
    void ZoomOut();
    // The whole image and the name below it, never above 100 percent.
    void ZoomFit();
    void ZoomOneToOne();
    // Zooms so that the view points P0 (top-left) to P1 (bottom-right) fill the view.
    void ZoomInArea(QPoint P0, QPoint P1);
    // Centres on a point given as fractions of the image's width and height.
    void recenterView(double RelativeX, double RelativeY);
    void useHandDrag();
    void useZoomTool();
    void setZoomLevel(double zoom);
    // The space bar switches to the hand for as long as it is held.
    void spacePressed();
    void spaceReleased();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Hands the zoom to the scene, which clamps it, and scales the view to the result.
    void SetZoom(double zoom);
    double CurrentZoom() const;
    void ZoomToArea(QPoint topLeft, QPoint bottomRight);
    // Starts the first fit 1 ms later when the filter asks for it.
    void ScheduleStartZoom();
    void ApplyMode();
    // The band's corners, ordered and kept within the image as shown in the view.
    std::pair<QPoint, QPoint> BandRectangle() const;
    // Ends a left press in zoom-in mode: zooms to the band, or one step about the clicked point.
    void FinishBand(QPoint releasePosition);
    void ZoomOutAbout(QPoint position);
    void DrawBand();

    GeneralFilter& run;
    Preview* preview;
    bool originalHeld = false;
    RedrawClock steadyClock;
    const RedrawClock* clock = &steadyClock;
    std::optional<qint64> lastWheelTime;
    QPointF wheelAnchor;
    QPoint bandStart;
    QPoint bandEnd;
    bool bandActive = false;
    int chosenTool = NoMode;
    int currentMode = NoMode;
    QMenu* contextMenu = nullptr;
    QTimer bandTimer;
    int dashPhase = 0;
    qint64 nextDashStep = 0;
};
