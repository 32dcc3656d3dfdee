#include "platform/ImageMetadata.h"

#include "identity/ProductNames.h"
#include "platform/TiffEntryAddition.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <mutex>

namespace {
const char* const CreatorToolKey = "Xmp.xmp.CreatorTool";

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

// Tags of the first directory that exiv2 counts as part of the image, so that its TIFF writer
// never takes them from the Exif given to it, and that still hold for the saved pixels: the
// colour tags and what else the source says about its page. They are added to the new file's
// directory directly.
bool IsKeptImageTag(uint16_t tag)
{
    static constexpr std::array<uint16_t, 25> Tags = {
        0x0122, 0x0123,                         // GrayResponseUnit, GrayResponseCurve
        0x0129, 0x012d,                         // PageNumber, TransferFunction
        0x013e, 0x013f, 0x0141,                 // WhitePoint, PrimaryChromaticities, HalftoneHints
        0x014c, 0x014d, 0x014e, 0x0150, 0x0151, // InkSet, InkNames, NumberOfInks, DotRange, TargetPrinter
        0x0154, 0x0155, 0x0156,                 // SMinSampleValue, SMaxSampleValue, TransferRange
        0x0157, 0x0158, 0x0159, 0x015a,         // ClipPath, XClipPathUnits, YClipPathUnits, Indexed
        0x0214,                                 // ReferenceBlackWhite
        0x828d, 0x828e,                         // CFARepeatPatternDim, CFAPattern
        0x8824, 0x8828, 0x9217};                // SpectralSensitivity, OECF, SensingMethod
    return std::find(Tags.begin(), Tags.end(), tag) != Tags.end();
}

// The kept image tags of the source's first directory as entries in the host's byte order.
// ReferenceBlackWhite only from an RGB source: for YCbCr it describes samples the load converts.
std::vector<TiffEntry> KeptImageEntries(const Exiv2::ExifData& exif)
{
    const auto photometric = exif.findKey(Exiv2::ExifKey("Exif.Image.PhotometricInterpretation"));
    const bool rgb = photometric != exif.end() && photometric->toLong() == 2;
    const Exiv2::ByteOrder hostOrder =
        std::endian::native == std::endian::little ? Exiv2::littleEndian : Exiv2::bigEndian;
    std::vector<TiffEntry> entries;
    for (const Exiv2::Exifdatum& datum : exif) {
        const bool plainType = datum.typeId() >= Exiv2::unsignedByte && datum.typeId() <= Exiv2::tiffDouble;
        if (datum.groupName() != "Image" || !IsKeptImageTag(datum.tag()) || !plainType ||
            (datum.tag() == 0x0214 && !rgb))
            continue;
        TiffEntry entry;
        entry.tag = datum.tag();
        entry.type = uint16_t(datum.typeId());
        entry.count = uint32_t(datum.count());
        entry.value.resize(datum.size());
        datum.copy(entry.value.data(), hostOrder);
        entries.push_back(std::move(entry));
    }
    return entries;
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
        metadata[CreatorToolKey] = ProductNames::MakerAndProduct().toStdString();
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
        std::vector<unsigned char> carrier = target;
        AddTiffEntries(carrier, KeptImageEntries(from->exifData()));
        Exiv2::Image::AutoPtr to = Exiv2::ImageFactory::open(carrier.data(), long(carrier.size()));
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
