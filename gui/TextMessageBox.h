#pragma once

#include <QMessageBox>

// The program's message box: its text is shown as text, never read as markup, and its label opens
// no link by itself (a QMessageBox's label opens the links of a rich text). Every box of the
// programs is one of these.
class TextMessageBox : public QMessageBox
{
public:
    TextMessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* owner);
};
