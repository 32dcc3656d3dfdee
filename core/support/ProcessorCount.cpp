/*
 * Reports Qt's ideal thread count, raised to 1 when Qt reports less.
 */
#include "core/support/ProcessorCount.h"

#include <QThread>

#include <algorithm>

int ProcessorCount()
{
    return std::max(1, QThread::idealThreadCount());
}
