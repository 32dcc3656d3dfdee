#pragma once

#include <QRect>

class QWidget;

// Keeping top-level windows on their screen. A window whose frame does not lie within the
// available area of its screen (the screen without panels and docks) goes to the area's top-left
// corner and is shrunk to the area; a window that lies within keeps its place and size.

// The frame rectangle that the rule gives a window with the frame on the available area.
QRect FittedFrame(const QRect& frame, const QRect& available);

// Moves and shrinks the window by the rule, on the screen that holds the centre of its frame (the
// window's own screen when no screen does). A window's minimum size still holds; maximised and
// full-screen windows are left to the window manager.
void FitWindowToScreen(QWidget& window);

// Applies FitWindowToScreen each time the window is shown, after the toolkit has placed it.
void FitWindowWhenShown(QWidget& window);
