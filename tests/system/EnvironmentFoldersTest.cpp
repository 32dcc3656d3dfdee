#include "system/RootEnvironment.h"

#include "tests/support/AnotherUsersEnvironment.h"
#include "tests/support/ScopedVariable.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using velarix::test::HomeFile;
using velarix::test::RootsHome;
using velarix::test::ScopedVariable;

constexpr uid_t Nobody = 65534;

QString MakeFolder(const QString& name, uid_t owner, mode_t mode)
{
    const QString folder = HomeFile(name);
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), owner, owner), 0);
    EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
    return folder;
}

// The whole environment and the working folder of this process, restored when the object ends.
class SavedEnvironment
{
public:
    SavedEnvironment()
        : variables(QProcessEnvironment::systemEnvironment())
        , workingFolder(QDir::currentPath())
    {
    }
    ~SavedEnvironment()
    {
        for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
            if (!variables.contains(name))
                qunsetenv(name.toLocal8Bit().constData());
        }
        for (const QString& name : variables.keys())
            qputenv(name.toLocal8Bit().constData(), QFile::encodeName(variables.value(name)));
        QDir::setCurrent(workingFolder);
    }

private:
    QProcessEnvironment variables;
    QString workingFolder;
};

// Root with another user's environment makes its environment explicit: each folder variable names
// a folder of root's own or one that nobody else controls, set or not; a seam, a list's entry or a
// file the environment names stays only where nobody else controls it; of the other variables
// only a named few stay. The one line on stderr names what changed.
TEST(EnvironmentFolders, AsRootTheEnvironmentKeepsOnlyFoldersAndFilesThatNoOtherUserControls)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString users = MakeFolder("environment-of-nobody", Nobody, 0755);
    const QString usersWorkingFolder = MakeFolder("environment-of-nobody/a/b", Nobody, 0755);
    const QString roots = MakeFolder("environment-of-root", 0, 0700);
    const QString sticky = MakeFolder("environment-sticky", 0, 01777);
    const QString groupWritable = MakeFolder("environment-group-writable", 0, 0775);
    const QString home = qEnvironmentVariable("HOME");
    const struct
    {
        const char* variable;
        QString value;
        std::optional<QString> kept;
        // How the line on stderr names the variable: "replaced", "removed" (a seam), "dropped" (a
        // variable through which code is loaded, or whose value failed its check) or not at all.
        QString said;
        QString workingFolder = {};
        // The variable through which sudo, pkexec, doas or su marked the start, if any, and its value.
        const char* mark = nullptr;
        const char* markValue = "1000";
    } cases[] = {
        {"XDG_CONFIG_HOME", users + "/config", RootsHome() + "/.config", "replaced"},
        {"XDG_CACHE_HOME", groupWritable + "/cache", RootsHome() + "/.cache", "replaced"},
        {"XDG_DATA_HOME", roots + "/data", roots + "/data", ""},
        {"XDG_RUNTIME_DIR", users + "/runtime", std::nullopt, "removed"},
        {"TMPDIR", users, "/tmp", "replaced"},
        {"XDG_DATA_DIRS", users + "/share:" + roots + "/share", roots + "/share", "replaced"},
        {"QUILLMARK_OPT_DIR", roots + "/opt", roots + "/opt", ""},
        {"QUILLMARK_SYSTEM_CONFIG_DIR", roots + "/xdg", roots + "/xdg", ""},
        {"QUILLMARK_SYSTEM_DATA_DIR", users, std::nullopt, "removed"},
        {"QUILLMARK_PROMPT_LOG", users + "/prompts.log", std::nullopt, "removed"},
        {"QUILLMARK_PROMPT_SCRIPT", roots + "/script", roots + "/script", ""},
        // A sticky folder counts only above the named folder, and a missing folder only where the
        // folder it would be made in is one that nobody else may write.
        {"HOME", sticky, RootsHome(), "replaced"},
        {"XDG_DATA_HOME", sticky, RootsHome() + "/.local/share", "replaced"},
        {"XDG_DATA_HOME", sticky + "/missing", RootsHome() + "/.local/share", "replaced"},
        {"TMPDIR", sticky, "/tmp", "replaced"},
        {"XDG_DATA_DIRS", sticky + ':' + roots + "/share", roots + "/share", "replaced"},
        {"XDG_CONFIG_DIRS", sticky, "/etc/xdg", "replaced"},
        {"QUILLMARK_OPT_DIR", sticky, std::nullopt, "removed"},
        {"QUILLMARK_OPT_DIR", sticky + "/missing", std::nullopt, "removed"},
        {"QUILLMARK_PROMPT_SCRIPT", sticky + "/script", std::nullopt, "removed"},
        // A file is judged where the kernel finds it, not by its text.
        {"QUILLMARK_PROMPT_LOG", "/proc/self/cwd/../../prompt.log", std::nullopt, "removed", usersWorkingFolder},
        {"QUILLMARK_PROMPT_LOG", "/proc/self/cwd/prompt.log", "/proc/self/cwd/prompt.log", "", roots},
        // Every folder variable is set, also one that was not, so that Qt's look-ups agree.
        {"XDG_CONFIG_HOME", QString(), home + "/.config", ""},
        {"XDG_STATE_HOME", QString(), home + "/.local/state", ""},
        {"TMPDIR", QString(), "/tmp", ""},
        // A list with no entry left, or none at all, takes its defaults as root judges them, so that
        // Qt's look-ups and the programs root starts read what root reads; programs are looked for
        // only in folders nobody else controls.
        {"XDG_DATA_DIRS", users + "/share", "/usr/local/share:/usr/share", "replaced"},
        {"XDG_DATA_DIRS", QString(), "/usr/local/share:/usr/share", ""},
        {"XDG_CONFIG_DIRS", QString(), "/etc/xdg", ""},
        {"PATH", users + "/bin:bin:" + roots + "/bin", roots + "/bin", "replaced"},
        // Of the other variables, only a named few stay.
        {"QT_PLUGIN_PATH", users, std::nullopt, "dropped"},
        {"QT_STYLE_OVERRIDE", "fusion", std::nullopt, "dropped"},
        {"GTK_MODULES", "gail", std::nullopt, "dropped"},
        {"LD_LIBRARY_PATH", users, std::nullopt, "dropped"},
        {"TZ", ':' + users + "/zone", std::nullopt, "dropped"},
        {"TZ", "Europe/Berlin", "Europe/Berlin", ""},
        {"LC_TIME", "ja_JP.UTF-8", "ja_JP.UTF-8", ""},
        {"DISPLAY", ":7", ":7", ""},
        // Only what plain sudo keeps, checked as sudo checks it, and Qt's scale and bare platform:
        // nothing that starts a program (a bus address "unixexec:"), opens a port (vnc:port=) or
        // reads a file of the environment's.
        // The session bus's address is one that starts and reaches nothing, so that no library
        // launches a bus it finds through the display.
        {"DBUS_SESSION_BUS_ADDRESS", "unixexec:path=" + users + "/marker", "disabled:", "dropped"},
        {"DBUS_SESSION_BUS_ADDRESS", QString(), "disabled:", ""},
        {"DBUS_SESSION_BUS_ADDRESS", "disabled:", "disabled:", ""},
        // So is the accessibility bus's, so that neither Qt's bridge nor GTK's in a program root
        // starts reads one from the display's root window; GTK's bridge stays off.
        {"AT_SPI_BUS_ADDRESS", "unixexec:path=" + users + "/marker", "disabled:", "dropped"},
        {"AT_SPI_BUS_ADDRESS", QString(), "disabled:", ""},
        {"NO_AT_BRIDGE", QString(), "1", ""},
        {"NO_AT_BRIDGE", "0", "1", "dropped"},
        {"GCONV_PATH", users, std::nullopt, "dropped"},
        {"LOCPATH", users, std::nullopt, "dropped"},
        {"QT_ACCESSIBILITY", "1", std::nullopt, ""},
        {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", std::nullopt, ""},
        {"WAYLAND_DISPLAY", "wayland-0", std::nullopt, ""},
        {"XDG_SESSION_TYPE", "x11", std::nullopt, ""},
        {"QT_QPA_PLATFORM", "vnc:port=5977", std::nullopt, "dropped"},
        {"QT_QPA_PLATFORM", "offscreen:configfile=" + users + "/screens.json", std::nullopt, "dropped"},
        {"QT_QPA_PLATFORM", "xcb", "xcb", ""},
        {"QT_QPA_PLATFORM", "offscreen", "offscreen", ""},
        // Root has no Wayland display: its programs show on the X display that DISPLAY names.
        {"QT_QPA_PLATFORM", "wayland", std::nullopt, "dropped"},
        // Qt's scale only where a screen can use it: from 0.5 to 4. Whatever fails its check is
        // named as dropped.
        {"QT_SCALE_FACTOR", "1.5", "1.5", ""},
        {"QT_SCALE_FACTOR", "0.5", "0.5", ""},
        {"QT_SCALE_FACTOR", "4", "4", ""},
        {"QT_SCALE_FACTOR", "2,auto", std::nullopt, "dropped"},
        {"QT_SCALE_FACTOR", "1e308", std::nullopt, "dropped"},
        {"QT_SCALE_FACTOR", "1e5", std::nullopt, "dropped"},
        {"QT_SCALE_FACTOR", "4.01", std::nullopt, "dropped"},
        {"QT_SCALE_FACTOR", "1e-300", std::nullopt, "dropped"},
        {"QT_SCALE_FACTOR", "0.0001", std::nullopt, "dropped"},
        {"QT_SCALE_FACTOR", "nan", std::nullopt, "dropped"},
        // The loaders of the graphics, image and media libraries and the TLS library's files.
        {"LIBGL_DRIVERS_PATH", users, std::nullopt, "dropped"},
        {"__EGL_VENDOR_LIBRARY_DIRS", users, std::nullopt, "dropped"},
        {"__EGL_VENDOR_LIBRARY_FILENAMES", users + "/egl.json", std::nullopt, "dropped"},
        {"GBM_BACKENDS_PATH", users, std::nullopt, "dropped"},
        {"VK_ICD_FILENAMES", users + "/icd.json", std::nullopt, "dropped"},
        {"VK_LAYER_PATH", users, std::nullopt, "dropped"},
        {"OPENSSL_CONF", users + "/openssl.cnf", std::nullopt, "dropped"},
        {"OPENSSL_MODULES", users, std::nullopt, "dropped"},
        {"GDK_PIXBUF_MODULE_FILE", users + "/loaders.cache", std::nullopt, "dropped"},
        {"GST_PLUGIN_PATH", users, std::nullopt, "dropped"},
        {"TZ", "/proc/self/fd/0", std::nullopt, "dropped"},
        {"TZ", ":/usr/share/zoneinfo/Europe/Berlin", ":/usr/share/zoneinfo/Europe/Berlin", ""},
        {"TZ", "Europe/../../../../proc/self/fd/0", std::nullopt, "dropped"},
        {"TZ", "/usr/share/zoneinfo/../../../proc/self/fd/0", std::nullopt, "dropped"},
        {"LANG", "../../../proc/self/fd/0", std::nullopt, "dropped"},
        {"LC_MESSAGES", "de_DE.UTF-8%s", std::nullopt, "dropped"},
        {"LANGUAGE", "de:en", "de:en", ""},
        {"TERM", "xterm-256color", "xterm-256color", ""},
        {"COLORTERM", "truecolor", "truecolor", ""},
        // The desktop's names go into paths of the opener's: only plain names stay.
        {"XDG_CURRENT_DESKTOP", "GNOME", "GNOME", ""},
        {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME", "ubuntu:GNOME", ""},
        {"XDG_CURRENT_DESKTOP", "X-Cinnamon_2", "X-Cinnamon_2", ""},
        {"XDG_CURRENT_DESKTOP", "../../../../../.." + users + "/x", std::nullopt, "dropped"},
        {"XDG_CURRENT_DESKTOP", "GNOME:../x", std::nullopt, "dropped"},
        {"XDG_CURRENT_DESKTOP", "GNOME::KDE", std::nullopt, "dropped"},
        {"XDG_CURRENT_DESKTOP", "GNOME Classic", std::nullopt, "dropped"},
        {"VELARIX_MESSAGING_HOST", "127.0.0.1:9", "127.0.0.1:9", ""},
        // The project's seams only in root's own environment, never when sudo, pkexec or doas
        // marked the start, even where nobody else could change them.
        {"QUILLMARK_OPT_DIR", roots + "/opt", std::nullopt, "removed", {}, "SUDO_UID"},
        {"QUILLMARK_SYSTEM_DATA_DIR", roots + "/share", std::nullopt, "removed", {}, "PKEXEC_UID"},
        {"QUILLMARK_SYSTEM_CONFIG_DIR", roots + "/xdg", std::nullopt, "removed", {}, "DOAS_USER"},
        {"QUILLMARK_PROMPT_SCRIPT", roots + "/script", std::nullopt, "removed", {}, "SUDO_UID"},
        {"QUILLMARK_PROMPT_LOG", roots + "/prompts.log", std::nullopt, "removed", {}, "SUDO_UID"},
        {"VELARIX_MESSAGING_HOST", "127.0.0.1:9", std::nullopt, "removed", {}, "SUDO_UID"},
        // After an elevated start no folder comes from the environment, not even one of root's:
        // root's own stand, as under plain sudo.
        {"XDG_DATA_HOME", roots + "/data", RootsHome() + "/.local/share", "replaced", {}, "SUDO_UID"},
        {"HOME", "/etc", RootsHome(), "replaced", {}, "SUDO_UID"},
        {"XDG_CONFIG_HOME", "/etc/xdg", RootsHome() + "/.config", "replaced", {}, "SUDO_UID"},
        {"TMPDIR", "/etc/profile.d", "/tmp", "replaced", {}, "SUDO_UID"},
        {"XDG_RUNTIME_DIR", "/etc/cron.d", std::nullopt, "removed", {}, "SUDO_UID"},
        {"XDG_RUNTIME_DIR", "/run/user/65534", std::nullopt, "removed", {}, "SUDO_UID"},
        {"XDG_CONFIG_HOME", "/etc/xdg", RootsHome() + "/.config", "replaced", {}, "DOAS_USER", "nobody"},
        // su without "-" leaves only her USER and LOGNAME: they mark the start too, and stay.
        {"QUILLMARK_OPT_DIR", roots + "/opt", std::nullopt, "removed", {}, "USER", "nobody"},
        {"QUILLMARK_PROMPT_LOG", roots + "/prompts.log", std::nullopt, "removed", {}, "LOGNAME", "nobody"},
        {"XDG_CONFIG_HOME", "/etc/xdg", RootsHome() + "/.config", "replaced", {}, "USER", "nobody"},
        {"USER", "nobody", "nobody", ""},
        {"LOGNAME", "root", "root", ""},
        {"SUDO_UID", "1000", "1000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value.toStdString() + " in " + c.workingFolder.toStdString());
        const SavedEnvironment saved;
        if (!c.workingFolder.isEmpty()) {
            ASSERT_TRUE(QDir::setCurrent(c.workingFolder));
        }
        const ScopedVariable variable(c.variable, c.value);
        std::optional<ScopedVariable> mark;
        if (c.mark)
            mark.emplace(c.mark, c.markValue);
        testing::internal::CaptureStderr();
        KeepRootInItsOwnFolders();
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_EQ(qEnvironmentVariableIsSet(c.variable), c.kept.has_value());
        EXPECT_EQ(qEnvironmentVariable(c.variable).toStdString(), c.kept.value_or(QString()).toStdString());
        const QMap<QString, QStringList> names = velarix::test::VariablesSaidChanged(said);
        for (const QString& what : QStringList {"replaced", "removed", "dropped"})
            EXPECT_EQ(names.value(what).contains(c.variable), what == c.said) << what.toStdString() << "\n"
                                                                              << said.toStdString();
    }
}

// Qt's own settings store and the program's records name the same file when root starts with
// another user's environment, also where Qt would have derived its folder from the home.
TEST(EnvironmentFolders, AsRootQtsSettingsFileIsTheRecordsFileOfRootsOwnHome)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, as under sudo -E";
    const QString usersHome = MakeFolder("settings-of-nobody", Nobody, 0755);
    const QString stickyHome = MakeFolder("settings-sticky", 0, 01777);
    // The user's own configuration folder in the sticky home.
    MakeFolder("settings-sticky/.config", Nobody, 0755);
    const struct
    {
        const char* name;
        QString home;
        QString configHome;
    } cases[] = {
        {"the user's home and configuration folder", usersHome, usersHome + "/.config"},
        {"a sticky home and no configuration folder", stickyHome, QString()},
        {"a home the user may make in a sticky folder", stickyHome + "/later", QString()},
    };
    const QString expected = RootsHome() + "/.config/Quillmark/Velarix 3.conf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        velarix::test::AnswerRootsHomeInPrograms(environment);
        environment.insert("HOME", c.home);
        if (c.configHome.isNull())
            environment.remove("XDG_CONFIG_HOME");
        else
            environment.insert("XDG_CONFIG_HOME", c.configHome);
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(VELARIX_SYSTEM_PROBE, {"settings"});
        ASSERT_TRUE(probe.waitForFinished(velarix::test::WaitLimitMilliseconds));
        EXPECT_EQ(probe.exitCode(), 0);
        EXPECT_EQ(QString::fromLocal8Bit(probe.readAllStandardOutput()).toStdString(),
                  ("QSettings " + expected + "\nrecords " + expected + '\n').toStdString());
    }
}

} // namespace
