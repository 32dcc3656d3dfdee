#include "system/UserSessionEnvironment.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <sys/stat.h>

namespace {

// The variables of root's environment that she gets as they stand.
constexpr const char* KeptVariables[] = {"DISPLAY",  "XAUTHORITY", "PATH",          "XDG_CURRENT_DESKTOP", "LANG",
                                         "LANGUAGE", "TERM",       "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"};

// The prefix of the locale's categories, kept too.
constexpr char LocaleCategoryPrefix[] = "LC_";

// The folder below which the system makes each user's runtime folder, named by her user id.
constexpr char RuntimeFolders[] = "/run/user/";

QByteArray Entry(const QByteArray& name, const QByteArray& value)
{
    return name + '=' + value;
}

// True when the path, not followed if it is a link, is of the type (S_IFDIR, S_IFSOCK) and hers.
bool IsHers(const QByteArray& path, mode_t type, uid_t uid, struct stat& status)
{
    return ::lstat(path.constData(), &status) == 0 && (status.st_mode & S_IFMT) == type && status.st_uid == uid;
}

// Her runtime folder and the session bus in it, where they are hers.
void AddRuntimeFolder(const UserAccount& user, QByteArrayList& environment)
{
    const QByteArray folder = RuntimeFolders + QByteArray::number(user.uid);
    struct stat status
    {
    };
    if (!IsHers(folder, S_IFDIR, user.uid, status) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return;
    environment << Entry("XDG_RUNTIME_DIR", folder);
    const QByteArray bus = folder + "/bus";
    if (IsHers(bus, S_IFSOCK, user.uid, status))
        environment << Entry("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus);
}

} // namespace

QByteArrayList UserSessionEnvironment(const UserAccount& user)
{
    QByteArrayList environment {Entry("HOME", user.home.isEmpty() ? QByteArray("/") : user.home),
                                Entry("USER", user.name), Entry("LOGNAME", user.name)};
    for (const char* name : KeptVariables) {
        if (qEnvironmentVariableIsSet(name))
            environment << Entry(name, qgetenv(name));
    }
    for (const QString& name : QProcessEnvironment::systemEnvironment().keys()) {
        if (name.startsWith(QLatin1String(LocaleCategoryPrefix)))
            environment << Entry(name.toLocal8Bit(), qgetenv(name.toLocal8Bit().constData()));
    }
    AddRuntimeFolder(user, environment);
    return environment;
}
