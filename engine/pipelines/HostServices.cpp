/*
 * Reaches the host adapter of the current filter run and falls back to defaults when no run or
 * adapter exists: index 0, no host intensity.
 */
#include "engine/pipelines/HostServices.h"

#include "core/host/IHostAdapter.h"
#include "filter/GeneralFilter.h"

namespace {

IHostAdapter* CurrentHost()
{
    GeneralFilter* run = CurrentGeneralFilter;
    return run ? run->GetHostAdapter() : nullptr;
}

} // namespace

PixelRect HostImageBounds()
{
    PixelRect bounds;
    // Without a host the bounds stay default-constructed.
    if (IHostAdapter* host = CurrentHost())
        host->GetImageBounds(bounds);
    return bounds;
}

int HostImageIndex()
{
    IHostAdapter* host = CurrentHost();
    return host ? host->GetImageIndex() : 0;
}

bool HostAppliesIntensity()
{
    IHostAdapter* host = CurrentHost();
    return host && host->HostAppliesIntensity();
}
