/*
 * Gives the font Qt applies to QMessageBox widgets in this application.
 */
#include "installer/gui/GetMessageFont.h"

#include <QApplication>

QFont GetMessageFont()
{
    return QApplication::font("QMessageBox");
}
