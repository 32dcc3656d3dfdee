/*
 * Turns the bytes before the first zero byte into Latin-1 text.
 */
#include "library/TextUpToZeroByte.h"

QString TextUpToZeroByte(const QByteArray& bytes)
{
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}
