#pragma once

#include <QByteArray>
#include <QString>

// The bytes up to the first zero byte (all of them when there is none), one byte a character
// (ISO 8859-1).
QString TextUpToZeroByte(const QByteArray& bytes);
