#include "router/RememberedFolder.h"
#include "router/SortwickApp.h"
#include "tests/router/RouterFixture.h"
#include "tests/support/NoRecordsCopyInMemory.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <string>

namespace {

using RememberedFolderTest = RouterTest;

// The folder chooser of a sibling product's setting preselects the remembered folder, which is read
// through a copy in the runtime folder where none can be made in memory; a remembered folder that
// cannot be read at all preselects nothing and is said on stderr.
TEST_F(RememberedFolderTest, IsReadWithoutACopyInMemoryAndAFailedReadIsSaid)
{
    const QString source = sourceFolder + "/Sibling.f1s";
    WriteBytes(source, Utf16LittleEndian("<setting set=\"Glimmerbox 4000\" filter=\"Soft Focus\"/>"));
    const QString chosen = velarix::test::HomeFile("Glimmer box");
    WriteRememberedFolder(chosen);
    velarix::test::NoRecordsCopyInMemory noMemory;
    SortwickApp().RouteSettingFile(source);
    ASSERT_EQ(prompts.folderQuestions.size(), 1);
    EXPECT_EQ(prompts.folderQuestions.at(0).preselected, chosen);

    const QString notAFolder = velarix::test::HomeFile("not-a-folder");
    QFile(notAFolder).open(QIODevice::WriteOnly);
    velarix::test::ScopedVariable noRuntime("XDG_RUNTIME_DIR", QString());
    velarix::test::ScopedVariable noCache("XDG_CACHE_HOME", notAFolder);
    testing::internal::CaptureStderr();
    SortwickApp().RouteSettingFile(source);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(prompts.folderQuestions.size(), 2);
    EXPECT_EQ(prompts.folderQuestions.at(1).preselected, "");
    EXPECT_NE(errors.find("The remembered folder could not be read (error 5)"), std::string::npos) << errors;
}

} // namespace
