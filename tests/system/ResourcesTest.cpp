/*
 * Checks the resource loader. LoadResourceData hands out a pointer and size into the resource
 * itself, while LoadResourceStream wraps a copy in a QBuffer. Missing, nameless, empty and
 * compressed resources fail with the listed code and leave the out-parameter null. Strings come
 * only from the table last given to SetResourceStringTable.
 */
#include "system/Resources.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Gives the whole file, or an empty array if it cannot be opened, so a missing data file fails the
// non-empty assertion instead of matching an empty resource.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Resources, DataIsHandedOutInPlace)
{
    const QByteArray expected = FileBytes(VELARIX_TEST_DATA "/payload.bin");
    ASSERT_FALSE(expected.isEmpty());
    const uchar* data = nullptr;
    qint64 size = 0;
    ASSERT_EQ(LoadResourceData("TEST_TYPE", "PAYLOAD", &data, &size), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), size), expected);
    const uchar* again = nullptr;
    // The size pointer may be left out here, and getting the very same address back shows the
    // bytes are not copied per call.
    ASSERT_EQ(LoadResourceData("TEST_TYPE", "PAYLOAD", &again), 0);
    EXPECT_EQ(again, data);
}

TEST(Resources, MissingEmptyAndCompressedResourcesFail)
{
    const struct
    {
        const char* type;
        const char* name;
        int result;
    } cases[] = {
        {"TEST_TYPE", "MISSING", 1814}, {"OTHER_TYPE", "PAYLOAD", 1814},   {"TEST_TYPE", "", 1814},
        {"TEST_TYPE", "EMPTY", 1812},   {"TEST_TYPE", "COMPRESSED", 1812},
    };
    for (const auto& c : cases) {
        const uchar* data = nullptr;
        EXPECT_EQ(LoadResourceData(c.type, c.name, &data), c.result) << c.name;
        EXPECT_EQ(data, nullptr);
        std::unique_ptr<QBuffer> stream;
        // The stream call reports the same failure with 0x80070000 set in its high bits, e.g. 1814
        // gives 0x80070716.
        EXPECT_EQ(static_cast<quint32>(LoadResourceStream(c.type, c.name, &stream)), 0x80070000u | c.result);
        EXPECT_EQ(stream, nullptr);
    }
}

TEST(Resources, StreamReadsACopy)
{
    std::unique_ptr<QBuffer> stream;
    ASSERT_EQ(LoadResourceStream("TEST_TYPE", "PAYLOAD", &stream), 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->readAll(), FileBytes(VELARIX_TEST_DATA "/payload.bin"));
}

TEST(Resources, StringsComeFromTheProgramsTable)
{
    // Before any table is set, and again after an empty one, an unknown id gives an empty string
    // rather than an error.
    EXPECT_EQ(LoadResourceString(156), "");
    SetResourceStringTable({{156, "Uninstall complete."}, {161, "Not an Administrator"}});
    EXPECT_EQ(LoadResourceString(156), "Uninstall complete.");
    EXPECT_EQ(LoadResourceString(161), "Not an Administrator");
    EXPECT_EQ(LoadResourceString(157), "");
    SetResourceStringTable({});
    EXPECT_EQ(LoadResourceString(156), "");
}

} // namespace
