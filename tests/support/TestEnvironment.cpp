#include "tests/support/TestEnvironment.h"

#include "system/ElevationMarks.h"
#include "system/EnvironmentFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace velarix::test {

namespace {
std::unique_ptr<QTemporaryDir> home;

void SetPath(const char* name, const QString& path)
{
    QDir().mkpath(path);
    ::setenv(name, QDir::toNativeSeparators(path).toLocal8Bit().constData(), 1);
}
} // namespace

QString TestHome()
{
    return home ? home->path() : QString();
}

QString HomeFile(const QString& name)
{
    return QDir(TestHome()).filePath(name);
}

void SetUpTestHome()
{
    // A test run started through sudo, pkexec, doas or su runs as a root login does, and the
    // programs it starts take the seams below.
    ClearElevationMarks();
    home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velarix-test-XXXXXX");
    if (!home->isValid())
        throw std::runtime_error("cannot create the temporary test home");
    const QString root = home->path();
    SetPath("XDG_DATA_HOME", root + "/data-home");
    SetPath("XDG_DATA_DIRS", root + "/data-dirs");
    SetPath("XDG_CONFIG_HOME", root + "/config-home");
    SetPath("XDG_CONFIG_DIRS", root + "/config-dirs");
    SetPath("XDG_RUNTIME_DIR", root + "/runtime");
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetPath("QUILLMARK_OPT_DIR", root + "/opt");
    // The system folders that the install and the type registration write: those that the
    // programs find first in the lists above.
    SetPath("QUILLMARK_SYSTEM_DATA_DIR", root + "/data-dirs");
    SetPath("QUILLMARK_SYSTEM_CONFIG_DIR", root + "/config-dirs");
    SetPath("TMPDIR", root + "/tmp");
    SetPath("HOME", root + "/home");
    // Root's own home, where root with another user's environment keeps its files: never the
    // machine's real one.
    QDir().mkpath(RootsHome());
    QFile::setPermissions(RootsHome(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetRootsHomeForTesting(RootsHome());
    // No test reaches the real messaging service: nothing listens on the discard port here.
    ::setenv("VELARIX_MESSAGING_HOST", "127.0.0.1:9", 1);
}

QString RootsHome()
{
    return HomeFile(QStringLiteral("root-home"));
}

void AnswerRootsHomeInPrograms(QProcessEnvironment& environment, const QByteArray& moreUsers)
{
    const QString passwd = HomeFile(QStringLiteral("passwd"));
    const QString group = HomeFile(QStringLiteral("group"));
    QFile passwdFile(passwd);
    QFile groupFile(group);
    const QByteArray users = "root:x:0:0:root:" + QFile::encodeName(RootsHome()) +
                             ":/bin/sh\nnobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n" + moreUsers;
    if (!passwdFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || passwdFile.write(users) != users.size() ||
        !groupFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        groupFile.write("root:x:0:\nnogroup:x:65534:\n") < 0)
        throw std::runtime_error("cannot write the password database for the programs");
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("libnss_wrapper.so"));
    // Under the address checker the preloaded library comes before the checker's own runtime,
    // which it then has to accept (the option means nothing to other builds).
    const QString checkerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       checkerOptions + (checkerOptions.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    environment.insert(QStringLiteral("NSS_WRAPPER_PASSWD"), passwd);
    environment.insert(QStringLiteral("NSS_WRAPPER_GROUP"), group);
}

void UseOffscreenScreens(int scaleFactor)
{
    const QString path = HomeFile(QStringLiteral("screens.json"));
    QFile file(path);
    const QString screens = QStringLiteral(R"({"screens": [{"name": "A", "x": 0, "y": 0, "width": %1, "height": %2},
                                       {"name": "B", "x": %1, "y": 0, "width": %3, "height": %4}]})")
                                .arg(1024 * scaleFactor)
                                .arg(768 * scaleFactor)
                                .arg(800 * scaleFactor)
                                .arg(500 * scaleFactor);
    if (!file.open(QIODevice::WriteOnly) || file.write(screens.toUtf8()) < 0)
        throw std::runtime_error("cannot describe the offscreen screens");
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).toLocal8Bit().constData(), 1);
}

void UseBareOffscreenInPrograms()
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void RemoveTestHome()
{
    home.reset();
}

} // namespace velarix::test
