#pragma once

#include "system/OwnRegularFile.h"

#include <QString>

#include <chrono>
#include <functional>

// How old a lock file whose owner cannot be told (empty, garbage, another host's) must be before no
// holder can still have it: far longer than any holder takes between making the file and writing
// its owner into it.
inline constexpr std::chrono::seconds OwnerlessLockStaleAfter {30};

// What stands at the place of a lock file that QLockFile keeps, as a caller about to try the lock
// must know it.
struct LockFileCheck
{
    enum class Outcome
    {
        // Nothing, or a lock file: removed when no live holder can have it, else kept. The lock may
        // be tried.
        MayTry,
        // Something else than a lock file stands at the lock's place or at that of its removers'
        // lock: it is neither opened nor removed, and the lock is not to be tried, since QLockFile
        // would open it.
        NotALockFile,
        // A lock file that this process could not open and test: kept, whatever its age, and the
        // lock is not to be tried this time.
        Untested,
    };

    Outcome outcome = Outcome::MayTry;
    // Why the lock may stay out of reach, naming the path concerned; empty when nothing stands in
    // the way.
    QString why;
};

// Looks at what stands at the path of a lock file before the lock is tried, without following a
// link and without waiting. Anything but a regular file of an owner the caller takes, there or at
// "<path>.rmlock", is never opened nor removed. A regular file is removed when no live holder can
// have it: one that names a process of this host that has ended at once, one whose owner cannot be
// told once its modification time lies more than OwnerlessLockStaleAfter away from now; one that
// names a live process of this host never, nor one that a holder keeps natively locked, nor one
// that cannot be opened, read and tested. Removers take turns as QLockFile's own removal does: each
// holds a QLockFile on "<path>.rmlock" (taken without waiting; when another remover holds it,
// nothing is removed this time), judges the file again there and removes it only while the path
// still names the very file it judged.
LockFileCheck ClearStaleLockFile(const QString& path, FileOwner owner);

// For tests: a step that each removal runs under the removers' lock once it has judged the file
// again, before it tests the file's native lock and removes it. None by default.
void SetStaleLockRemovalStep(std::function<void()> step);
