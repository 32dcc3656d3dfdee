#pragma once

#include <QString>

#include <sys/types.h>

// While it lives, the calling thread reaches files with the file-system identity (setfsuid,
// setfsgid) of the user who owns a folder, link or file on the way to a path, where this process
// runs as root and such an entry belongs to another user: root with that user's environment
// (sudo -E) then makes and replaces files there as the user would, and whatever a link planted
// there leads to only as far as the user may go. Elsewhere it changes nothing. Create and destroy
// it on one thread.
class FolderOwnerIdentity
{
public:
    explicit FolderOwnerIdentity(const QString& path);
    ~FolderOwnerIdentity();

    FolderOwnerIdentity(const FolderOwnerIdentity&) = delete;
    FolderOwnerIdentity& operator=(const FolderOwnerIdentity&) = delete;

    // False when the thread should have taken another user's identity and could not.
    bool IsHeld() const { return held; }

private:
    bool changed = false;
    bool held = true;
};
