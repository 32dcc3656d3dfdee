// The program started by root with another user's environment (sudo -E) keeps its files in
// root's own folders, as under plain sudo, and reads, loads and touches nothing of the user's.
#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/PrivateMounts.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>
#include <pwd.h>
#include <sys/stat.h>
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

// Starts an X server of its own; its display's name (":N"), or an empty one when it did not start.
QString StartDisplay(QProcess& display)
{
    display.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    velarix::test::WaitUntil([&] { return display.canReadLine() || display.state() == QProcess::NotRunning; });
    const QString number = QString::fromLatin1(display.readLine()).trimmed();
    return number.isEmpty() ? QString() : ':' + number;
}

// Writes a shell script that runs the commands, which everyone may run.
void WriteScript(const QString& path, const QByteArray& commands)
{
    const QByteArray text = "#!/bin/sh\n" + commands + '\n';
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly) && script.write(text) == text.size());
    script.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
}

QString Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// The platform theme plug-ins that the running process has loaded.
QStringList LoadedThemePlugins(qint64 process)
{
    QFile maps(QString("/proc/%1/maps").arg(process));
    EXPECT_TRUE(maps.open(QIODevice::ReadOnly));
    QStringList loaded;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/platformthemes/"))
            loaded << QString::fromLocal8Bit(line.mid(line.indexOf('/')));
    }
    loaded.removeDuplicates();
    return loaded;
}

// The machine's id in the private mount namespace, as the bus library and dbus-launch read it.
constexpr char MachineId[] = "5e1a6b0c3d2f4e8a9b7c6d5e4f3a2b1c";

// The program started as plain sudo starts it (in an environment of only the display and the mark of
// sudo) on a machine that has dbus-launch, in a private mount namespace. There a program of the
// test's in /usr/bin stands in for dbus-launch: it leaves a mark and answers the bus library as
// dbus-launch would from what the display announces. The machine's id, without which the bus library
// launches nothing, is the test's, in /var/lib/dbus; root's home is a folder of the test's; and all
// but the test's home is read-only. The program started is a copy in the test's folder, since the
// build may lie in the root's home that the namespace hides.
struct PlainSudoWithDbusLaunch
{
    PlainSudoWithDbusLaunch(const QString& folder, const QString& machinesRootsHome)
        : folder(folder)
        , mark(folder + "/started")
        , machinesRootsHome(machinesRootsHome)
        , program(folder + "/quillmark-velarix3")
    {
        EXPECT_TRUE(QDir().mkpath(folder + "/bin") && QDir().mkpath(folder + "/var-lib/dbus"));
        WriteScript(folder + "/bin/dbus-launch", "echo \"$(id -u)\" >> '" + QFile::encodeName(mark) + "'\nexec '" +
                                                     VELARIX_BUS_ON_DISPLAY + "' \"$@\"");
        const QByteArray id = QByteArray(MachineId) + '\n';
        QFile file(folder + "/var-lib/dbus/machine-id");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(id) == id.size());
        EXPECT_TRUE(QFile::copy(VELARIX_PROGRAM, program));
    }

    // The shell commands, run in the new namespace, that mount it and start the program on the display,
    // with the desktop's name that sudo keeps where one is given.
    QString Commands(const QString& display, const QString& desktop) const
    {
        return QString("mount -t overlay overlay -o 'lowerdir=%1/bin:/usr/bin' /usr/bin && "
                       "mount -t overlay overlay -o 'lowerdir=%1/var-lib:/var/lib' /var/lib && "
                       "mount --bind '%2' '%2' && mount --bind '%3' '%4' && mount -o remount,bind,ro / && "
                       "exec env -i DISPLAY=%5 SUDO_UID=65534 %6 '%7'")
            .arg(folder, velarix::test::TestHome(), velarix::test::RootsHome(), machinesRootsHome, display,
                 desktop.isEmpty() ? QString() : "XDG_CURRENT_DESKTOP=" + desktop, program);
    }

    QString folder;
    // Where the stand-in leaves its mark: the user it ran as.
    QString mark;
    QString machinesRootsHome;
    // The copy of the program that runs there.
    QString program;
};

// Her environment also names a program of hers as the address of the session's and the
// accessibility bus (the bus library starts a "unixexec:" address's program), with the accessibility
// bridge switched on, or a platform that serves root's window on a port to everyone: the program,
// shown on a display of its own, starts nothing of hers and opens no port, as under plain sudo.
// The display announces her program too, as any client of it may: as the session bus's, in a window
// that owns the selection from which dbus-launch answers the bus library when no address is set, and
// as the accessibility bus's, on the root window, where Qt's bridge looks once it has a session bus
// and GTK's at once; and it names her module among the desktop's settings, which GTK loads.
// Started as plain sudo starts it, where dbus-launch is at hand, the program starts neither
// dbus-launch nor her program.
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
    WriteScript(program, "echo \"$(id -u)\" >> '" + QFile::encodeName(marker) + "'");
    ASSERT_EQ(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
    // Her module, which leaves the file "loaded" beside itself when a program loads it.
    const QString module = tools + "/libquillmarkmarker.so";
    const QString moduleMark = tools + "/loaded";
    ASSERT_TRUE(QFile::copy(VELARIX_MARKER_STYLE, module));
    ASSERT_EQ(::chown(QFile::encodeName(module).constData(), 65534, 65534), 0);
    const quint16 port = FreePort();
    const QString address = "unixexec:path=" + program;
    const passwd* root = ::getpwuid(0);
    ASSERT_TRUE(root && root->pw_dir);
    const PlainSudoWithDbusLaunch plainSudo(velarix::test::HomeFile("sudo-bus-dbus-launch"),
                                            QFile::decodeName(root->pw_dir));

    QProcess display;
    const QString displayName = StartDisplay(display);
    ASSERT_FALSE(displayName.isEmpty());
    const ScopedVariable onDisplay("DISPLAY", displayName);
    QProcess announcer;
    announcer.start(VELARIX_BUS_ON_DISPLAY, {"announce", MachineId, address, module});
    ASSERT_TRUE(
        velarix::test::WaitUntil([&] { return announcer.canReadLine() || announcer.state() == QProcess::NotRunning; }));
    ASSERT_EQ(announcer.readLine(), "announced\n");

    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, QString>> variables;
        QStringList dropped;
        bool asPlainSudo;
        // The desktop's name, which plain sudo keeps.
        QString desktop = {};
    } cases[] = {
        {"the buses",
         {{"QT_QPA_PLATFORM", "xcb"},
          {"DBUS_SESSION_BUS_ADDRESS", address},
          {"AT_SPI_BUS_ADDRESS", address},
          {"QT_ACCESSIBILITY", "1"},
          {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}},
         {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"},
         false},
        {"the platform", {{"QT_QPA_PLATFORM", QString("vnc:port=%1").arg(port)}}, {"QT_QPA_PLATFORM"}, false},
        {"the buses the display announces", {}, {}, true},
        // On a GTK desktop Qt would pick its GTK 3 theme by the desktop's name, and GTK would take
        // the accessibility bus's address from the display: as root the program loads no theme.
        {"the buses the display announces on a GTK desktop", {}, {}, true, "GNOME"},
    };
    // The theme is there, as on a default desktop install.
    const QString gtkTheme = QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqgtk3.so";
    ASSERT_TRUE(QFile::exists(gtkTheme)) << gtkTheme.toStdString() << " is missing: scripts/setup.sh installs it";
    bool withoutPrivateMounts = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asPlainSudo && !velarix::test::CanMakePrivateMounts()) {
            withoutPrivateMounts = true;
            continue;
        }
        QFile::remove(marker);
        QFile::remove(moduleMark);
        QFile::remove(plainSudo.mark);
        std::vector<std::unique_ptr<ScopedVariable>> variables;
        for (const auto& [name, value] : c.variables)
            variables.push_back(std::make_unique<ScopedVariable>(name, value));
        QProcess shown;
        if (c.asPlainSudo) {
            shown.start("unshare",
                        {"-m", "--propagation", "private", "sh", "-c", plainSudo.Commands(displayName, c.desktop)});
        } else {
            shown.setProcessEnvironment(user.ForPrograms());
            shown.start(VELARIX_PROGRAM, {});
        }
        ASSERT_TRUE(shown.waitForStarted(velarix::test::WaitLimitMilliseconds));
        // Its window shows on the display, its platform and accessibility bridge made, unless the
        // platform serves it on the port instead.
        EXPECT_TRUE(velarix::test::WaitUntil(
            [&] { return ShowsItsWindow() || Listens(port) || shown.state() == QProcess::NotRunning; }));
        EXPECT_EQ(shown.state(), QProcess::Running) << shown.readAllStandardError().toStdString();
        EXPECT_FALSE(Listens(port));
        EXPECT_EQ(LoadedThemePlugins(shown.processId()).join('\n').toStdString(), "");
        shown.terminate();
        EXPECT_TRUE(shown.waitForFinished(velarix::test::WaitLimitMilliseconds));
        EXPECT_FALSE(QFile::exists(marker)) << "her program ran as " << Contents(marker).toStdString();
        EXPECT_FALSE(QFile::exists(moduleMark)) << "her module was loaded";
        EXPECT_FALSE(QFile::exists(plainSudo.mark)) << "dbus-launch ran as " << Contents(plainSudo.mark).toStdString();
        const QString said = QString::fromLocal8Bit(shown.readAllStandardError());
        const QStringList dropped = velarix::test::VariablesSaidChanged(said).value("dropped");
        for (const QString& name : c.dropped)
            EXPECT_TRUE(dropped.contains(name)) << name.toStdString() << "\n" << said.toStdString();
    }
    announcer.closeWriteChannel();
    EXPECT_TRUE(announcer.waitForFinished(velarix::test::WaitLimitMilliseconds));
    display.terminate();
    EXPECT_TRUE(display.waitForFinished(velarix::test::WaitLimitMilliseconds));
    if (withoutPrivateMounts)
        GTEST_SKIP() << "the program ran on the display, but no private mount namespace can be made here, in "
                        "which dbus-launch is at hand";
}

} // namespace
