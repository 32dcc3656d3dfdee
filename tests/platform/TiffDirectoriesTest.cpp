// The directories of a TIFF beyond the first, and the tags of the first: what a load counts as a
// page and what a save keeps.
#include "platform/ImageIO.h"
#include "platform/ImageIOException.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"

#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <functional>

namespace {
const QString MultiPage = "Multi-page TIFF images are not supported.";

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
    const QString jpeg = path + ".thumb.jpg";
    WriteJpegFixture(jpeg, 8, 8, 90, 72);
    const QByteArray thumbnail = FileBytes(jpeg);
    auto image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifThumb(image->exifData())
        .setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(thumbnail.constData()), long(thumbnail.size()));
    image->writeMetadata();
}

struct LaterDirectoryCase
{
    const char* name;
    std::function<void(const QString&)> make;
    QString refusal; // empty: the file loads
};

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
        io.Load(path);
    } catch (const ImageIOException& e) {
        EXPECT_EQ(e.message, c.refusal);
        return;
    }
    ASSERT_TRUE(c.refusal.isEmpty()) << "loaded";
    ASSERT_EQ(io.image->bounds, PixelRect(0, 0, 7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            for (int s = 0; s < 3; ++s)
                ASSERT_EQ(Sample(*io.image, x, y, s), FixtureSample(x, y, s, 8));

    io.result = CopyOfBuffer(*io.image);
    io.Save(path);
    const TiffContent saved = ReadTiffContent(path);
    EXPECT_EQ(saved.directories, 1);
    EXPECT_EQ(saved.width, 7u);
}

INSTANTIATE_TEST_SUITE_P(Files, LaterDirectory, ::testing::ValuesIn(LaterDirectoryCases()),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
