#pragma once

#include "platform/ImageFileProperties.h"
#include "platform/RgbRaster.h"

#include <QString>

// TIFF through libtiff. Failures throw ImageIOException.

// Reads the first page of a 3-channel RGB (or YCbCr) TIFF with 8 or 16 unsigned bits per sample.
RgbRaster ReadTiff(const QString& path, ImageFileProperties& properties);

// Writes one RGB page with the compression tag given (1 none, 5 LZW, 8 Deflate), the resolution
// and the ICC profile of properties.
void WriteTiff(const QString& path, const RgbRaster& raster, int compression, const ImageFileProperties& properties);
