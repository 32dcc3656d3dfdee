#pragma once

#include <QString>

#include <exiv2/xmp_exiv2.hpp>

#include <vector>

// Metadata blocks through exiv2. Exiv2's own errors never escape these functions.

// Replaces metadata by the file's XMP packet with the creator tool set to the product; false when
// the file cannot be read, leaving metadata as far as it got.
bool ReadXmp(const QString& path, Exiv2::XmpData& metadata);

// Writes metadata as the file's XMP packet; false when exiv2 fails.
bool WriteXmp(const QString& path, const Exiv2::XmpData& metadata);

// Copies the Exif (with its sub-directories and GPS), IPTC, XMP and comment blocks of the file at
// source into target, a whole TIFF or JPEG file in memory, whose own image structure (size,
// samples, compression, resolution, ICC profile) stays; into a TIFF also the colour and page tags
// of the source's first directory. A given xmp replaces the copied packet.
// False when exiv2 fails; target is then left as it was.
bool CopyMetadataBlocks(const QString& source, std::vector<unsigned char>& target, const Exiv2::XmpData* xmp);
