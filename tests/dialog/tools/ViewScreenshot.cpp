// Test-only program: shows a photo through Color Film (the benchmarks' setting that sets every
// parameter) in the preview view beside the navigator and the zoom field, wired as the filter dialog
// wires them, on the X display, and saves three screenshots of the screen: at the first fit, while a
// zoom band is dragged, and after the band was released.
//   xvfb-run -a build/release/tests/view-screenshot PHOTO OUTPUT_FOLDER
#include "app/StandaloneHostAdapter.h"
#include "dialog/PreviewView.h"
#include "dialog/ThumbnailWidget.h"
#include "dialog/ZoomLineEdit.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingReader.h"
#include "preview/Preview.h"
#include "tests/support/tools/PreviewShots.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

int qInitResources_velarix_gui();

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PHOTO OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    qInitResources_velarix_gui();
    const QString output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);

    StandaloneHostAdapter adapter;
    adapter.SetFiles({QString::fromLocal8Bit(argv[1])});
    if (!adapter.LoadImageAt(0, true))
        return 1;
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&adapter, 1, CreateFilter), DeleteGeneralFilter);
    ParameterMap look;
    LoadSettingFile(QStringLiteral(VELARIX_BENCH_SETTINGS "/ColorFilmEveryParameter.f1s"), &look);
    run->SetParameters(look);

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
    window.resize(1000, 760);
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
