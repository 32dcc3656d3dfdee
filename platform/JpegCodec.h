#pragma once

#include "platform/ImageFileProperties.h"
#include "platform/RgbRaster.h"

#include <QString>

// JPEG through libjpeg. Failures throw ImageIOException.

// Reads a 3-channel (YCbCr or RGB) 8-bit JPEG; any libjpeg warning counts as damage.
RgbRaster ReadJpeg(const QString& path, ImageFileProperties& properties);

// Writes an 8-bit raster at quality 90 with libjpeg's default settings (4:2:0 chroma subsampling,
// integer DCT, baseline Huffman tables), the resolution in a JFIF header and the ICC profile.
void WriteJpeg(const QString& path, const RgbRaster& raster, const ImageFileProperties& properties);
