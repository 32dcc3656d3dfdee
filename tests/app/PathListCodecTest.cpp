/*
 * Checks a binary list of paths: a 4-byte big-endian count, then for each path a 4-byte big-endian
 * byte length and that many bytes of UTF-16 big-endian text. The tests pin the exact bytes
 * written, read a list back, and show that decoding stops where the bytes end and drops entries
 * that cannot be handed over as paths.
 */
#include "app/PathListCodec.h"

#include <gtest/gtest.h>

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

TEST(PathListCodec, WritesCountLengthsAndUtf16BigEndian)
{
    // count 2; "a/" = 4 bytes 00 61 00 2F; "\u00e9" = 2 bytes 00 E9
    const QByteArray expected = Bytes({0, 0, 0, 2, 0, 0, 0, 4, 0, 0x61, 0, 0x2F, 0, 0, 0, 2, 0, 0xE9});
    EXPECT_EQ(EncodePathList({"a/", QString(QChar(0xE9))}), expected);
    EXPECT_EQ(EncodePathList({}), Bytes({0, 0, 0, 0}));
}

TEST(PathListCodec, ReadsWhatItWritesIgnoringTrailingBytes)
{
    const QStringList paths {"/photos/DSC_0001.JPG", QString::fromUtf8("/фото/b.tif")};
    // The 100 bytes after the encoded list are never read, because decoding stops once the counted
    // paths are read.
    QByteArray bytes = EncodePathList(paths) + QByteArray(100, 'x');
    EXPECT_EQ(DecodePathList(bytes.constData(), bytes.size()), paths);
}

TEST(PathListCodec, StopsAtTheEndOfTheBytesWithoutAllocatingClaimedSizes)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // Each case gives back only the paths whose bytes are fully present. A count of 0xFFFFFFFE
    // still yields just the one path that follows it. A length that runs past the end, or a length
    // that is odd, ends decoding with what was read so far.
    const Case cases[] = {
        {"empty", QByteArray(), {}},
        {"count cut short", Bytes({0, 0}), {}},
        {"huge count, one path", Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 2, 0, 0x2F}), {"/"}},
        {"length beyond the bytes", Bytes({0, 0, 0, 2, 0, 0, 0, 2, 0, 0x2F, 0x7F, 0xFF, 0xFF, 0xF0, 0, 0x62}), {"/"}},
        {"odd length", Bytes({0, 0, 0, 1, 0, 0, 0, 3, 0, 0x2F, 0}), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodePathList(c.bytes.constData(), c.bytes.size()), c.expected) << c.name;
}

TEST(PathListCodec, DropsEntriesThatCannotBeHandedOverPaths)
{
    // A segment filled with empty entries: count 262,143, then 262,143 lengths of 0.
    QByteArray empties = Bytes({0, 3, 0xFF, 0xFF});
    empties += QByteArray(262143 * 4, '\0');
    ASSERT_EQ(empties.size(), 1048576);
    EXPECT_EQ(DecodePathList(empties.constData(), empties.size()), QStringList());

    const QString missing = "/no/such/folder/photo.tif";
    const QString withNul = QString("/photos/a") + QChar(0) + "b.tif";
    QByteArray bytes = EncodePathList(
        {"", QString(), "photo.tif", "../up.tif", "~/home.tif", ":/resource.tif", withNul, missing, "C:/windows.tif"});
    // Only the absolute path is kept, even though no such file exists. The empty, null, relative,
    // tilde, resource, NUL-holding and drive-letter entries are all dropped.
    EXPECT_EQ(DecodePathList(bytes.constData(), bytes.size()), QStringList {missing});
}

} // namespace
