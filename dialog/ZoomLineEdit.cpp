/*
 * Keeps the zoom text and the preview's zoom in step. newZoomValue writes the text without
 * signalling, and textModified, run on Return, Enter or focus loss, turns changed text into
 * NewZoomLevel.
 */
#include "dialog/ZoomLineEdit.h"

#include <QKeyEvent>

#include <algorithm>

namespace {

constexpr double MinimumZoom = 0.01;
constexpr double MaximumZoom = 32.0;

} // namespace

ZoomLineEdit::ZoomLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Keys are stored by their low 16 bits, and keyPressEvent masks the same way before looking
    // them up.
    for (int key : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Delete, Qt::Key_Down,
                    Qt::Key_Period, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Escape})
        allowedKeys.insert(quint16(key & 0xFFFF));
}

void ZoomLineEdit::textModified()
{
    if (text() == lastText)
        return;
    lastText = text();
    QString number = lastText;
    number.replace(QLatin1Char('%'), QLatin1Char(' '));
    bool parsed = false;
    const double value = number.toDouble(&parsed) / 100.0;
    emit NewZoomLevel(parsed ? std::clamp(value, MinimumZoom, MaximumZoom) : currentZoom);
}

void ZoomLineEdit::newZoomValue(double newZoom)
{
    const bool wasBlocked = blockSignals(true);
    currentZoom = newZoom;
    const QString percent = newZoom < 1.0 ? QString::number(newZoom * 100.0, 'f', 2)
                                          : QString::number(static_cast<qlonglong>(newZoom * 100.0));
    setText(QStringLiteral("%1 %").arg(percent));
    blockSignals(wasBlocked);
    // Recording the shown text makes the next textModified see no change and send nothing.
    lastText = text();
}

void ZoomLineEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // A key whose character is neither a digit nor allowed, such as % or a comma, is swallowed;
    // keys with no text pass through.
    if (!typed.isEmpty() && !typed.at(0).isNumber() && !allowedKeys.contains(quint16(event->key() & 0xFFFF)))
        return;
    QLineEdit::keyPressEvent(event);
    // Return applies the zoom here and goes no further, so it never presses the dialog's default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        textModified();
        event->accept();
    }
}

void ZoomLineEdit::focusOutEvent(QFocusEvent* event)
{
    textModified();
    QLineEdit::focusOutEvent(event);
}
