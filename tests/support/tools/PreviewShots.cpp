#include "tests/support/tools/PreviewShots.h"

#include "preview/Preview.h"

#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

void ProcessEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void RenderOnScreen(Preview& scene)
{
    scene.RunFilterStep1();
    ProcessEventsFor(500);
    scene.RunFilterStep2();
    while (scene.Renderer().IsRendering())
        ProcessEventsFor(50);
    ProcessEventsFor(800); // the progress bar goes
}

bool SaveScreen(QWidget& widget, const QString& path)
{
    const QPixmap shot = widget.screen()->grabWindow(0);
    const bool saved = shot.save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}
