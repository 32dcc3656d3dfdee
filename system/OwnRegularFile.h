#pragma once

#include <QString>

#include <sys/stat.h>

// Whose regular files a caller takes in a place it uses: anyone's, or only this user's own.
enum class FileOwner
{
    Anyone,
    User,
};

// True when the status is that of a regular file (not a link to one) of an owner the caller takes.
bool IsRegularFileOf(const struct stat& status, FileOwner owner);

// Opens a file that the programs keep in a folder of the user's (a lock, the hand-over list)
// without following a link and without waiting for a writer or reader: the descriptor (closed on
// exec) when the path is a regular file of an owner the caller takes (by default only this user),
// else -1 with errno telling why (EPERM for anything but such a file), and nothing is read or
// written through whatever stands there. With O_CREAT in flags a missing file is made with mode
// 0600; a link is never followed, even to make its target.
int OpenOwnRegularFile(const QString& path, int flags, FileOwner owner = FileOwner::User);
