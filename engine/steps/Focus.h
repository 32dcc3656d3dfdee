#pragma once

#include "core/image/Image.h"
#include "core/image/PixelRect.h"
#include "core/render/RenderContext.h"

class ProgressUpdateSink;

// The focus step of both films: a Gaussian blur whose strength can grow from the centre of the
// selection towards its edges (lens falloff), then threshold unsharp masking, with alpha
// premultiplied around both. Grey images (colorImage false) get their halation first. Returns at
// once, without premultiplying, when blur, sharpening and halation are all off.
// The values that come from outside the parameter map are given: blurRadius, the blur radius in
// full-image pixels, and hostImageBounds, the bounds of the whole host image.
template <typename T>
void ApplyFocusWithHostValues(const RenderContext<T>& context, float blurRadius, const PixelRect& hostImageBounds,
                              ProgressUpdateSink* blurProgress, ProgressUpdateSink* sharpenProgress,
                              Image<float>& working, bool colorImage);
