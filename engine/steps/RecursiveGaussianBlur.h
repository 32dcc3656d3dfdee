#pragma once

class AbortTester;
class ProgressUpdateSink;
template <typename T>
class Image;

// Blurs every sample of image in place with a Gaussian of sigma pixels, lines extended beyond the
// image by their edge samples. Sigmas from 0.5 use a third-order recursive filter whose cost does
// not depend on sigma; from 0.01 to below 0.5 the direct 5 x 5 kernel; smaller ones (and NaN)
// leave the image unchanged, as does the recursive filter on images narrower or lower than 4.
// Progress runs from start to end on progress (may be null). An abort raises
// RenderAbortException before a line of the recursive filter.
void RecursiveGaussianBlur(Image<float>& image, double sigma, const AbortTester& abortTester,
                           ProgressUpdateSink* progress, double start, double end);

// The 5 x 5 kernel: blurs the colour samples, keeps alpha and leaves pixels of alpha 0 alone.
// Edges repeat the first row and column once and mirror the last ones. An abort is polled at the
// start of every column and stops the blur quietly.
void ConvolveSmallGaussian(Image<float>& image, double sigma, const AbortTester& abortTester,
                           ProgressUpdateSink* progress, double start, double end);
