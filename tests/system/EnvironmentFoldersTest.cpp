#include "system/EnvironmentFolders.h"

#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using velarix::test::HomeFile;
using velarix::test::RootsHome;
using velarix::test::ScopedVariable;

QString MakeFolder(const QString& name, uid_t owner, mode_t mode)
{
    const QString folder = HomeFile(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), owner, owner), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
    return folder;
}

// Root with another user's environment keeps each variable that names a folder or file of root's
// own, and puts what plain sudo would give in place of one that another user controls.
TEST(EnvironmentFolders, AsRootTheEnvironmentKeepsOnlyFoldersAndFilesThatNoOtherUserControls)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString users = MakeFolder("environment-of-nobody", 65534, 0755);
    const QString roots = MakeFolder("environment-of-root", 0, 0700);
    const QString sticky = MakeFolder("environment-sticky", 0, 01777);
    const QString groupWritable = MakeFolder("environment-group-writable", 0, 0775);
    const struct
    {
        const char* variable;
        QString value;
        std::optional<QString> kept;
    } cases[] = {
        {"XDG_CONFIG_HOME", users + "/config", RootsHome() + "/.config"},
        {"XDG_CACHE_HOME", groupWritable + "/cache", RootsHome() + "/.cache"},
        {"XDG_DATA_HOME", roots + "/data", roots + "/data"},
        {"XDG_RUNTIME_DIR", users + "/runtime", std::nullopt},
        {"TMPDIR", users, "/tmp"},
        {"TMPDIR", sticky, sticky},
        {"QUILLMARK_OPT_DIR", users + "/opt", "/opt"},
        {"QUILLMARK_SYSTEM_DATA_DIR", users + "/share", "/usr/local/share"},
        {"QUILLMARK_SYSTEM_CONFIG_DIR", users + "/xdg", "/etc/xdg"},
        {"QUILLMARK_SYSTEM_DATA_DIR", roots + "/share", roots + "/share"},
        {"XDG_DATA_DIRS", users + "/share:" + roots + "/share", roots + "/share"},
        {"XDG_CONFIG_DIRS", users + "/xdg", "/etc/xdg"},
        {"QUILLMARK_PROMPT_LOG", users + "/prompts.log", std::nullopt},
        {"QUILLMARK_PROMPT_SCRIPT", roots + "/script", roots + "/script"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value.toStdString());
        const ScopedVariable variable(c.variable, c.value);
        testing::internal::CaptureStderr();
        KeepRootInItsOwnFolders();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(qEnvironmentVariableIsSet(c.variable), c.kept.has_value());
        EXPECT_EQ(qEnvironmentVariable(c.variable), c.kept.value_or(QString()));
        // What is not kept is said, naming the variable and its folder.
        const bool changed = c.kept != c.value;
        EXPECT_EQ(said.find(std::string(c.variable) + "=") != std::string::npos, changed) << said;
    }
}

} // namespace
