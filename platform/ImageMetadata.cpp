#include "platform/ImageMetadata.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <mutex>

namespace {
const char* const CreatorToolKey = "Xmp.xmp.CreatorTool";
const char* const CreatorTool = "Quillmark Velarix 3";

void InitializeExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::XmpParser::initialize();
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    });
}

Exiv2::Image::AutoPtr OpenWithMetadata(const QString& path)
{
    InitializeExiv2();
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
    image->readMetadata();
    return image;
}

// Tags of the first directory that describe the pixel data of the file they are in; a TIFF we
// write keeps its own.
bool IsImageStructureTag(uint16_t tag)
{
    static constexpr std::array<uint16_t, 37> tags = {
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x010a, 0x0111, 0x0115,
        0x0116, 0x0117, 0x011a, 0x011b, 0x011c, 0x0128, 0x013d, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a,
        0x0152, 0x0153, 0x015b, 0x0200, 0x0201, 0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x8773};
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// The Exif of a TIFF source without what belongs to its own pixels: the structure tags of the first
// directory and every further image directory.
Exiv2::ExifData DescriptiveExif(const Exiv2::ExifData& exif)
{
    Exiv2::ExifData kept;
    for (const Exiv2::Exifdatum& datum : exif) {
        const std::string group = datum.groupName();
        const bool ownImage = group == "Image" && IsImageStructureTag(datum.tag());
        const bool otherImage = group != "Image" && (group.rfind("Image", 0) == 0 || group.rfind("SubImage", 0) == 0 ||
                                                     group.rfind("Thumbnail", 0) == 0);
        if (!ownImage && !otherImage)
            kept.add(datum);
    }
    return kept;
}
} // namespace

bool ReadXmp(const QString& path, Exiv2::XmpData& metadata)
{
    try {
        Exiv2::Image::AutoPtr image = OpenWithMetadata(path);
        metadata = image->xmpData();
        metadata[CreatorToolKey] = CreatorTool;
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

bool WriteXmp(const QString& path, const Exiv2::XmpData& metadata)
{
    try {
        Exiv2::Image::AutoPtr image = OpenWithMetadata(path);
        if (image->supportsMetadata(Exiv2::mdXmp)) {
            image->setXmpData(metadata);
            image->writeMetadata();
        }
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

bool CopyMetadataBlocks(const QString& source, std::vector<unsigned char>& target, const Exiv2::XmpData* xmp)
{
    try {
        Exiv2::Image::AutoPtr from = OpenWithMetadata(source);
        InitializeExiv2();
        Exiv2::Image::AutoPtr to = Exiv2::ImageFactory::open(target.data(), long(target.size()));
        to->readMetadata();
        const bool tiff = from->mimeType() == "image/tiff" || to->mimeType() == "image/tiff";
        to->setExifData(tiff ? DescriptiveExif(from->exifData()) : from->exifData());
        to->setIptcData(from->iptcData());
        to->setXmpData(xmp ? *xmp : from->xmpData());
        if (to->supportsMetadata(Exiv2::mdComment))
            to->setComment(from->comment());
        to->writeMetadata();
        Exiv2::BasicIo& written = to->io();
        std::vector<unsigned char> bytes(size_t(written.size()));
        if (written.open() != 0 || written.read(bytes.data(), long(bytes.size())) != long(bytes.size()))
            return false;
        target.swap(bytes);
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}
