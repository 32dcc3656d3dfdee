#pragma once

#include <QString>

class Preview;
class QWidget;

// Steps shared by the screenshot programs of the preview and the dialog's view.

// Runs the event loop for the given time.
void ProcessEventsFor(int milliseconds);

// Both render steps, then the wait until the full-resolution result is on screen.
void RenderOnScreen(Preview& scene);

// Saves the whole screen of the widget to the path and says so on stdout.
bool SaveScreen(QWidget& widget, const QString& path);
