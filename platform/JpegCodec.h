#pragma once

#include "platform/ImageFileProperties.h"
#include "platform/RgbRows.h"

#include <QString>

// JPEG through libjpeg. Failures throw ImageIOException.

// Reads a 3-channel (YCbCr or RGB) 8-bit JPEG; any libjpeg warning counts as damage.
void ReadJpeg(const QString& path, ImageFileProperties& properties, RgbRowTarget& target);

// Writes, through the descriptor of a file open for writing, which it empties, an 8-bit raster at
// quality 90 with libjpeg's default settings (4:2:0 chroma subsampling, integer DCT, baseline
// Huffman tables), the resolution in a JFIF header, the ICC profile and the metadata blocks that
// addMetadata puts into the encoded file.
void WriteJpeg(int descriptor, const RgbRowSource& source, const ImageFileProperties& properties,
               const MetadataAdder& addMetadata);
