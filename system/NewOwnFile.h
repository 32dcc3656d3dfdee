#pragma once

#include <QByteArray>

#include <functional>
#include <sys/types.h>

// Makes a file of a new name with the mode less the umask (by default one that only its owner may
// read and write), never one that was there nor through a link: opens (O_CREAT | O_EXCL |
// O_NOFOLLOW, with access O_WRONLY or O_RDWR) the names that nextName gives, relative to the folder
// as openat(2) takes them (AT_FDCWD for paths), until one is free, at most 16. Its descriptor,
// closed on exec, with its name in name; -1 with errno telling why when none could be made.
int MakeNewOwnFile(int folder, const std::function<QByteArray()>& nextName, int access, QByteArray* name,
                   mode_t mode = 0600);
