#pragma once

#include <QByteArray>
#include <QStringList>

// The hand-over segment's list of file paths in Qt's data-stream form: a 32-bit count, then per
// path a 32-bit byte length (0xFFFFFFFF for a null string) and its UTF-16 code units, all most
// significant byte first.
QByteArray EncodePathList(const QStringList& paths);

// Reads a list from size bytes at data. Reading stops early, keeping the paths read so far, at
// the end of the bytes or at a length that does not fit in them; nothing larger than the bytes
// themselves is ever allocated. Entries that cannot be a handed-over path are dropped: null or
// empty ones, relative ones (every copy hands over absolute paths) and ones holding a NUL.
// An absolute path of a file that does not exist is kept.
QStringList DecodePathList(const char* data, qsizetype size);
