#pragma once

#include <QSize>
#include <QString>

#include <memory>

class IGeneralFilter;
class Preview;
class QWidget;
class StandaloneHostAdapter;

// Steps shared by the screenshot programs of the preview and the dialog's view.

// Starts the screenshot program: checks for the arguments PHOTO OUTPUT_FOLDER, loads the GUI's
// resources, makes the output folder, loads the photo into the adapter and opens a Color Film run
// with the benchmarks' setting that sets every parameter. Null, with the exit code, when any of
// it fails.
std::shared_ptr<IGeneralFilter> OpenPhotoWithEveryParameter(int argc, char** argv, StandaloneHostAdapter& adapter,
                                                            QString& output, int& exitCode);

// The size, shrunk to what the primary screen has room for.
QSize OnScreen(QSize size);

// Runs the event loop for the given time.
void ProcessEventsFor(int milliseconds);

// Both render steps, then the wait until the full-resolution result is on screen.
void RenderOnScreen(Preview& scene);

// Saves the whole screen of the widget to the path and says so on stdout.
bool SaveScreen(QWidget& widget, const QString& path);
