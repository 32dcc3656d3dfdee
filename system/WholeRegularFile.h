#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// Reads the whole file at the path without waiting for a writer or reader (a FIFO in its place):
// 0 with its bytes in contents when it is a regular file that could be read whole, else the errno
// of the failure (MeansMissing: nothing there; EISDIR: a folder; EINVAL: anything else but a
// regular file).
int ReadWholeRegularFile(const QString& path, QByteArray* contents);

// Puts the contents at the path as a regular file of the mode, replacing whatever entry has that
// name without following it (a link is replaced, never written through): the contents go into a
// file of a new name beside it, made afresh, which is then renamed into place, so a reader sees
// the old file or the new one whole. The folder must be there. 0, or the errno of the failure
// (nothing is left of the new file then, and the entry at the path stays as it was).
int ReplaceWholeRegularFile(const QString& path, const QByteArray& contents, mode_t mode);
