/*
 * Counts Init and Cleanup calls under a mutex and calls the installed functions only at the edges:
 * init on the first Init, cleanup when the count returns to zero.
 */
#include "filter/ResourceSet.h"

#include <QMutexLocker>

void ResourceSet::SetFunctions(Function init, Function cleanup)
{
    QMutexLocker lock(&mutex);
    initFunction = init;
    cleanupFunction = cleanup;
    // An Init that only counted is made good here once functions arrive.
    if (registrations > 0 && initFunction)
        initFunction();
}

void ResourceSet::Init()
{
    QMutexLocker lock(&mutex);
    if (registrations++ == 0 && initFunction)
        initFunction();
}

void ResourceSet::Cleanup()
{
    QMutexLocker lock(&mutex);
    // An unmatched Cleanup is ignored, so the count never goes negative.
    if (registrations == 0)
        return;
    if (--registrations == 0 && cleanupFunction)
        cleanupFunction();
}
