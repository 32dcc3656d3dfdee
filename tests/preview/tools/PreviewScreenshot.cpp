// Test-only program: shows the preview scene with a photo through Color Film (the benchmarks' setting
// that sets every parameter) in a plain view on the X display, and saves three screenshots of the
// screen: at fit zoom, at 100 % with split mode 1, and at 100 % scrolled to the photo's bottom-right
// corner.
//   xvfb-run -a build/release/tests/preview-screenshot PHOTO OUTPUT_FOLDER
// (with QT_SCALE_FACTOR=2 in the environment for a screen of device pixel ratio 2)
#include "app/StandaloneHostAdapter.h"
#include "filter/GeneralFilter.h"
#include "preview/Preview.h"
#include "tests/support/tools/PreviewShots.h"

#include <QApplication>
#include <QGraphicsView>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    StandaloneHostAdapter adapter;
    QString output;
    int exitCode = 0;
    const std::shared_ptr<IGeneralFilter> run = OpenPhotoWithEveryParameter(argc, argv, adapter, output, exitCode);
    if (!run)
        return exitCode;

    Preview scene(nullptr, &adapter);
    QGraphicsView view(&scene);
    view.setFrameStyle(QFrame::Box | QFrame::Plain);
    view.setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view.setWindowTitle(QStringLiteral("Preview"));
    view.resize(OnScreen(QSize(1000, 700)));
    view.move(0, 0);
    view.show();
    ProcessEventsFor(300);

    // The zoom counts device pixels.
    const QRectF image = scene.sceneRect();
    const double ratio = scene.DeviceRatio();
    const double fit = std::min({1.0, ratio * (view.width() - 20.0) / image.width(),
                                 ratio * (view.height() - scene.GetNameHeight() - 25.0) / image.height()});
    scene.setZoom(fit);
    view.setTransform(scene.ViewTransform());
    RenderOnScreen(scene);
    bool saved = SaveScreen(view, output + "/preview-fit.png");

    scene.setZoom(1.0);
    view.setTransform(scene.ViewTransform());
    view.centerOn(image.center());
    scene.GeometryHasChanged();
    scene.setSplitMode(1);
    RenderOnScreen(scene);
    saved = SaveScreen(view, output + "/preview-100-split.png") && saved;

    scene.setSplitMode(0);
    view.centerOn(image.bottomRight());
    scene.GeometryHasChanged();
    RenderOnScreen(scene);
    saved = SaveScreen(view, output + "/preview-100-corner.png") && saved;
    return saved ? 0 : 1;
}
