#include "system/DesktopTool.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Writes an executable shell script with the body: a stand-in for a desktop tool.
void WriteToolScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0700), 0);
}

// A missing folder holds no database to update, so the tool is not run; where the folder would be
// made in one that every user may write, the tool is refused as it is for such a folder itself.
TEST(DesktopTool, MissingFolderIsNothingToUpdateWhereItsPlaceIsTrusted)
{
    const QString base = velarix::test::HomeFile("desktop-tool-missing");
    const QString openToAll = base + "/open to all";
    ASSERT_TRUE(QDir().mkpath(openToAll));
    ASSERT_EQ(::chmod(QFile::encodeName(openToAll).constData(), 0777), 0);
    const QString ran = base + "/ran";
    WriteToolScript(base + "/tool", "touch '" + QFile::encodeName(ran) + "'\n");
    const struct
    {
        const char* name;
        QString folder;
        bool result;
    } cases[] = {
        {"in a trusted folder", base + "/applications", true},
        {"in a folder every user may write", openToAll + "/applications", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ran);
        EXPECT_EQ(RunDesktopTool(base + "/tool", c.folder), c.result);
        EXPECT_FALSE(QFileInfo::exists(ran));
    }
}

} // namespace
