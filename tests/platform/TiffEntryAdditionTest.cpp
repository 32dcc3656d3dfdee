// Entries added to the first directory of a TIFF in memory, read back with libtiff.
#include "platform/TiffEntryAddition.h"
#include "tests/platform/ImageFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Gives the values' bytes in memory order, sizeof(T) bytes for each value; for example,
// Bytes<uint32_t>({1, 4, 1, 2}) gives 16 bytes.
template <typename T>
std::vector<unsigned char> Bytes(std::initializer_list<T> values)
{
    std::vector<unsigned char> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), std::data(values), bytes.size());
    return bytes;
}

TEST(TiffEntryAddition, EntriesWhoseValueFallsShortOfTypeAndCountAreLeftOut)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.tif");
    WriteTiffFixture(path, TiffFixture());
    const QByteArray original = FileBytes(path);
    // The fixture file as a byte vector. AddTiffEntries changes it in place before it is written
    // back to the path.
    std::vector<unsigned char> file(original.begin(), original.end());

    const uint16_t shortType = 3, rationalType = 5, unknownType = 13;
    // Each entry gives a tag, a type, a count and value bytes. A rational takes two 32-bit
    // numbers, so {1, 4, 1, 2} reads back as 1/4 and 1/2. Six rationals need 48 bytes, so 8 bytes
    // or none fall short, and two shorts need 4 bytes where 2 are given.
    AddTiffEntries(file, {
                             // Kept: exactly as long as needed, in the entry and behind it.
                             {TIFFTAG_INKSET, shortType, 1, Bytes<uint16_t>({2})},
                             {TIFFTAG_WHITEPOINT, rationalType, 2, Bytes<uint32_t>({1, 4, 1, 2})},
                             // Kept: longer than needed, only the first two values count.
                             {TIFFTAG_HALFTONEHINTS, shortType, 2, Bytes<uint16_t>({10, 245, 7})},
                             // Left out: empty, short, of no known type.
                             {TIFFTAG_PRIMARYCHROMATICITIES, rationalType, 6, {}},
                             {TIFFTAG_REFERENCEBLACKWHITE, rationalType, 6, Bytes<uint32_t>({0, 1})},
                             {TIFFTAG_PAGENUMBER, shortType, 2, Bytes<uint16_t>({1})},
                             {TIFFTAG_NUMBEROFINKS, unknownType, 1, Bytes<uint16_t>({4})},
                         });
    WriteBytes(path, QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));

    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t inkSet = 0, hintLow = 0, hintHigh = 0, pageNumber = 0, pages = 0, inks = 0;
    float* whitePoint = nullptr;
    float* values = nullptr;
    // TIFFGetField returns 1 for each kept entry and 0 for each entry left out.
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_INKSET, &inkSet), 1);
    EXPECT_EQ(inkSet, 2);
    ASSERT_EQ(TIFFGetField(tif, TIFFTAG_WHITEPOINT, &whitePoint), 1);
    EXPECT_EQ(whitePoint[0], 0.25f);
    EXPECT_EQ(whitePoint[1], 0.5f);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_HALFTONEHINTS, &hintLow, &hintHigh), 1);
    EXPECT_EQ(hintLow, 10);
    EXPECT_EQ(hintHigh, 245);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_PRIMARYCHROMATICITIES, &values), 0);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_REFERENCEBLACKWHITE, &values), 0);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &pageNumber, &pages), 0);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_NUMBEROFINKS, &inks), 0);
    TIFFClose(tif);
    // After the directory gained its entries, the pixels must still read back as the 7 by 5
    // fixture.
    const TiffContent content = ReadTiffContent(path);
    EXPECT_EQ(content.width, 7u);
    EXPECT_EQ(content.samples.size(), 7u * 5u * 3u);
}
} // namespace
