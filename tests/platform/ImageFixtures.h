#pragma once

#include <QString>

#include <tiffio.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <vector>

// Small image files made for the tests with libtiff, libjpeg and exiv2 directly.

struct TiffFixture
{
    uint32_t width = 7;
    uint32_t height = 5;
    uint16_t bits = 8;
    uint16_t samples = 3;
    uint16_t extraSamples = 0;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t predictor = 1;
    bool separatePlanes = false;
    bool tiled = false;
    int pages = 1;
    bool reducedSecondPage = false;
    float resolution = 300.0f;
    std::vector<unsigned char> icc;
    bool descriptiveTags = false;
    // Written as the image size but with the strips of the real size: a damaged header.
    uint32_t claimedWidth = 0;
    uint32_t claimedHeight = 0;
};

// The sample of pixel (x, y), channel c, in a pattern that covers both ends of the range.
uint32_t FixtureSample(uint32_t x, uint32_t y, uint32_t c, int bits);

void WriteTiffFixture(const QString& path, const TiffFixture& fixture);

// An RGB JPEG of the fixture pattern at the given quality, with a JFIF resolution in dpi.
void WriteJpegFixture(const QString& path, uint32_t width, uint32_t height, int quality, int dpi,
                      const std::vector<unsigned char>& icc = {});

// Exif with a photo sub-directory and GPS, IPTC, XMP with a title and a foreign creator tool,
// and (JPEG) a comment.
void AddMetadataFixture(const QString& path);

std::vector<unsigned char> IccFixture();

// Pixels as libtiff gives them: width * 3 samples a row, 8 or 16 bits in the vector's type.
struct TiffContent
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bits = 0;
    uint16_t compression = 0;
    float resolutionX = 0;
    float resolutionY = 0;
    uint16_t resolutionUnit = 0;
    std::vector<unsigned char> icc;
    std::vector<uint32_t> samples;
    int directories = 0;
};
TiffContent ReadTiffContent(const QString& path);

// Decoded RGB pixels of a JPEG file.
std::vector<unsigned char> DecodeJpeg(const QString& path, uint32_t* width = nullptr, uint32_t* height = nullptr);
// A JPEG encoded directly with libjpeg's defaults at quality 90 from RGB pixels, then decoded.
std::vector<unsigned char> EncodeDecodeQuality90(const std::vector<unsigned char>& rgb, uint32_t width,
                                                 uint32_t height);

QByteArray FileBytes(const QString& path);

// A JPEG of flat mid-grey samples in the given colour space (grey, CMYK, YCbCr, ...).
void WriteJpegColorSpaceFixture(const QString& path, J_COLOR_SPACE space, int components);

// Overwrites the value of a SHORT tag of the first directory of a little-endian TIFF.
void PatchTiffShortTag(const QString& path, uint16_t tag, uint16_t value);

// Points the value of a first-directory entry of a little-endian TIFF elsewhere.
void PatchTiffValueOffset(const QString& path, uint16_t tag, uint32_t offset);

// Overwrites the frame size of the first start-of-frame marker of a JPEG.
void PatchJpegSize(const QString& path, uint16_t width, uint16_t height);

void WriteBytes(const QString& path, const QByteArray& bytes);
