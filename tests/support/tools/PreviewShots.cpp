/*
 * Shared steps for the screenshot programs: start-up that yields a configured filter run, timed
 * waits that keep Qt's event loop running, rendering the preview to its full result, and grabbing
 * the screen.
 */
#include "tests/support/tools/PreviewShots.h"

#include "app/StandaloneHostAdapter.h"
#include "engine/filters/CreateFilter.h"
#include "filter/GeneralFilter.h"
#include "filter/SettingReader.h"
#include "preview/Preview.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int qInitResources_velarix_gui();

std::shared_ptr<IGeneralFilter> OpenPhotoWithEveryParameter(int argc, char** argv, StandaloneHostAdapter& adapter,
                                                            QString& output, int& exitCode)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PHOTO OUTPUT_FOLDER\n", argv[0]);
        exitCode = 2;
        return nullptr;
    }
    qInitResources_velarix_gui();
    output = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(output);

    adapter.SetFiles({QString::fromLocal8Bit(argv[1])});
    if (!adapter.LoadImageAt(0, true)) {
        exitCode = 1;
        return nullptr;
    }
    // The run is released through DeleteGeneralFilter, the counterpart of the factory that made
    // it.
    std::shared_ptr<IGeneralFilter> run(CreateGeneralFilter(&adapter, 1, CreateFilter), DeleteGeneralFilter);
    ParameterMap look;
    LoadSettingFile(QStringLiteral(VELARIX_BENCH_SETTINGS "/ColorFilmEveryParameter.f1s"), &look);
    run->SetParameters(look);
    return run;
}

QSize OnScreen(QSize size)
{
    return size.boundedTo(QGuiApplication::primaryScreen()->availableSize());
}

void ProcessEventsFor(int milliseconds)
{
    QEventLoop loop;
    // The single-shot timer ends the local loop, so exec() returns after the given time and events
    // are handled until then.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void RenderOnScreen(Preview& scene)
{
    scene.RunFilterStep1();
    ProcessEventsFor(500);
    scene.RunFilterStep2();
    // Checks every 50 ms, so the wait lasts as long as the renderer keeps rendering.
    while (scene.Renderer().IsRendering())
        ProcessEventsFor(50);
    ProcessEventsFor(800); // the progress bar goes
}

bool SaveScreen(QWidget& widget, const QString& path)
{
    // Window 0 grabs the widget's whole screen, not just the widget.
    const QPixmap shot = widget.screen()->grabWindow(0);
    const bool saved = shot.save(path);
    std::printf("%s %s\n", saved ? "saved" : "could not save", qPrintable(path));
    return saved;
}
