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
// file of a new name beside it, made afresh and flushed to the disk, which is then renamed into
// place, so a reader sees the old file or the new one whole, also after a power loss once the
// folder is flushed as well. The folder must be there. 0, or the errno of the failure: before the
// rename nothing is left of the new file and the entry at the path stays as it was; when only the
// folder cannot be flushed, the new file stands in place but may not outlast a power loss.
int ReplaceWholeRegularFile(const QString& path, const QByteArray& contents, mode_t mode);
