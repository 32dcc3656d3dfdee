#include "system/EnvironmentFile.h"

#include "system/LinkTarget.h"
#include "system/OpenUninterrupted.h"
#include "system/TrustedFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString ErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why the path cannot be opened, as errno says.
QString CannotBeOpened(const QString& path)
{
    return QStringLiteral("%1 cannot be opened (%2)").arg(path, ErrorText());
}

QString NotARegularFile(const QString& path)
{
    return QStringLiteral("%1 is not a regular file").arg(path);
}

// The path that the kernel keeps for the open descriptor; empty when it has none.
QString DescriptorPath(int descriptor)
{
    const QString path = LinkTarget(QStringLiteral("/proc/self/fd/%1").arg(descriptor));
    return QDir::isAbsolutePath(path) ? path : QString();
}

// The folder part of the path and the file's name in it; no name when the path ends in none.
std::pair<QString, QString> FolderAndName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    QString name = path.mid(slash + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        name.clear();
    if (slash < 0)
        return {QStringLiteral("."), name};
    return {slash == 0 ? QStringLiteral("/") : path.left(slash), name};
}

// Opens the folder part of the path as the kernel resolves it: the descriptor (closed on exec) of
// a folder that the stricter rule trusts at its real path, or -1 with why set.
int OpenTrustedFolder(const QString& folder, QString& why)
{
    const int descriptor = OpenUninterrupted(folder, O_RDONLY | O_DIRECTORY);
    if (descriptor < 0) {
        why = CannotBeOpened(folder);
        return -1;
    }
    const QString real = DescriptorPath(descriptor);
    why = real.isEmpty() ? QStringLiteral("%1 has no path").arg(folder) : WhyNamedFolderIsNotTrusted(real);
    struct stat opened
    {
    };
    struct stat there
    {
    };
    // What stands at the real path now is, since nobody else may change the way there, what
    // stays there: it must be the folder that was opened.
    if (why.isEmpty() &&
        (::fstat(descriptor, &opened) != 0 || ::lstat(QFile::encodeName(real).constData(), &there) != 0 ||
         opened.st_dev != there.st_dev || opened.st_ino != there.st_ino))
        why = QStringLiteral("%1 changed while it was looked at").arg(real);
    if (why.isEmpty())
        return descriptor;
    ::close(descriptor);
    return -1;
}

// Judges the entry of the name in the folder before it is opened, since a device may act on being
// opened, without following a link: empty for a regular file, or for a missing one when the flags
// make it; otherwise why not.
QString WhyEntryIsNotOpened(int folder, const QByteArray& name, int flags, const QString& path)
{
    struct stat status
    {
    };
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return S_ISREG(status.st_mode) ? QString() : NotARegularFile(path);
    if (errno == ENOENT && (flags & O_CREAT) != 0)
        return {};
    return CannotBeOpened(path);
}

} // namespace

QString WhyEnvironmentFileIsNotTrusted(const QString& path)
{
    if (::geteuid() != 0)
        return {};
    const auto [folder, name] = FolderAndName(path);
    if (name.isEmpty())
        return QStringLiteral("%1 names no file").arg(path);
    QString why;
    const int descriptor = OpenTrustedFolder(folder, why);
    if (descriptor >= 0)
        ::close(descriptor);
    return why;
}

int OpenEnvironmentFile(const QString& path, int flags, QString& why)
{
    if (::geteuid() != 0) {
        const int descriptor = OpenUninterrupted(path, flags, 0666);
        if (descriptor < 0)
            why = CannotBeOpened(path);
        return descriptor;
    }
    const auto [folderPath, name] = FolderAndName(path);
    if (name.isEmpty()) {
        why = QStringLiteral("%1 names no file").arg(path);
        return -1;
    }
    const int folder = OpenTrustedFolder(folderPath, why);
    if (folder < 0)
        return -1;
    const QByteArray encoded = QFile::encodeName(name);
    why = WhyEntryIsNotOpened(folder, encoded, flags, path);
    const int descriptor =
        why.isEmpty() ? OpenUninterruptedIn(folder, encoded, flags | O_NOFOLLOW | O_NONBLOCK, 0666) : -1;
    if (why.isEmpty() && descriptor < 0)
        why = CannotBeOpened(path);
    ::close(folder);
    if (descriptor < 0)
        return -1;
    // Judged again once open: another entry may have taken the name's place in between.
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        return descriptor;
    ::close(descriptor);
    why = NotARegularFile(path);
    return -1;
}
