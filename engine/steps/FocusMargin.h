#pragma once

#include "core/support/PixelRect.h"

class ParameterMap;

// The blur radius in pixels shared by both films' focus steps: the blur opacity blends the
// grain-sized floor towards a share of the mean image side. Never negative, never NaN.
float ComputeBlurRadius(const ParameterMap& map, const PixelRect& imageBounds);

// The sharpening radius in pixels: the "CFsr" share of the mean side of the image; unchecked.
float SharpenRadius(const ParameterMap& map, const PixelRect& imageBounds);

// How far a tile's source area and a task's working image reach beyond the tile, in pixels.
int ComputeFocusMargin(const ParameterMap& map, const PixelRect& imageBounds);

// The blur amount in [0, 1] from the blur opacity and push processing.
float ClampedBlurAmount(const ParameterMap& map);

// The grain size in image pixels, grown by push processing: the "CGsa" size, or with automatic
// size the "CGsr" share of the shorter image side on the film format's height (at least 1.5).
float PushedGrainSize(const ParameterMap& map, const PixelRect& imageBounds);

// Film height in millimetres of a film-format list value. An unknown format (only a hand-made
// setting file has one) takes the 24 mm of the 135 film: a height of 0 would make the automatic
// grain size infinite and the blur radius and margin meaningless.
double FilmHeight(int filmFormat);
