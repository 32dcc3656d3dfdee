#pragma once

#include <QString>

// Opens a file that the programs keep in a folder of the user's (a lock, the hand-over list)
// without following a link and without waiting for a writer or reader: the descriptor (closed on
// exec) when the path is a regular file owned by this user, else -1, and nothing is read or
// written through whatever stands there. With O_CREAT in flags a missing file is made with mode
// 0600; a link is never followed, even to make its target.
int OpenOwnRegularFile(const QString& path, int flags);
