#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Lets one copy of a program run per user: a lock file named after the lock and the user's id in
// the user's runtime folder (UserRuntimeFolder), taken without waiting. The lock is held while the
// object lives; a copy that ends in any way, killed too, does not block the next, and a lock file
// whose holder cannot be told blocks only while it is young (ClearStaleLockFile). Without a runtime
// folder of the user's own, or with anything but a regular file of the user's own in the lock's
// place or in that of its removers' lock, the copy runs without the lock and says so on stderr,
// naming the path. A lock that this copy cannot make, or one it cannot open and test, keeps it from
// running, as one held by another copy does, and it says why on stderr.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString& name);

    // True when this copy may run: it holds the lock, or there is no folder to keep one in.
    bool MayRun() const { return mayRun; }

private:
    std::unique_ptr<QLockFile> lockFile;
    bool mayRun = false;
};
