#pragma once

#include <QString>

// An exclusive lock on a file of the user's own in the user's runtime folder, named by a key. The
// system releases it when its process ends in any way, so a copy of the program that crashed
// leaves no lock behind. Two objects of one key exclude each other, in one process as in two. The
// file is opened (made when missing) once, without following a link and without waiting; when
// anything but a regular file of the user's own stands at its path, or there is no runtime folder,
// the lock is unusable and never held.
class UserLockFile
{
public:
    explicit UserLockFile(const QString& key);
    ~UserLockFile();

    UserLockFile(const UserLockFile&) = delete;
    UserLockFile& operator=(const UserLockFile&) = delete;

    bool IsUsable() const { return descriptor >= 0; }
    // Why an unusable lock's file could not be opened (an errno value; EPERM: anything but a regular
    // file of the user's own stands there); 0 when it is usable or there is no runtime folder.
    int OpenError() const { return openError; }
    // The lock file's path; empty when there is no runtime folder.
    const QString& Path() const { return path; }
    // True when this object holds the lock (taken now or before); never waits.
    bool TryAcquire();
    // Tries for the lock until it holds it or the given time has passed.
    bool AcquireWithin(int milliseconds);
    void Release();
    bool IsHeld() const { return held; }

private:
    QString path;
    int descriptor = -1;
    int openError = 0;
    bool held = false;
};
