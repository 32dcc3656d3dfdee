#include "system/UserRuntimeFolder.h"

#include "identity/ProductNames.h"
#include "system/Folders.h"

#include <QDir>
#include <QFile>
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

// "<cache>/Quillmark/runtime", made when missing (MakeFolderPath); each level is made only inside
// one that passed, so nothing is made where another user could have chosen the place. None without a home of an absolute path (Qt then answers a cache below the root).
QString CacheRuntimeFolder()
{
    if (!QDir::isAbsolutePath(qEnvironmentVariable("HOME")))
        return {};
    const QString cache = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    if (!QDir::isAbsolutePath(cache))
        return {};
    const QString maker = QDir::cleanPath(cache + '/' + ProductNames::Maker());
    const QString folder = maker + QStringLiteral("/runtime");
    MakeFolderPath(cache);
    if (!IsFolderOfUserOrRoot(cache))
        return {};
    MakeFolderPath(maker);
    if (!IsFolderOfUserOrRoot(maker))
        return {};
    MakeFolderPath(folder, 0700);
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
