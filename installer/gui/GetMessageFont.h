#pragma once

#include <QFont>

// The desktop's font of message boxes, which the installer's window and pages use.
QFont GetMessageFont();
