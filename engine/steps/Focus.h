#pragma once

#include "core/image/Image.h"
#include "core/render/RenderContext.h"
#include "core/support/PixelRect.h"

class ProgressUpdateSink;

// The focus step of both films: a Gaussian blur whose strength can grow from the centre of the
// selection towards its edges (lens falloff), then threshold unsharp masking, with alpha
// premultiplied around both. Grey images (colorImage false) get their halation first. Returns at
// once, without premultiplying, when blur, sharpening and halation are all off. The blur radius is
// ComputeBlurRadius of the context's parameters and image bounds.
template <typename T>
void ApplyFocus(const RenderContext<T>& context, ProgressUpdateSink* blurProgress, ProgressUpdateSink* sharpenProgress,
                Image<float>& working, bool colorImage);

// The focus step with the blur radius given in full-image pixels in place of the one the
// parameters make.
template <typename T>
void ApplyFocusWithBlurRadius(const RenderContext<T>& context, float blurRadius, ProgressUpdateSink* blurProgress,
                              ProgressUpdateSink* sharpenProgress, Image<float>& working, bool colorImage);
