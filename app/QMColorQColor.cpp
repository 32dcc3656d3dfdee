// The QColor forms of QMColor, kept out of the core library, which links no QtGui.
#include "core/support/QMColor.h"

#include <QColor>

QMColor::QMColor(const QColor& color)
    : QMColor(color.red(), color.green(), color.blue())
{
}

QColor QMColor::ToQColor() const
{
    unsigned char r = 0, g = 0, b = 0;
    ToRgb8(r, g, b);
    return QColor(r, g, b, 255);
}
