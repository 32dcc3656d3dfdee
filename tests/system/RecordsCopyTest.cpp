#include "system/RecordsCopy.h"
#include "system/Registry.h"
#include "system/UserRuntimeFolder.h"
#include "tests/support/NoRecordsCopyInMemory.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

using velarix::test::HomeFile;
using velarix::test::ScopedVariable;

TEST(RecordsCopy, InMemoryIsNoneWhereTheProcessCannotNameItsFileInMemory)
{
    EXPECT_TRUE(RecordsCopy::InMemory("[values]\na=1\n"));
    velarix::test::NoRecordsCopyInMemory noMemory;
    EXPECT_FALSE(RecordsCopy::InMemory("[values]\na=1\n"));
}

TEST(Registry, ReadsWithoutACopyInMemoryTakeTheRuntimeFolderAndWithoutOneEndWith5)
{
    const QString key = "Software\\Quillmark\\Without Memory\\values";
    const QString file = HomeFile("config-home/Quillmark/Without Memory.conf");
    ASSERT_EQ(WriteRegistryString(key, "a", RegistryRoot::CurrentUser, "1"), 0);
    ASSERT_EQ(WriteRegistryString(key + "\\sub", "b", RegistryRoot::CurrentUser, "2"), 0);
    velarix::test::NoRecordsCopyInMemory noMemory;

    // Through a private copy in the runtime folder, which is gone again after the read.
    const QString runtime = UserRuntimeFolder();
    ASSERT_FALSE(runtime.isEmpty());
    const QStringList before = QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a"), QString("1"));
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key, "missing"), QString());
    EXPECT_EQ(EnumerateValueNames(RegistryRoot::CurrentUser, key), QStringList({"a"}));
    EXPECT_EQ(EnumerateUserSubkeys(key), QStringList({"sub"}));
    EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);

    // Without a runtime folder nothing can be read, and nothing reads as missing either.
    const QString notAFolder = HomeFile("no-cache-folder");
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    ScopedVariable noRuntime("XDG_RUNTIME_DIR", QString());
    ScopedVariable noCache("XDG_CACHE_HOME", notAFolder);
    ASSERT_EQ(UserRuntimeFolder(), QString());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadRegistryValue(RegistryRoot::CurrentUser, key, "a").has_value());
    EXPECT_FALSE(ReadRegistryValue(RegistryRoot::CurrentUser, key, "missing").has_value());
    EXPECT_FALSE(EnumerateValueNames(RegistryRoot::CurrentUser, key).has_value());
    EXPECT_FALSE(EnumerateUserSubkeys(key).has_value());
    EXPECT_EQ(WriteRegistryString(key, "c", RegistryRoot::CurrentUser, "3"), 5);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("No runtime folder of the user's own for a copy of the records " +
                          QFile::encodeName(file).toStdString()),
              std::string::npos)
        << errors;
    // A key of another form names no file: its values are missing, whatever the folders.
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, "Software\\Quillmark", "a"), QString());
}

} // namespace
