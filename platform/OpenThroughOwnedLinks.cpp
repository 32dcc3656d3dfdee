#include "platform/OpenThroughOwnedLinks.h"

#include "platform/DescriptorPath.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many links as the kernel follows on one path.
constexpr int MaxLinks = 40;

// A link followed, whose target is judged once the names of its text have been walked.
struct FollowedLink
{
    QByteArray path;
    uid_t owner;
    // The names left to walk after its text.
    size_t namesAfter;
};

// The walk's place: a descriptor it owns and the path it was reached by, for messages.
class Place
{
public:
    Place(int fd, QByteArray path)
        : fd(fd)
        , path(std::move(path))
    {
    }
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Moves on to the descriptor, reached by the path.
    void MoveTo(int next, QByteArray nextPath)
    {
        ::close(fd);
        fd = next;
        path = std::move(nextPath);
    }
    int Release()
    {
        const int released = fd;
        fd = -1;
        return released;
    }

    int fd;
    QByteArray path;
};

void PushNames(std::deque<QByteArray>& names, const QByteArray& path)
{
    const QByteArrayList parts = path.split('/');
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!part->isEmpty() && *part != ".")
            names.push_front(*part);
    }
}

QByteArray Joined(const QByteArray& folder, const QByteArray& name)
{
    if (folder.isEmpty())
        return name;
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The text of the link open at fd (O_PATH), as it was when it was opened.
bool ReadLink(int fd, QByteArray& text)
{
    text.resize(PATH_MAX);
    const ssize_t length = ::readlinkat(fd, "", text.data(), size_t(text.size()));
    if (length < 0 || length >= text.size())
        return false;
    text.resize(length);
    return true;
}

// The user's login name, or where the password database has none, the user's number.
QString UserName(uid_t user)
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QFile::decodeName(found->pw_name);
    return QString::number(user);
}

// False, with the refusal said, when the link's target does not belong to whoever placed the link
// (root's own links lead anywhere).
bool TargetIsTheLinkOwners(const FollowedLink& link, int target, QString* refusal)
{
    struct stat status
    {
    };
    if (::fstat(target, &status) != 0)
        return false;
    if (link.owner == 0 || link.owner == status.st_uid)
        return true;
    *refusal = QCoreApplication::translate("QObject",
                                           "Running as root, the link %1 is not followed: user %2 placed it, and what "
                                           "it leads to belongs to user %3. Run the batch as user %3, or give root "
                                           "a copy of its own.")
                   .arg(QFile::decodeName(link.path), UserName(link.owner), UserName(status.st_uid));
    errno = EPERM;
    return false;
}

// Walks the path; the entry reached, referred to (O_PATH), or -1. Where entry is given, it receives
// the folder that holds what was reached and its name there.
int Walk(const QString& path, QString* refusal, ReachedEntry* entry)
{
    const QByteArray native = QFile::encodeName(path);
    const bool absolute = native.startsWith('/');
    Place place(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC), absolute ? "/" : "");
    if (place.fd < 0)
        return -1;
    std::deque<QByteArray> names;
    PushNames(names, native);
    std::vector<FollowedLink> links;
    int followed = 0;
    // The folder of the last entry stepped on, and its name there.
    std::optional<Place> holder;
    QByteArray heldName;
    const auto judgeLinksEndingHere = [&] {
        for (; !links.empty() && links.back().namesAfter == names.size(); links.pop_back()) {
            if (!TargetIsTheLinkOwners(links.back(), place.fd, refusal))
                return false;
        }
        return true;
    };
    if (!judgeLinksEndingHere())
        return -1;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        const QByteArray namePath = Joined(place.path, name);
        // Only referred to (O_PATH), never opened: opening a device or a FIFO acts on it.
        const int next = ::openat(place.fd, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat status
        {
        };
        if (next < 0 || ::fstat(next, &status) != 0) {
            const int error = errno;
            if (next >= 0)
                ::close(next);
            errno = error;
            return -1;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (!names.empty() && !S_ISDIR(status.st_mode)) {
                ::close(next);
                errno = ENOTDIR;
                return -1;
            }
            if (entry && names.empty()) {
                holder.emplace(::fcntl(place.fd, F_DUPFD_CLOEXEC, 0), place.path);
                if (holder->fd < 0) {
                    ::close(next);
                    return -1;
                }
                heldName = name;
            }
            place.MoveTo(next, namePath);
            if (!judgeLinksEndingHere())
                return -1;
            continue;
        }
        QByteArray text;
        const bool read = ++followed <= MaxLinks && ReadLink(next, text);
        ::close(next);
        if (!read) {
            errno = followed > MaxLinks ? ELOOP : EIO;
            return -1;
        }
        links.push_back({namePath, status.st_uid, names.size()});
        PushNames(names, text);
        if (text.startsWith('/')) {
            const int top = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (top < 0)
                return -1;
            place.MoveTo(top, "/");
        }
        if (!judgeLinksEndingHere())
            return -1;
    }
    if (entry) {
        // A path of no names ("/", ".") names a folder held by no other.
        if (!holder) {
            errno = EISDIR;
            return -1;
        }
        entry->folderPath = holder->path;
        entry->folder = holder->Release();
        entry->name = heldName;
    }
    return place.Release();
}

} // namespace

int OpenThroughOwnedLinks(const QString& path, QString* refusal)
{
    const int reached = Walk(path, refusal, nullptr);
    if (reached < 0)
        return -1;
    struct stat status
    {
    };
    if (::fstat(reached, &status) != 0) {
        const int error = errno;
        ::close(reached);
        errno = error;
        return -1;
    }
    if (!S_ISREG(status.st_mode))
        return reached;
    // A regular file is opened for reading through the descriptor that refers to it.
    const int opened =
        ::open(QFile::encodeName(DescriptorPath(reached)).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    ::close(reached);
    errno = error;
    return opened;
}

bool WalkThroughOwnedLinks(const QString& path, QString* refusal, ReachedEntry* entry)
{
    const int reached = Walk(path, refusal, entry);
    if (reached < 0)
        return false;
    ::close(reached);
    return true;
}
