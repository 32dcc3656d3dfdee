#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

// Small RGB image files written directly with libtiff and libjpeg.
void WriteRgbTiff(const QString& path, int width, int height, int bits,
                  const std::function<uint16_t(int x, int y, int c)>& sample, const QByteArray& iccProfile = {});
void WriteRgbJpeg(const QString& path, int width, int height);

// Gives the file an Exif artist and an XMP title through exiv2.
void AddSampleMetadata(const QString& path);
// The value stored in the file under an Exif or XMP key ("Exif.Image.Artist", "Xmp.xmp.CreatorTool"),
// empty when it has none.
QString MetadataValue(const QString& path, const QString& key);
// The decoded 16-bit RGB pixels of a TIFF or JPEG file, row after row.
QByteArray DecodedPixels(const QString& path);
