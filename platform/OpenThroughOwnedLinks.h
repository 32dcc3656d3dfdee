#pragma once

#include <QString>

// Opens the file at the path, walking the path one name at a time from a folder held open: a symbolic
// link on the way, a folder's included, is followed only where root placed it or whoever placed it
// owns what it leads to (stricter than the kernel's protected_symlinks, which judges only links in
// sticky folders that every user may write: every link of the path is judged against the owner of
// what it leads to, as sudoedit refuses links). So root reaches another user's file through
// her links only where the file is hers. A regular file is opened for reading, without waiting for a
// writer; anything else reached (a folder, a FIFO, a device) is only referred to (O_PATH), never
// opened, since opening some acts on them. The descriptor, closed on exec; -1 where nothing could be
// reached, with errno telling why, and where a link was refused also with refusal saying which and
// why (errno EPERM).
int OpenThroughOwnedLinks(const QString& path, QString* refusal);

// Where a walk ended: the folder that holds the entry reached, referred to by a descriptor (O_PATH)
// that its owner closes, the path it was reached by and the entry's name in it.
struct ReachedEntry
{
    int folder = -1;
    QByteArray folderPath;
    QByteArray name;
};

// Walks the path as OpenThroughOwnedLinks does and gives where it ended, the last name's links
// followed, for a caller that works in that folder; true when it got there, else false with errno
// (and refusal for a link refused) telling why.
bool WalkThroughOwnedLinks(const QString& path, QString* refusal, ReachedEntry* entry);
