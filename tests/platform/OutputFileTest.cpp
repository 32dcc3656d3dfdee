#include "platform/OutputFile.h"
#include "platform/ImageIOException.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <thread>
#include <vector>

namespace {

constexpr size_t MiB = size_t(1) << 20;

std::vector<unsigned char> Bytes(size_t count, unsigned seed)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((i * 131 + seed * 7 + i / 4099) & 0xFF);
    return bytes;
}

QByteArray Contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

struct WriteCase
{
    const char* name;
    std::vector<size_t> appends;
    size_t patchAt; // where a 10-byte overwrite goes once the appends are done
};

// Appends that fill the large blocks exactly, cross them and end inside one; overwrites of the
// file's head, of a block already on the disk and of bytes still waiting to be written; then the
// rest of the file appended after the overwrite.
TEST(OutputFile, WritesEveryByteInPlace)
{
    const WriteCase cases[] = {
        {"SmallFile", {10, 300}, 0},
        {"ExactBlocks", {8 * MiB, 8 * MiB}, 0},
        {"CrossingBlocks", {123, 3 * MiB + 5, 7 * MiB, 9 * MiB + 1, 77}, 0},
        {"OverwriteOfAWrittenBlock", {5 * MiB, 6 * MiB, 3}, 4 * MiB - 3},
        {"OverwriteOfWaitingBytes", {5 * MiB, 6 * MiB, 3}, 10 * MiB + 1},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const WriteCase& c : cases) {
        const QString path = folder.filePath(c.name);
        QFile created(path);
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        created.write("stale contents");
        created.close();

        std::vector<unsigned char> expected;
        QFile opened(path);
        ASSERT_TRUE(opened.open(QIODevice::ReadWrite));
        OutputFile file(opened.handle());
        unsigned seed = 0;
        for (size_t count : c.appends) {
            const std::vector<unsigned char> bytes = Bytes(count, ++seed);
            file.Append(bytes.data(), bytes.size());
            expected.insert(expected.end(), bytes.begin(), bytes.end());
            EXPECT_EQ(file.Size(), expected.size()) << c.name;
        }
        const std::vector<unsigned char> patch = Bytes(10, 99);
        file.WriteAt(c.patchAt, patch.data(), patch.size());
        std::copy(patch.begin(), patch.end(), expected.begin() + ptrdiff_t(c.patchAt));
        const std::vector<unsigned char> rest = Bytes(MiB + 17, 100);
        file.Append(rest.data(), rest.size());
        expected.insert(expected.end(), rest.begin(), rest.end());
        file.Close();

        const QByteArray written = Contents(path);
        ASSERT_EQ(size_t(written.size()), expected.size()) << c.name;
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), reinterpret_cast<const unsigned char*>(written.data())))
            << c.name;
    }
}

// Threads writing their own ranges out of order, as the strips of a save are: every byte lands in
// its place and the size is the end of the furthest range.
TEST(OutputFile, ThreadsWriteTheirOwnRanges)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("ranges");
    QFile created(path);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();

    constexpr size_t Ranges = 12;
    constexpr size_t RangeBytes = MiB + 3;
    const std::vector<unsigned char> expected = Bytes(Ranges * RangeBytes, 5);
    QFile opened(path);
    ASSERT_TRUE(opened.open(QIODevice::ReadWrite));
    OutputFile file(opened.handle());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (size_t i = t; i < Ranges; i += 4) {
                const size_t r = Ranges - 1 - i;
                file.WriteAt(r * RangeBytes, expected.data() + r * RangeBytes, RangeBytes);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(file.Size(), expected.size());
    file.Close();

    const QByteArray written = Contents(path);
    ASSERT_EQ(size_t(written.size()), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const unsigned char*>(written.data())));
}

// A file that cannot be emptied (open only for reading) is refused, and the copy of its descriptor
// is closed again: a thousand refusals leave no descriptor behind.
TEST(OutputFile, ARefusedFileLeavesNoDescriptorOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("read-only");
    QFile created(path);
    ASSERT_TRUE(created.open(QIODevice::WriteOnly));
    created.close();
    QFile opened(path);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const auto openDescriptors = [] {
        int count = 0;
        for (int fd = 0; fd < 65536; ++fd)
            count += ::fcntl(fd, F_GETFD) != -1;
        return count;
    };

    const int before = openDescriptors();
    for (int i = 0; i < 1000; ++i)
        EXPECT_THROW(OutputFile file(opened.handle()), ImageIOException);
    EXPECT_EQ(openDescriptors(), before);
}

} // namespace
