// Test-only program: shows a photo through Color Film (the benchmarks' setting that sets every
// parameter) in the preview view beside the navigator and the zoom field, wired as the filter dialog
// wires them, on the X display, and saves three screenshots of the screen: at the first fit, while a
// zoom band is dragged, and after the band was released.
//   xvfb-run -a build/release/tests/view-screenshot PHOTO OUTPUT_FOLDER
// (with QT_SCALE_FACTOR=2 in the environment for a screen of device pixel ratio 2)
#include "app/StandaloneHostAdapter.h"
#include "dialog/PreviewView.h"
#include "dialog/ThumbnailWidget.h"
#include "dialog/ZoomLineEdit.h"
#include "filter/GeneralFilter.h"
#include "preview/Preview.h"
#include "tests/support/tools/PreviewShots.h"

#include <QApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

void SendMouse(QWidget* viewport, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    const QPointF global = viewport->mapToGlobal(QPointF(at));
    QCursor::setPos(global.toPoint());
    QMouseEvent event(type, QPointF(at), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    StandaloneHostAdapter adapter;
    QString output;
    int exitCode = 0;
    const std::shared_ptr<IGeneralFilter> run = OpenPhotoWithEveryParameter(argc, argv, adapter, output, exitCode);
    if (!run)
        return exitCode;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Preview view"));
    auto* navigator = new ThumbnailWidget(&adapter);
    navigator->setFixedSize(202, 152);
    auto* zoomField = new ZoomLineEdit(&window);
    zoomField->setFixedWidth(100);
    auto* scene = new Preview(&window, &adapter);
    auto* view = new PreviewView(&adapter, scene, &window);
    auto* bar = new QHBoxLayout;
    bar->addWidget(navigator);
    bar->addWidget(zoomField, 0, Qt::AlignTop);
    bar->addStretch();
    auto* column = new QVBoxLayout(&window);
    column->addLayout(bar);
    column->addWidget(view, 1);
    QObject::connect(scene, &Preview::CurrentRectangleChanged, navigator, &ThumbnailWidget::setCurrentRectangle);
    QObject::connect(scene, &Preview::CurrentZoomChanged, zoomField, &ZoomLineEdit::newZoomValue);
    QObject::connect(navigator, &ThumbnailWidget::viewRecentered, view, &PreviewView::recenterView);
    QObject::connect(zoomField, &ZoomLineEdit::NewZoomLevel, view, &PreviewView::setZoomLevel);
    view->useZoomTool();
    window.resize(OnScreen(QSize(1000, 760)));
    window.move(0, 0);
    window.show();
    ProcessEventsFor(300);

    RenderOnScreen(*scene);
    bool saved = SaveScreen(window, output + "/view-fit.png");

    // A band from a third to the middle of the view, held while the screenshot is taken.
    QWidget* viewport = view->viewport();
    const QPoint start(viewport->width() / 3, viewport->height() / 3);
    const QPoint end(viewport->width() / 2, viewport->height() / 2);
    SendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, end, Qt::LeftButton);
    ProcessEventsFor(350);
    saved = SaveScreen(window, output + "/view-band.png") && saved;
    SendMouse(viewport, QEvent::MouseButtonRelease, end, Qt::NoButton);
    ProcessEventsFor(300); // the drawing that hands the new geometry to the renderer
    RenderOnScreen(*scene);
    saved = SaveScreen(window, output + "/view-band-zoomed.png") && saved;
    return saved ? 0 : 1;
}
