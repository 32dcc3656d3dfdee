#pragma once

#include <QByteArray>
#include <QString>

// Reads the whole file at the path without waiting for a writer or reader (a FIFO in its place):
// 0 with its bytes in contents when it is a regular file that could be read whole, else the errno
// of the failure (MeansMissing: nothing there; EISDIR: a folder; EINVAL: anything else but a
// regular file).
int ReadWholeRegularFile(const QString& path, QByteArray* contents);
