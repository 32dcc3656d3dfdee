// The program started by root with another user's environment (sudo -E) keeps its files in
// root's own folders, as under plain sudo, and reads, loads and touches nothing of the user's.
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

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

// A port of the loopback that nothing listens on now.
quint16 FreePort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    return server.serverPort();
}

bool Listens(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(velarix::test::WaitLimitMilliseconds);
}

// True when a window of the program shows on the display that DISPLAY names.
bool ShowsItsWindow()
{
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "Velarix"});
    return search.waitForFinished(velarix::test::WaitLimitMilliseconds) && search.exitCode() == 0;
}

// Her environment also names a program of hers as the address of the session's and the
// accessibility bus (the bus library starts a "unixexec:" address's program), with the accessibility
// bridge switched on, or a platform that serves root's window on a port to everyone: the program,
// shown on a display of its own, starts nothing of hers and opens no port, as under plain sudo.
TEST(RootWithAnotherUsersEnvironment, TheProgramStartsNoProgramOfTheUsersAndOpensNoPort)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const velarix::test::AnotherUsersEnvironment user(velarix::test::HomeFile("sudo-bus"),
                                                      qEnvironmentVariable("XDG_DATA_DIRS"),
                                                      qEnvironmentVariable("XDG_CONFIG_DIRS"));
    const QString tools = user.MakeFolder("tools");
    const QString marker = tools + "/started";
    const QString program = tools + "/bus";
    {
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$(id -u)\" >> '" + QFile::encodeName(marker) + "'\n");
    }
    ASSERT_EQ(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    const quint16 port = FreePort();
    const QString address = "unixexec:path=" + program;
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, QString>> variables;
        QStringList dropped;
    } cases[] = {
        {"the buses",
         {{"QT_QPA_PLATFORM", "xcb"},
          {"DBUS_SESSION_BUS_ADDRESS", address},
          {"AT_SPI_BUS_ADDRESS", address},
          {"QT_ACCESSIBILITY", "1"},
          {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}},
         {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"}},
        {"the platform", {{"QT_QPA_PLATFORM", QString("vnc:port=%1").arg(port)}}, {"QT_QPA_PLATFORM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(marker);
        std::vector<std::unique_ptr<ScopedVariable>> variables;
        for (const auto& [name, value] : c.variables)
            variables.push_back(std::make_unique<ScopedVariable>(name, value));
        QProcess display;
        display.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        ASSERT_TRUE(
            velarix::test::WaitUntil([&] { return display.canReadLine() || display.state() == QProcess::NotRunning; }));
        const QString displayNumber = QString::fromLatin1(display.readLine()).trimmed();
        ASSERT_FALSE(displayNumber.isEmpty());
        const ScopedVariable onDisplay("DISPLAY", ':' + displayNumber);
        QProcess shown;
        shown.setProcessEnvironment(user.ForPrograms());
        shown.start(VELARIX_PROGRAM, {});
        ASSERT_TRUE(shown.waitForStarted(velarix::test::WaitLimitMilliseconds));
        // Its window shows on the display, its platform and accessibility bridge made, unless the
        // platform serves it on the port instead.
        EXPECT_TRUE(velarix::test::WaitUntil(
            [&] { return ShowsItsWindow() || Listens(port) || shown.state() == QProcess::NotRunning; }));
        EXPECT_EQ(shown.state(), QProcess::Running) << shown.readAllStandardError().toStdString();
        EXPECT_FALSE(Listens(port));
        shown.terminate();
        EXPECT_TRUE(shown.waitForFinished(velarix::test::WaitLimitMilliseconds));
        display.terminate();
        EXPECT_TRUE(display.waitForFinished(velarix::test::WaitLimitMilliseconds));
        EXPECT_FALSE(QFile::exists(marker));
        const QString said = QString::fromLocal8Bit(shown.readAllStandardError());
        const QStringList dropped = velarix::test::VariablesSaidChanged(said).value("dropped");
        for (const QString& name : c.dropped)
            EXPECT_TRUE(dropped.contains(name)) << name.toStdString() << "\n" << said.toStdString();
    }
}

} // namespace
