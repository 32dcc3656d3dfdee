#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"

class ProgressUpdateSink;

// Lays dust specks (light and dark) and long light scratches over the destination piece in its own
// sample type. Every noise is rebuilt from the random seed and sampled at image positions, so the
// pattern continues across tiles and pieces.
template <typename T>
void ApplyDustAndScratches(const RenderContext<T>& context, ProgressUpdateSink* progress, Image<T>& destination);
