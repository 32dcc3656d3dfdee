/*
 * Only a guard that found the shared counter at zero holds it and releases it.
 */
#include "preview/PreviewReentryGuard.h"

namespace {

int counter = 0;

} // namespace

PreviewReentryGuard::PreviewReentryGuard()
    : taken(counter++ == 0)
{
    if (!taken)
        --counter;
}

PreviewReentryGuard::~PreviewReentryGuard()
{
    if (taken)
        --counter;
}
