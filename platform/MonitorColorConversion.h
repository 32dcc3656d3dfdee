#pragma once

#include <QByteArray>

#include <cstddef>

// Converts packed 8-bit pixels, red, green and blue in that order, in place from the source
// profile to the target profile with perceptual intent. An empty profile stands for sRGB. Answers
// false and leaves the pixels as they were when a profile cannot be opened or is not RGB, or no
// transform can be made.
bool ConvertPackedRgb8(const QByteArray& sourceProfile, const QByteArray& targetProfile, unsigned char* pixels,
                       size_t pixelCount);

// The same for rows of packed pixels, rowBytes apart, converted in place.
bool ConvertRgb8Rows(const QByteArray& sourceProfile, const QByteArray& targetProfile, unsigned char* firstRow,
                     int pixelsPerRow, int rowCount, int rowBytes);
