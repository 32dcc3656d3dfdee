#include "platform/SaveLeftovers.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray SaveMark = ".velarix-save-";
// Six letters or digits, as PendingFile draws them.
constexpr qsizetype RandomPartLength = 6;

bool IsRandomPart(QStringView part)
{
    if (part.size() != RandomPartLength)
        return false;
    for (const QChar c : part) {
        if (!(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z') && !(c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Removes the regular file of that name in the folder when it belongs to the user this process
// saves as and this process gets its lock at once, and only while the name still leads to the file
// that was locked.
void RemoveIfOwnAndUnlocked(int folder, const char* name)
{
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
        ::unlinkat(folder, name, 0);
    ::close(fd);
}

// The name's bytes cut to at most length, never inside a character.
QByteArray CutToLength(const QByteArray& name, qsizetype length)
{
    if (name.size() <= length)
        return name;
    qsizetype cut = std::max<qsizetype>(length, 0);
    while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.left(cut);
}

} // namespace

QString SaveFilePrefix(const OpenFolder& folder, const QString& photo)
{
    const qsizetype room = folder.NameLimit() - 1 - SaveMark.size() - RandomPartLength;
    return QFile::decodeName('.' + CutToLength(QFile::encodeName(QFileInfo(photo).fileName()), room) + SaveMark);
}

void RemoveSaveLeftovers(const OpenFolder& folder, const QString& photo)
{
    const QString prefix = SaveFilePrefix(folder, photo);
    const int listed = ::openat(folder.Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(prefix) && IsRandomPart(QStringView(name).mid(prefix.size())))
            RemoveIfOwnAndUnlocked(folder.Descriptor(), entry->d_name);
    }
    ::closedir(entries);
}
