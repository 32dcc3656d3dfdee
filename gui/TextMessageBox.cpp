/*
 * Builds a message box that shows its text literally and keeps its label from opening links.
 */
#include "gui/TextMessageBox.h"

#include <QLabel>

TextMessageBox::TextMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
                               QWidget* owner)
    : QMessageBox(icon, caption, QString(), buttons, owner)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    // The label is found by Qt's own object name; when it is absent, links are left as Qt sets
    // them.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setOpenExternalLinks(false);
}
