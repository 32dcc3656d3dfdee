/*
 * Frees the pixel data through FreeMemory only when the buffer owns it.
 */
#include "core/QMImageBuffer.h"

#include "core/Memory.h"

QMImageBuffer::~QMImageBuffer()
{
    if (ownsData)
        FreeMemory(data);
}
