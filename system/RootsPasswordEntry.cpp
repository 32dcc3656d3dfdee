#include "system/RootsPasswordEntry.h"

#include <QHash>
#include <QMutex>

#include <pwd.h>
#include <vector>

namespace {

// Room for an entry's strings; the database's own limit (sysconf) is a hint, often absent.
constexpr std::size_t EntryBufferSize = 16384;

std::optional<RootsPasswordEntry> ReadEntryOfUserIdZero()
{
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(EntryBufferSize);
    if (::getpwuid_r(0, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    return RootsPasswordEntry {QByteArray(found->pw_name ? found->pw_name : ""),
                               QByteArray(found->pw_dir ? found->pw_dir : "")};
}

// True when the database answered that the name is user id 0.
bool AskWhetherNameIsUserIdZero(const QByteArray& name)
{
    passwd entry {};
    passwd* found = nullptr;
    std::vector<char> buffer(EntryBufferSize);
    return ::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
           found->pw_uid == 0;
}

} // namespace

std::optional<RootsPasswordEntry> ReadRootsPasswordEntry()
{
    static const std::optional<RootsPasswordEntry> root = ReadEntryOfUserIdZero();
    return root;
}

bool NamesRoot(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    const std::optional<RootsPasswordEntry> root = ReadRootsPasswordEntry();
    if (root && name == root->name)
        return true;
    static QMutex mutex;
    static QHash<QByteArray, bool> answers;
    const QMutexLocker locker(&mutex);
    const auto known = answers.constFind(name);
    if (known != answers.constEnd())
        return *known;
    return answers[name] = AskWhetherNameIsUserIdZero(name);
}
