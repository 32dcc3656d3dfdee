#include "system/ReplacementFile.h"
#include "system/RecordsFile.h"
#include "system/WholeRegularFile.h"
#include "tests/support/SwappableFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace {

using velarix::test::HomeFile;
using velarix::test::ReplaceWhileSwapped;
using velarix::test::SwappedReplacement;

// The file's folder is swapped for a link to another folder after the file was judged and before
// the new file takes its place: the replacement stays in the folder it judged, under whatever name
// that folder now has, and nothing lands in the other one.
TEST(ReplacementFile, StaysInTheFolderItJudgedWhenTheFolderIsSwappedForALink)
{
    const struct
    {
        const char* name;
        std::function<bool(const QString& path)> replace;
        QByteArray expected;
    } cases[] = {
        {"records",
         [](const QString& path) {
             return RecordsFile(path).Change(
                        [](QSettings& records) {
                            records.setValue("values/a", 2);
                            return 0;
                        },
                        false) == 0;
         },
         "[values]\na=2\n"},
        {"a public file", [](const QString& path) { return ReplaceWholeRegularFile(path, "new\n", 0644) == 0; },
         "new\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SwappedReplacement outcome = ReplaceWhileSwapped(HomeFile(QStringLiteral("swapped-%1").arg(c.name)),
                                                               "file", "[values]\na=1\n", c.replace);
        EXPECT_TRUE(outcome.swapped);
        EXPECT_TRUE(outcome.replaced);
        EXPECT_EQ(outcome.otherEntries, QStringList());
        EXPECT_TRUE(outcome.folderEntries.contains("file"));
        EXPECT_EQ(outcome.contents, c.expected);
    }
}

} // namespace
