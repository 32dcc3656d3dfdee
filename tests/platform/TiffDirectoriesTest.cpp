// The directories of a TIFF beyond the first, and the tags of the first: what a load counts as a
// page and what a save keeps.
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace {
// The exact refusal a load throws when the second directory is a full page; the SecondPage case
// compares against it word for word.
const QString MultiPage = "Multi-page TIFF images are not supported.";

// Fixture settings for a file with the given number of pages and the given reducedSecondPage
// choice. All other settings keep the TiffFixture defaults.
TiffFixture Pages(int pages, bool reducedSecondPage)
{
    TiffFixture fixture;
    fixture.pages = pages;
    fixture.reducedSecondPage = reducedSecondPage;
    return fixture;
}

// An Exif thumbnail as exiv2 writes it into a TIFF: a second directory holding a JPEG, without
// the image size that libtiff requires.
void AddExifThumbnail(const QString& path)
{
    // The JPEG is written beside the TIFF and read back as bytes, so that its contents can be
    // handed to exiv2's buffer form of setJpegThumbnail.
    const QString jpeg = path + ".thumb.jpg";
    WriteJpegFixture(jpeg, 8, 8, 90, 72);
    const QByteArray thumbnail = FileBytes(jpeg);
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifThumb(image->exifData())
        .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), long(thumbnail.size()));
    image->writeMetadata();
}

// One file shape. make writes the file at the given path. refusal is the exact message the load
// must throw, or empty when the load must succeed.
struct LaterDirectoryCase
{
    const char* name;
    std::function<void(const QString&)> make;
    QString refusal; // empty: the file loads
};

// Four shapes of what follows the first directory. Only a second full page is refused; each of the
// others must load its first page and then save it alone.
std::vector<LaterDirectoryCase> LaterDirectoryCases()
{
    return {
        {"ExifThumbnail",
         [](const QString& p) {
             WriteTiffFixture(p, TiffFixture());
             AddExifThumbnail(p);
         },
         {}},
        {"ReducedResolution", [](const QString& p) { WriteTiffFixture(p, Pages(2, true)); }, {}},
        // libtiff writes each directory after its pixels, so the second one ends the file.
        {"BrokenLaterDirectory",
         [](const QString& p) {
             WriteTiffFixture(p, Pages(2, false));
             const QByteArray bytes = FileBytes(p);
             // The 30 bytes are cut from that last directory, so the first page and its directory
             // are left in place.
             WriteBytes(p, bytes.left(bytes.size() - 30));
         },
         {}},
        {"SecondPage", [](const QString& p) { WriteTiffFixture(p, Pages(2, false)); }, MultiPage},
    };
}

class LaterDirectory : public ::testing::TestWithParam<LaterDirectoryCase>
{
};

TEST_P(LaterDirectory, LoadsTheFirstPageUnlessASecondFullPageFollows)
{
    const LaterDirectoryCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    c.make(path);

    ImageIO io(std::chrono::milliseconds(0));
    try {
        // A throw is checked against refusal and ends the test. A case that must load fails here
        // unless the message is empty.
        io.Load(path);
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.message, c.refusal);
        return;
    }
    // This is reached only when the load succeeded, so a case that must be refused fails here.
    ASSERT_TRUE(c.refusal.isEmpty()) << "loaded";
    // The first page is the 7 by 5 fixture with three 8-bit samples per pixel, each compared with
    // FixtureSample.
    ASSERT_EQ(io.image->bounds, PixelRect(0, 0, 7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int s = 0; s < 3; ++s)
                ASSERT_EQ(Sample(*io.image, x, y, s), FixtureSample(x, y, s, 8));

    // An unchanged copy of the loaded pixels is saved over the source. The saved file must hold
    // one directory, so nothing after the first page is carried over.
    io.result = CopyOfBuffer(*io.image);
    io.Save(path);
    const TiffContent saved = ReadTiffContent(path);
    EXPECT_EQ(saved.directories, 1);
    EXPECT_EQ(saved.width, 7u);
}

// The case name becomes the parameter name of each run, so a failure names the file shape.
INSTANTIATE_TEST_SUITE_P(Files, LaterDirectory, ::testing::ValuesIn(LaterDirectoryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Colour and page tags written into the first directory with libtiff.
void AddFirstDirectoryTags(const QString& path)
{
    // The file is opened for update: the tags are set on the first directory as read, and
    // TIFFRewriteDirectory writes that directory anew.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r+");
    ASSERT_NE(tif, nullptr);
    float whitePoint[2] = {0.3127f, 0.329f};
    float primaries[6] = {0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
    float referenceBlackWhite[6] = {0.0f, 255.0f, 128.0f, 255.0f, 128.0f, 255.0f};
    // There are 256 entries at i * 257 / 2; for example, transfer[255] = 65535 / 2 = 32767. The
    // same table serves all three channels.
    std::vector<uint16_t> transfer(256);
    for (size_t i = 0; i < transfer.size(); ++i)
        transfer[i] = uint16_t(i * 257 / 2);
    TIFFSetField(tif, TIFFTAG_WHITEPOINT, whitePoint);
    TIFFSetField(tif, TIFFTAG_PRIMARYCHROMATICITIES, primaries);
    TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, referenceBlackWhite);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(0), uint16_t(1));
    TIFFSetField(tif, TIFFTAG_TRANSFERFUNCTION, transfer.data(), transfer.data(), transfer.data());
    TIFFSetField(tif, TIFFTAG_HALFTONEHINTS, uint16_t(10), uint16_t(245));
    ASSERT_TRUE(TIFFRewriteDirectory(tif));
    TIFFClose(tif);
}

// Returns "<missing>" when exiv2 finds no such key. A key that is present but whose value cannot
// be read comes back as "" instead, which the last test relies on.
std::string ExifText(const QString& path, const char* key)
{
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    const Exiv2::ExifData& exif = image->exifData();
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? std::string("<missing>") : found->toString();
}

TEST(TiffTags, NeutralSaveKeepsTheTagsOfTheFirstDirectoryThatStillHold)
{
    // These tags must come through a neutral save unchanged: the colour and page tags of the first
    // directory, the fixture's descriptive tags and one Exif photo tag.
    const char* const kept[] = {
        "Exif.Image.WhitePoint",       "Exif.Image.PrimaryChromaticities", "Exif.Image.PageNumber",
        "Exif.Image.TransferFunction", "Exif.Image.HalftoneHints",         "Exif.Image.Make",
        "Exif.Image.Artist",           "Exif.Image.ImageDescription",      "Exif.Photo.ExposureTime",
    };
    // Each source gets its own temporary folder. The YCbCr source is also JPEG-compressed.
    for (const bool ycbcr : {false, true}) {
        SCOPED_TRACE(ycbcr ? "YCbCr source" : "RGB source");
        QTemporaryDir dir;
        const QString path = dir.filePath("photo.tif");
        TiffFixture fixture;
        fixture.width = 16;
        fixture.height = 16;
        fixture.descriptiveTags = true;
        if (ycbcr) {
            fixture.photometric = PHOTOMETRIC_YCBCR;
            fixture.compression = COMPRESSION_JPEG;
        }
        WriteTiffFixture(path, fixture);
        AddFirstDirectoryTags(path);
        AddMetadataFixture(path);
        // Every kept tag must be present before the save; otherwise an equal "<missing>" after the
        // save would prove nothing.
        std::vector<std::string> before;
        for (const char* key : kept) {
            before.push_back(ExifText(path, key));
            ASSERT_NE(before.back(), "<missing>") << key;
        }
        ASSERT_NE(ExifText(path, "Exif.Image.ReferenceBlackWhite"), "<missing>");
        const std::string referenceBlackWhite = ExifText(path, "Exif.Image.ReferenceBlackWhite");

        ImageIO io(std::chrono::milliseconds(0));
        io.Load(path);
        // The buffer is copied unchanged, so the save has no edit to apply.
        io.result = CopyOfBuffer(*io.image);
        io.Save(path);

        for (size_t i = 0; i < std::size(kept); ++i)
            EXPECT_EQ(ExifText(path, kept[i]), before[i]) << kept[i];
        // Of a YCbCr source it describes samples that the load converted to RGB.
        EXPECT_EQ(ExifText(path, "Exif.Image.ReferenceBlackWhite"), ycbcr ? "<missing>" : referenceBlackWhite);
        // Whatever the source, the saved file is RGB: it has no subsampling tag, and its
        // photometric interpretation is 2.
        EXPECT_EQ(ExifText(path, "Exif.Image.YCbCrSubSampling"), "<missing>");
        EXPECT_EQ(ExifText(path, "Exif.Image.PhotometricInterpretation"), "2");
        // A fresh load of the saved file must still give the whole 16 by 16 image.
        ImageIO again(std::chrono::milliseconds(0));
        again.Load(path);
        EXPECT_EQ(again.image->bounds, PixelRect(0, 0, 16, 16));
    }
}

TEST(TiffTags, AKeptTagWhoseValueCannotBeReadIsLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    TiffFixture fixture;
    fixture.descriptiveTags = true;
    WriteTiffFixture(path, fixture);
    AddFirstDirectoryTags(path);
    // The value offset of the primaries entry is patched so that its value cannot be read; exiv2
    // then reads it as "", as the next line asserts.
    PatchTiffValueOffset(path, TIFFTAG_PRIMARYCHROMATICITIES, 0x7ffffff0);
    ASSERT_EQ(ExifText(path, "Exif.Image.PrimaryChromaticities"), "");
    const std::string whitePoint = ExifText(path, "Exif.Image.WhitePoint");

    ImageIO io(std::chrono::milliseconds(0));
    io.Load(path);
    io.result = CopyOfBuffer(*io.image);
    // The save must leave out only the unreadable tag. The white point and the make still come
    // through, and the pixels stay whole.
    io.Save(path);

    EXPECT_EQ(ExifText(path, "Exif.Image.PrimaryChromaticities"), "<missing>");
    EXPECT_EQ(ExifText(path, "Exif.Image.WhitePoint"), whitePoint);
    EXPECT_EQ(ExifText(path, "Exif.Image.Make"), "Maker");
    const TiffContent saved = ReadTiffContent(path);
    // Samples are stored pixel by pixel, three per pixel and 21 per row of 7 pixels. For example,
    // sample 25 is channel 25 % 3 = 1 of pixel (25 / 3 % 7, 25 / 21) = (1, 1).
    ASSERT_EQ(saved.samples.size(), 7u * 5u * 3u);
    for (uint32_t i = 0; i < saved.samples.size(); ++i)
        ASSERT_EQ(saved.samples[i], FixtureSample(i / 3 % 7, i / 21, i % 3, 8)) << i;
}
} // namespace
