#pragma once

#include <QString>

#include <chrono>

// Whose files may stand in a lock file's place.
enum class LockFileOwner
{
    Anyone,
    User,
};

// How old a lock file whose owner cannot be told (empty, garbage, unreadable, another host's) must be
// before no holder can still have it: far longer than any holder takes between making the file and
// writing its owner into it.
inline constexpr std::chrono::seconds OwnerlessLockStaleAfter {30};

// Looks at what stands at the path of a lock file that QLockFile keeps, before the lock is tried,
// without following a link and without waiting. Anything but a regular file (of the user's own, where
// `owner` asks for it) is never opened nor removed: the answer is false. A regular file is removed when
// no live holder can have it: one that names a process of this host that has ended at once, one whose
// owner cannot be told once its modification time lies more than OwnerlessLockStaleAfter away from
// now; one that names a live process of this host never. True when nothing stands there, or a lock
// file does (removed or kept): the lock may be tried.
bool ClearStaleLockFile(const QString& path, LockFileOwner owner);
