#pragma once

#include "core/image/PixelRect.h"

// The host services that film tasks call from worker threads, reached through the current filter
// run. They read nothing that changes during a render.
PixelRect HostImageBounds();
int HostImageIndex();
bool HostAppliesIntensity();
