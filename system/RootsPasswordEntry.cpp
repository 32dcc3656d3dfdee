/*
 * Tells whether a name belongs to user id 0 by asking the password database. Root's own entry is
 * read once a process, and every other name's answer is cached behind a mutex.
 */
#include "system/RootsPasswordEntry.h"

#include <QHash>
#include <QMutex>

std::optional<UserAccount> ReadRootsPasswordEntry()
{
    // As a function-local static this is read only once, and a failed read is never retried.
    static const std::optional<UserAccount> root = [] {
        QString why;
        return ReadPasswordEntry(0, why);
    }();
    return root;
}

bool NamesRoot(const QByteArray& name)
{
    if (name.isEmpty())
        return false;
    const std::optional<UserAccount> root = ReadRootsPasswordEntry();
    if (root && name == root->name)
        return true;
    static QMutex mutex;
    static QHash<QByteArray, bool> answers;
    const QMutexLocker locker(&mutex);
    const auto known = answers.constFind(name);
    if (known != answers.constEnd())
        return *known;
    QString why;
    const std::optional<UserAccount> named = ReadPasswordEntry(name, why);
    return answers[name] = named && named->uid == 0;
}
