#pragma once

#include "core/host/IHostAdapter.h"
#include "core/render/RenderContext.h"

// Copies the host's answers that every render driver hands its stages into the context: the
// context flag, the whole image's bounds, the image index and whether the host blends by the
// intensity itself. Asked once per render.
template <typename T>
void FillHostFields(RenderContext<T>& context, IHostAdapter& host)
{
    context.hostFlag = host.GetRenderContextFlag();
    host.GetImageBounds(context.imageBounds);
    context.imageIndex = host.GetImageIndex();
    context.hostAppliesIntensity = host.HostAppliesIntensity();
}
