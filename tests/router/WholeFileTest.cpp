#include "router/WholeFile.h"
#include "tests/support/SwappableFolder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The folder of the file the router replaces is swapped for a link to another folder after the
// file was judged and before the new file takes its place: the file is written in the folder it
// judged, under whatever name that folder now has, and nothing lands in the other one.
TEST(WholeFile, AReplacementStaysInTheFolderItJudgedWhenTheFolderIsSwappedForALink)
{
    const velarix::test::SwappedReplacement outcome = velarix::test::ReplaceWhileSwapped(
        velarix::test::HomeFile("swapped-routed"), "Routed.f1s", "old",
        [](const QString& path) { return ReplaceFile(path, "new", true) == ResultCode::Success; });

    EXPECT_TRUE(outcome.swapped);
    EXPECT_TRUE(outcome.replaced);
    EXPECT_EQ(outcome.otherEntries, QStringList());
    EXPECT_EQ(outcome.folderEntries, QStringList {"Routed.f1s"});
    EXPECT_EQ(outcome.contents, "new");
}

} // namespace
