#pragma once

#include <QString>

// A file opened once for reading, which every reader of a load then opens again through the
// descriptor's path ("/proc/self/fd/<n>"): the sniff, the identity, the decoder and the metadata all
// read this one file, however the names on its way change meanwhile (a folder renamed or swapped for
// a link). Opened without waiting for a writer, and taken only where it is a regular file, before
// any reader opens it again: a FIFO, a device, a socket or a folder at the name is refused for
// good, so that nothing can hold the load. As root, the path's links are followed only where root
// or the owner of what they lead to placed them (OpenThroughOwnedLinks).
class FileForReading
{
public:
    explicit FileForReading(const QString& path);
    FileForReading(const FileForReading&) = delete;
    FileForReading& operator=(const FileForReading&) = delete;
    ~FileForReading();

    // False when the file could not be opened or was refused.
    bool IsOpen() const { return fd >= 0; }
    // Why the file is refused for good, for the user; empty when it is open or could not be opened
    // now (missing or unreadable), which a later try may change.
    const QString& Refusal() const { return refusal; }
    int Descriptor() const { return fd; }
    // The path through which the readers open it.
    QString Path() const;

private:
    int fd = -1;
    QString refusal;
};
