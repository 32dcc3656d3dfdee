#include "system/UserRuntimeFolder.h"

#include "identity/ProductNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// True, with its status, when the path itself (not a link to it) is a folder.
bool RealFolderStatus(const QString& path, struct stat* status)
{
    return ::lstat(QFile::encodeName(path).constData(), status) == 0 && S_ISDIR(status->st_mode);
}

// True when the path itself is a folder of this user that nobody else may enter or change.
bool IsPrivateFolder(const QString& path)
{
    struct stat status
    {
    };
    return RealFolderStatus(path, &status) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// True when the path itself is a folder of this user or of root, not one whose owner could put a
// link in place of what it holds.
bool IsFolderOfUserOrRoot(const QString& path)
{
    struct stat status
    {
    };
    return RealFolderStatus(path, &status) && (status.st_uid == ::geteuid() || status.st_uid == 0);
}

// Makes the folder when it is missing, and only inside a folder (links followed) of this user or
// of root that nobody else may change: never in another user's folder, in a shared folder or in a
// folder that is missing itself.
void MakeInOwnFolder(const QString& path, mode_t mode)
{
    struct stat parent
    {
    };
    if (::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &parent) == 0 && S_ISDIR(parent.st_mode) &&
        (parent.st_uid == ::geteuid() || parent.st_uid == 0) && (parent.st_mode & 022) == 0)
        ::mkdir(QFile::encodeName(path).constData(), mode);
}

// "<cache>/Quillmark/runtime", made when missing; each level is made only inside one that passed,
// so nothing is made where another user could have chosen the place, and nothing is made for a
// missing home. None without a home of an absolute path (Qt then answers a cache below the root).
QString CacheRuntimeFolder()
{
    if (!QDir::isAbsolutePath(qEnvironmentVariable("HOME")))
        return {};
    const QString cache = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    if (!QDir::isAbsolutePath(cache))
        return {};
    const QString maker = QDir::cleanPath(cache + '/' + ProductNames::Maker());
    const QString folder = maker + QStringLiteral("/runtime");
    MakeInOwnFolder(cache, 0700);
    if (!IsFolderOfUserOrRoot(cache))
        return {};
    MakeInOwnFolder(maker, 0777);
    if (!IsFolderOfUserOrRoot(maker))
        return {};
    MakeInOwnFolder(folder, 0700);
    return IsPrivateFolder(folder) ? folder : QString();
}

} // namespace

QString UserRuntimeFolder()
{
    const QString runtime = QDir::cleanPath(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && runtime != QStringLiteral("/") && IsPrivateFolder(runtime))
        return runtime;
    return CacheRuntimeFolder();
}
