#pragma once

#include <QString>

// A file opened once for reading, which every reader of a load then opens again through the
// descriptor's path ("/proc/self/fd/<n>"): the sniff, the identity, the decoder and the metadata all
// read this one file, however the names on its way change meanwhile (a folder renamed or swapped for
// a link). Opened without waiting for a writer, so a pipe at the name cannot hold the load.
class FileForReading
{
public:
    explicit FileForReading(const QString& path);
    FileForReading(const FileForReading&) = delete;
    FileForReading& operator=(const FileForReading&) = delete;
    ~FileForReading();

    // False when the file could not be opened.
    bool IsOpen() const { return fd >= 0; }
    int Descriptor() const { return fd; }
    // The path through which the readers open it.
    QString Path() const;

private:
    int fd = -1;
};
