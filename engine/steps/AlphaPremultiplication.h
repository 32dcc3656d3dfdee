#pragma once

template <typename T>
class Image;

// Multiplies every colour sample by its pixel's alpha and marks the image premultiplied. Images
// without alpha are left alone.
void PremultiplyAlpha(Image<float>& image);

// Divides the colour samples of every pixel whose alpha is above 0 by that alpha and marks the
// image straight again. Images without alpha are left alone.
void UnpremultiplyAlpha(Image<float>& image);
