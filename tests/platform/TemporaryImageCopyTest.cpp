#include "platform/TemporaryImageCopy.h"

#include "platform/ImageIOException.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/ImageIOTestSupport.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <new>
#include <optional>

#include <unistd.h>

namespace {

// The descriptors of this process open on files in the folder or below, files that lost their name
// included.
int DescriptorsBelow(const QString& folder)
{
    int count = 0;
    for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName("/proc/self/fd/" + fd).constData(), target, sizeof target);
        if (length > 0 && QFile::decodeName(QByteArray(target, length)).startsWith(folder + '/'))
            ++count;
    }
    return count;
}

// Copies the photo as a save does, leaving the copy in the temporary folder also when the save
// fails; answers "copied" or how it failed. Only making the copy may run out of memory.
QString CopyAndLeave(const QString& photo)
{
    std::optional<TemporaryImageCopy> copy;
    try {
        copy.emplace(photo);
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    QString outcome = "copied";
    try {
        copy->Finish();
    } catch (const ImageIOException& failure) {
        outcome = failure.message;
    }
    copy->LeaveAs("tif");
    return outcome;
}

// Whichever allocation of the calling thread fails, a copy through the buffer, as between two file
// systems, ends with std::bad_alloc before it begins, or as without the failure: whole, or with the
// copy's code when the buffer cannot be had. A copy left in the temporary folder is whole, leaving
// it throws nothing, and no descriptor stays open.
TEST(TemporaryImageCopy, EachAllocationOfTheCallingThreadFailingInTurn)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.tif");
    QByteArray bytes;
    for (int i = 0; i < 300000; ++i)
        bytes += char(i * 7 % 251);
    WriteBytes(photo, bytes);
    const QString left = QDir::tempPath() + "/quillmark_tmp_image.tif";
    CopyThroughBufferForTesting(true);
    for (const bool bufferCanBeHad : {true, false}) {
        SCOPED_TRACE(bufferCanBeHad ? "with the buffer" : "without the buffer");
        const QString unfailed = bufferCanBeHad ? QString("copied") : CodeText(7);
        int failures = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            QFile::remove(left);
            velarix::test::FailAllocationsOfAtLeast(bufferCanBeHad ? 0 : size_t(4) << 20);
            velarix::test::FailNthAllocationOnThisThread(n);
            const QString outcome = CopyAndLeave(photo);
            const bool failed = velarix::test::ArmedAllocationFailed();
            velarix::test::FailNthAllocationOnThisThread(0);
            velarix::test::FailAllocationsOfAtLeast(0);
            EXPECT_TRUE(outcome == unfailed || (failed && outcome == "out of memory")) << outcome.toStdString();
            if (QFile::exists(left)) {
                EXPECT_TRUE(bufferCanBeHad && FileBytes(left) == bytes);
            }
            // The photo and the copies are in the temporary folder; a copy replaced is closed in the
            // background.
            ASSERT_TRUE(velarix::test::WaitUntil([&] { return DescriptorsBelow(QDir::tempPath()) == 0; }));
            if (!failed) {
                EXPECT_EQ(FileBytes(left), bufferCanBeHad ? bytes : QByteArray());
                break;
            }
            ++failures;
        }
        EXPECT_GT(failures, 1);
    }
    CopyThroughBufferForTesting(false);
}

} // namespace
