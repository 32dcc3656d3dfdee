#pragma once

#include <QString>

// Marks the copy of the program that collects handed-over files. The mark is an exclusive lock on a
// per-user file in the temporary folder, which the system releases when its process ends in any
// way, so a copy that crashed leaves no mark behind.
class FirstCopyLock
{
public:
    explicit FirstCopyLock(const QString& key);
    ~FirstCopyLock();

    FirstCopyLock(const FirstCopyLock&) = delete;
    FirstCopyLock& operator=(const FirstCopyLock&) = delete;

    // True when this object holds the lock (taken now or before); never waits.
    bool TryAcquire();
    void Release();
    bool IsHeld() const { return held; }

private:
    QString path;
    int descriptor = -1;
    bool held = false;
};
