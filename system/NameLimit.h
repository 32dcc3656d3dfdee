#pragma once

#include <QString>

// The longest name, in bytes, that the file system of a folder takes: what it reports, at most 255,
// since a file system that counts its limit in characters (exFAT, NTFS) reports more bytes than it
// takes; 255 where it reports nothing.

// Of the folder open at the descriptor (O_PATH will do).
qsizetype FolderNameLimit(int folder);
// Of the folder at the path.
qsizetype FolderNameLimit(const QString& folder);
