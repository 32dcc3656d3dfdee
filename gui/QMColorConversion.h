#pragma once

#include "core/support/QMColor.h"

#include <QColor>

// The colour of a QColor's red, green and blue as an RGB QMColor; alpha is dropped.
QMColor ToQMColor(const QColor& color);

// The colour converted to 8-bit RGB as an opaque QColor.
QColor ToQColor(const QMColor& color);
