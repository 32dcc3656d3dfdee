#pragma once

#include "platform/ImageFileProperties.h"
#include "platform/RgbRows.h"

#include <QString>

// TIFF through libtiff. Failures throw ImageIOException.

// Reads the first page of a 3-channel RGB (or YCbCr) TIFF with 8 or 16 unsigned bits per sample
// into target. Plain strips are decoded on several threads at once.
void ReadTiff(const QString& path, ImageFileProperties& properties, RgbRowTarget& target);

// Writes, through the descriptor of a file open for writing, which it empties, one RGB page in
// strips of about a megabyte with the compression tag given (1 none, 5 LZW, 8 Deflate), the
// resolution and the ICC profile of properties, and the metadata blocks that addMetadata puts into
// a one-pixel file of the same kind. The strips are compressed on several threads at once and come
// out as libtiff's own writer makes them.
void WriteTiff(int descriptor, const RgbRowSource& source, int compression, const ImageFileProperties& properties,
               const MetadataAdder& addMetadata);
