/*
 * Checks, one table row at a time, how ParseCommandLine splits an argument list between opening
 * one file and a print, DDE or registration switch that opens nothing. Each row carries the
 * arguments and the expected openFile flag and fileName. The parameterised test parses the
 * arguments and compares both fields. The suite names each generated test after its row's label.
 */
#include "router/CommandLineInfo.h"

#include <gtest/gtest.h>

namespace {

// One table row. label becomes the generated test's name, so labels must be unique and usable as
// gtest names. openFile and fileName are what ParseCommandLine must yield for arguments.
struct CommandLineCase
{
    const char* label;
    QStringList arguments;
    bool openFile;
    QString fileName;
};

// An empty fixture; each test gets its row through GetParam.
class CommandLineInfoTest : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineInfoTest, DecidesBetweenRoutingAndRegistration)
{
    const CommandLineCase& c = GetParam();
    const CommandLineInfo info = ParseCommandLine(c.arguments);
    EXPECT_EQ(info.openFile, c.openFile);
    EXPECT_EQ(info.fileName, c.fileName);
}

// Two absolute paths. Rows use them to show that only the first path counts, and that a recognised
// switch cancels opening whether it comes before or after the path.
const QString File = QStringLiteral("/home/u/Desktop/Portrait.f1s");
const QString Other = QStringLiteral("/home/u/Desktop/Other.f1s");

// The rows pin these rules. Switch words match in any case and after either / or -. A word must
// match whole, so -Regist is no switch. An unknown - switch is skipped, but an unknown /word is
// taken as the path, as is /p/x.f1s. A lone - is skipped. Once any recognised switch appears,
// openFile is false and fileName is empty.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineInfoTest,
                         testing::Values(CommandLineCase {"NoArguments", {}, false, {}},
                                         CommandLineCase {"OneFile", {File}, true, File},
                                         CommandLineCase {"RelativeFile", {"Portrait.f1s"}, true, "Portrait.f1s"},
                                         CommandLineCase {"OnlyTheFirstFileRoutes", {File, Other}, true, File},
                                         CommandLineCase {"PrintBeforeFile", {"/p", File}, false, {}},
                                         CommandLineCase {"PrintAfterFile", {File, "/p"}, false, {}},
                                         CommandLineCase {"PrintToWithHyphen", {"-pt", File, "printer"}, false, {}},
                                         CommandLineCase {"DdeAnyCase", {"/DDE"}, false, {}},
                                         CommandLineCase {"Register", {"/Register"}, false, {}},
                                         CommandLineCase {"RegserverLowerCase", {"-regserver", File}, false, {}},
                                         CommandLineCase {"Unregister", {"/unregister", File}, false, {}},
                                         CommandLineCase {"Unregserver", {"/UNREGSERVER"}, false, {}},
                                         CommandLineCase {"PerUserForms", {"/RegisterPerUser", File}, false, {}},
                                         CommandLineCase {"RegserverPerUser", {"-RegserverPerUser"}, false, {}},
                                         CommandLineCase {"UnregisterPerUser", {"/unregisterperuser"}, false, {}},
                                         CommandLineCase {"UnregserverPerUser", {"/UnregserverPerUser"}, false, {}},
                                         // An absolute path that begins like a switch word is still the file.
                                         CommandLineCase {"PathNamedLikeSwitch", {"/p/x.f1s"}, true, "/p/x.f1s"},
                                         CommandLineCase {"SlashPtIsPrintTo", {"/pt"}, false, {}},
                                         CommandLineCase {"OtherHyphenSwitchIgnored", {"-nologo", File}, true, File},
                                         CommandLineCase {"OtherSlashWordIsAPath", {"/nologo", File}, true, "/nologo"},
                                         CommandLineCase {"LoneHyphenIgnored", {"-", File}, true, File},
                                         CommandLineCase {"OnlyIgnoredSwitches", {"-nologo"}, false, {}},
                                         CommandLineCase {"PartialWordIsNoSwitch", {"-Regist", File}, true, File}),
                         [](const testing::TestParamInfo<CommandLineCase>& info) {
                             // gtest accepts only letters, digits and underscores in test names,
                             // and every label here is built from those.
                             return std::string(info.param.label);
                         });

} // namespace
