#include "system/UserRuntimeFolder.h"

#include "identity/ProductNames.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when the path itself (not a link to it) is a folder of this user that nobody else may
// enter or change.
bool IsPrivateFolder(const QString& path)
{
    struct stat status
    {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

QString CacheRuntimeFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!QDir::isAbsolutePath(cache))
        return {};
    const QString maker = QDir::cleanPath(cache + '/' + ProductNames::Maker());
    const QString folder = maker + QStringLiteral("/runtime");
    QDir().mkpath(maker);
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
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
