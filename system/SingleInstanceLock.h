#pragma once

#include <QLockFile>
#include <QString>

// Lets one copy of a program run per user: a lock file named after the lock in $XDG_RUNTIME_DIR
// (the temporary folder when it is not set) and the user's id, taken without waiting. The lock is
// held while the object lives; a copy that ends in any way, killed too, does not block the next.
class SingleInstanceLock
{
public:
    explicit SingleInstanceLock(const QString& name);

    // True when this copy holds the lock and may run.
    bool IsHeld() const { return held; }

private:
    QLockFile lockFile;
    bool held = false;
};
