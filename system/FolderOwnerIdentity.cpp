#include "system/FolderOwnerIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// The owner and group of the first entry on the way to the path, from the root down and the path's
// own last, that a user other than root owns; none when root owns every entry that exists.
std::optional<std::pair<uid_t, gid_t>> OtherOwnerOnTheWay(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString way;
    for (const QString& name : clean.split('/', Qt::SkipEmptyParts)) {
        way += '/' + name;
        struct stat status
        {
        };
        if (::lstat(QFile::encodeName(way).constData(), &status) != 0)
            return std::nullopt; // what follows does not exist yet
        if (status.st_uid != 0)
            return std::pair(status.st_uid, status.st_gid);
    }
    return std::nullopt;
}

// The user's own group, else the group of the entry the user owns.
gid_t GroupOf(uid_t user, gid_t entryGroup)
{
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return found->pw_gid;
    return entryGroup;
}

} // namespace

FolderOwnerIdentity::FolderOwnerIdentity(const QString& path)
{
    if (::geteuid() != 0)
        return;
    const std::optional<std::pair<uid_t, gid_t>> entry = OtherOwnerOnTheWay(path);
    if (!entry)
        return;
    const uid_t owner = entry->first;
    const gid_t group = GroupOf(owner, entry->second);
    changed = true;
    ::setfsgid(group);
    ::setfsuid(owner);
    // Each call answers the identity before it: asking for an invalid one changes nothing.
    held = static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == owner &&
           static_cast<gid_t>(::setfsgid(static_cast<gid_t>(-1))) == group;
}

FolderOwnerIdentity::~FolderOwnerIdentity()
{
    if (!changed)
        return;
    ::setfsuid(0);
    ::setfsgid(0);
}
