/*
 * Frees the pixel data on destruction only when the buffer owns it.
 */
#include "core/image/QMImageBuffer.h"

#include "core/image/Memory.h"

QMImageBuffer::~QMImageBuffer()
{
    if (ownsData)
        FreeMemory(data);
}
