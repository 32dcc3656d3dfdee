#pragma once

class AbortTester;
class PixelRect;
class ProgressUpdateSink;
template <typename T>
class Image;

// Threshold-controlled unsharp masking of image over rect (inside both images). sourceCopy holds
// the image as it was; image is first blurred in place with sigma (progress start to the middle),
// then every colour sample moves from the source copy towards amount times its difference from the
// blurred sample, weighted smoothly by how far that difference exceeds threshold (progress middle
// to end, after each row). The alpha sample is restored from the source copy. With brightnessOnly
// an RGB image is sharpened through its luminance: the source colour is scaled by the ratio of the
// sharpened to the unsharpened luminance, keeping its hue; other colour models take the per-sample
// path.
void UnsharpMask(const Image<float>& sourceCopy, Image<float>& image, const PixelRect& rect, double sigma,
                 double amount, double threshold, bool brightnessOnly, const AbortTester& abortTester,
                 ProgressUpdateSink* progress, double start, double end);
