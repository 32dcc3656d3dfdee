/*
 * Converts between QColor and QMColor through 8-bit red, green and blue; alpha is dropped one way
 * and set to 255 the other.
 */
#include "gui/QMColorConversion.h"

QMColor ToQMColor(const QColor& color)
{
    return QMColor(color.red(), color.green(), color.blue());
}

QColor ToQColor(const QMColor& color)
{
    unsigned char r = 0, g = 0, b = 0;
    color.ToRgb8(r, g, b);
    return QColor(r, g, b, 255);
}
