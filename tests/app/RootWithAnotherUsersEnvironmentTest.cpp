// The program started by root with another user's environment (sudo -E) keeps its files in
// root's own folders, as under plain sudo, and reads, loads and touches nothing of the user's.
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using velarix::test::ScopedVariable;

TEST(RootWithAnotherUsersEnvironment, TheProgramStartsInRootsOwnFoldersAndLoadsNothingOfTheUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const velarix::test::AnotherUsersEnvironment user(velarix::test::HomeFile("sudo-program"),
                                                      qEnvironmentVariable("XDG_DATA_DIRS"),
                                                      qEnvironmentVariable("XDG_CONFIG_DIRS"));
    // Her style, named as the style to use, in her plugin folder.
    const QString plugins = user.MakeFolder("plugins");
    const QString styles = user.MakeFolder("plugins/styles");
    const QString plugin = styles + "/libquillmarkmarker.so";
    ASSERT_TRUE(QFile::copy(VELARIX_MARKER_STYLE, plugin));
    ASSERT_EQ(::chown(QFile::encodeName(plugin).constData(), 65534, 65534), 0);
    // The other folder variables, and those through which Qt, GLib/GTK or the loader load code,
    // name folders of hers too.
    std::vector<std::unique_ptr<ScopedVariable>> variables;
    const std::pair<const char*, QString> named[] = {
        {"XDG_STATE_HOME", user.MakeFolder("home/.local/state")},
        {"TMPDIR", user.MakeFolder("tmp")},
        {"QT_PLUGIN_PATH", plugins},
        {"QT_STYLE_OVERRIDE", "quillmarkmarker"},
        {"QT_QPA_PLATFORM_PLUGIN_PATH", user.MakeFolder("platforms")},
        {"QT_QPA_PLATFORMTHEME", "quillmarkmarker"},
        {"QML2_IMPORT_PATH", user.MakeFolder("qml")},
        {"GIO_EXTRA_MODULES", user.MakeFolder("gio")},
        {"GTK_PATH", user.MakeFolder("gtk")},
        {"GTK_MODULES", "quillmarkmarker"},
        {"LD_LIBRARY_PATH", user.MakeFolder("lib")},
    };
    for (const auto& [name, value] : named)
        variables.push_back(std::make_unique<ScopedVariable>(name, value));
    const QMap<QString, QString> before = user.Snapshot();

    QProcess program;
    program.setProcessEnvironment(user.ForPrograms());
    program.start(VELARIX_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(velarix::test::WaitLimitMilliseconds));
    // The first copy keeps its hand-over list in the runtime folder below root's own cache.
    const QDir runtime(velarix::test::RootsHome() + "/.cache/Quillmark/runtime");
    EXPECT_TRUE(velarix::test::WaitUntil([&] {
        return !runtime.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty() ||
               program.state() == QProcess::NotRunning;
    }));
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(velarix::test::WaitLimitMilliseconds));

    EXPECT_FALSE(QFile::exists(styles + "/loaded"));
    EXPECT_EQ(user.Snapshot(), before);
    // One line names what was replaced, removed and dropped.
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    const QMap<QString, QStringList> changed = velarix::test::VariablesSaidChanged(said);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR",
                             "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"})
        EXPECT_TRUE(changed.value("replaced").contains(name)) << name << "\n" << said.toStdString();
    EXPECT_EQ(changed.value("removed"), QStringList {"XDG_RUNTIME_DIR"}) << said.toStdString();
    for (const char* name :
         {"QT_PLUGIN_PATH", "QT_STYLE_OVERRIDE", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORMTHEME",
          "QML2_IMPORT_PATH", "GIO_EXTRA_MODULES", "GTK_PATH", "GTK_MODULES", "LD_LIBRARY_PATH", "LD_PRELOAD"})
        EXPECT_TRUE(changed.value("dropped").contains(name)) << name << "\n" << said.toStdString();
}

} // namespace
