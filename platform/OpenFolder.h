#pragma once

#include <QString>

// A folder held open by a descriptor, so that what is judged, made, linked and renamed in it by bare
// names stays in that folder, whatever its path comes to lead to meanwhile (the folder renamed, or
// swapped for a link to another one).
class OpenFolder
{
public:
    // Opens the folder at the path, links followed. Throws ImageIOException code 7 when it cannot.
    explicit OpenFolder(const QString& path);
    // Holds the folder already open at the descriptor, which it closes, reached by the path. Throws
    // ImageIOException code 7 for no descriptor (-1).
    OpenFolder(int descriptor, const QString& path);
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder();

    int Descriptor() const { return fd; }
    // The path the folder was opened by, for messages.
    const QString& Path() const { return path; }
    // A path of the entry of that name in this folder which reaches it through the descriptor, for
    // the libraries that take only paths.
    QString PathOf(const QString& name) const;
    // Writes the folder's entries to the disk where the folder may be read; best effort.
    void Sync() const;
    // The longest name, in bytes, that the folder's file system takes: what it reports, at most 255,
    // since a file system that counts its limit in characters (exFAT, NTFS) reports more bytes than
    // it takes; 255 where it reports nothing.
    qsizetype NameLimit() const;

private:
    QString path;
    int fd = -1;
};

// Makes every folder report the limit as its own, as a file system that reports more than it takes;
// 0: each folder's own. For tests; set only while no file is saved.
void SetNameLimitForTesting(qsizetype limit);
