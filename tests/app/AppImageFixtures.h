#pragma once

#include "platform/MonitorProfileProvider.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

// Small RGB image files written directly with libtiff and libjpeg.
void WriteRgbTiff(const QString& path, int width, int height, int bits,
                  const std::function<uint16_t(int x, int y, int c)>& sample, const QByteArray& iccProfile = {});
// A JPEG at the highest quality without chroma subsampling, so samples come back within a few
// levels; every sample is 128 without a sample function.
void WriteRgbJpeg(const QString& path, int width, int height,
                  const std::function<uint16_t(int x, int y, int c)>& sample = {}, const QByteArray& iccProfile = {});

// Gives the file an Exif artist and an XMP title through exiv2.
void AddSampleMetadata(const QString& path);
// The value stored in the file under an Exif or XMP key ("Exif.Image.Artist", "Xmp.xmp.CreatorTool"),
// empty when it has none.
QString MetadataValue(const QString& path, const QString& key);
// The decoded 16-bit RGB pixels of a TIFF or JPEG file, row after row.
QByteArray DecodedPixels(const QString& path);

// The bytes of an lcms profile, which is closed.
QByteArray SavedProfile(void* profile);
// An RGB profile with linear response, D65 white and the given primaries (x, y of red, green, blue).
QByteArray LinearRgbProfile(const std::array<double, 6>& primaries);

class FixedMonitorProfile : public MonitorProfileProvider
{
public:
    explicit FixedMonitorProfile(QByteArray profile)
        : profile(std::move(profile))
    {
    }
    QByteArray MonitorProfile() const override { return profile; }

private:
    QByteArray profile;
};
