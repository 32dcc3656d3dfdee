#pragma once

#include "preview/PreviewErrorException.h"
#include "preview/PreviewTile.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QTimer>

class GeneralFilter;

// Schedules the two passes of the live preview over two tiles: a low-resolution one (factor 3.0)
// shown first and a full-resolution one (factor 1.0). The scene feeds it the viewport and zoom, asks
// it for pixmaps and starts the passes. GUI thread only.
class TileRenderer : public QObject
{
    Q_OBJECT

public:
    // The renderer of the current run.
    TileRenderer();
    explicit TileRenderer(GeneralFilter& run);
    ~TileRenderer() override;

    // New geometry for both tiles (exposed and scene rectangles in scene coordinates, the viewport
    // rectangle at the origin in device pixels, the zoom in device pixels per image pixel, the
    // screen's device pixel ratio); returns the offset of the image in the viewport's device pixels.
    QPoint SetViewport(const QRectF& exposed, const QRectF& sceneRect, const QRectF& viewportRect, double zoom,
                       double ratio = 1.0);

    // The full-resolution result when current, else the low-resolution result when progressive,
    // else the low-resolution unfiltered image. May be null.
    QPixmap* GetCurrentPixmap();
    // The full-resolution unfiltered image.
    QPixmap* GetOriginalPixmap();
    // The full-resolution unfiltered image when its source is current, else the low-resolution one.
    QPixmap* GetSplitOriginalPixmap();
    bool IsRendering() const;
    // The full-resolution pass's progress while it runs, else 0.
    double GetProgress() const;
    // Cancels both passes without waiting.
    void Abort();
    // Cancels both passes, processes events until both tiles are idle and drops a pending retry.
    void StopAndWait();

    bool IsProgressive() const { return progressive; }
    PreviewTile& LowResTile() { return lowResTile; }
    PreviewTile& FullResTile() { return fullResTile; }

signals:
    void newPixmapAvailable();
    void renderingError(PreviewErrorException error);
    void FullResCompleted();
    void forcePipelineRerun();

public slots:
    void Step1();
    void Step2();
    void processError(PreviewErrorException error);
    void forwardRerunRequest();

private slots:
    void ProcessLowRes();
    void ProcessFullRes();
    void LowResProcessingDone();
    void FullResProcessingDone();

private:
    // The retry timer's target: ProcessFullRes with its failures reported, not thrown.
    void RetryFullRes();
    void StartRetryTimer();
    bool EitherRunning() const;
    // Processes events until both tiles are idle.
    void WaitForTiles();

    GeneralFilter& run;
    bool progressive = false;
    PreviewTile lowResTile;
    PreviewTile fullResTile;
    QTimer retryTimer;
    int waiting = 0; // nesting depth of the waiting loops
};
