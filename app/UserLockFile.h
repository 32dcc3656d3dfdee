#pragma once

#include <QString>

// An exclusive lock on a file of the user's own in the runtime folder, named by a key. The system
// releases it when its process ends in any way, so a copy of the program that crashed leaves no
// lock behind. Two objects of one key exclude each other, in one process as in two.
class UserLockFile
{
public:
    explicit UserLockFile(const QString& key);
    ~UserLockFile();

    UserLockFile(const UserLockFile&) = delete;
    UserLockFile& operator=(const UserLockFile&) = delete;

    // True when this object holds the lock (taken now or before); never waits.
    bool TryAcquire();
    // Waits for the lock; false only when its file cannot be opened.
    bool Acquire();
    void Release();
    bool IsHeld() const { return held; }

private:
    bool Lock(int operation);

    QString path;
    int descriptor = -1;
    bool held = false;
};
