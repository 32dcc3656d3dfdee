#include "platform/SaveLeftovers.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Six letters or digits, as PendingFile draws them.
bool IsRandomPart(QStringView part)
{
    if (part.size() != 6)
        return false;
    for (const QChar c : part) {
        if (!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Removes the regular file at path when it belongs to the user this process saves as and this
// process gets its lock at once, and only while the name still leads to the file that was locked.
void RemoveIfOwnAndUnlocked(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(native.constData(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlink(native.constData());
    ::close(fd);
}

} // namespace

QString SaveFilePrefix(const QString& photo)
{
    return '.' + QFileInfo(photo).fileName() + QStringLiteral(".velarix-save-");
}

void RemoveSaveLeftovers(const QString& photo)
{
    const QString prefix = SaveFilePrefix(photo);
    QDirIterator entries(QFileInfo(photo).absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString name = entries.fileName();
        if (name.startsWith(prefix) && IsRandomPart(QStringView(name).mid(prefix.size())))
            RemoveIfOwnAndUnlocked(path);
    }
}
