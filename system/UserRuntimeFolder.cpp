#include "system/UserRuntimeFolder.h"

#include "identity/ProductNames.h"
#include "system/EnvironmentFolders.h"
#include "system/Folders.h"
#include "system/TrustedFolder.h"

#include <QDir>
#include <QFile>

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

// "<cache>/Quillmark/runtime", made when missing (MakeFolderPath): each level only inside one that
// this process trusts, so nothing is made where another user could have chosen the place. None
// without a home (the cache folder would have no place of its own).
QString CacheRuntimeFolder()
{
    const QString cache = EnvironmentFolder("XDG_CACHE_HOME");
    if (EnvironmentFolder("HOME").isEmpty() || cache.isEmpty())
        return {};
    const QString folder = cache + '/' + ProductNames::Maker() + QStringLiteral("/runtime");
    MakeFolderPath(folder, 0700);
    return IsTrustedFolder(folder) && IsPrivateFolder(folder) ? folder : QString();
}

} // namespace

QString UserRuntimeFolder()
{
    const QString runtime = EnvironmentFolder("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime != QStringLiteral("/") && IsPrivateFolder(runtime))
        return runtime;
    return CacheRuntimeFolder();
}
