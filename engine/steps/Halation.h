#pragma once

#include "core/image/Image.h"
#include "core/support/PixelRect.h"

class AbortTester;
class ParameterMap;
class ProgressUpdateSink;

// The halation radius in full-image pixels: a share of the mean side of the host image set by
// the spread, at least one pixel.
float HalationRadius(double spread, const PixelRect& hostImageBounds);

// Makes the bright areas of a grey working image glow: tones above a threshold set by the spread
// form a soft mask, the mask is blurred by the halation radius (divided by scale, image pixels
// per rendered pixel) and screens the grey sample towards white by the opacity. Only the first
// sample of each pixel changes. The mask is made in scratch, an image with working's layout and
// bounds whose samples are overwritten. Returns at once when the opacity is not above 0.
void ApplyHalation(const ParameterMap& map, const AbortTester& abortTester, double scale,
                   const PixelRect& hostImageBounds, ProgressUpdateSink* progress, Image<float>& scratch,
                   Image<float>& working);
