#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// A file written from the start, in large pieces. Data already written is handed to the disk in
// the background as the file grows, so that the final sync of a save has little left to wait for.
// Every failure throws ImageIOException code 7.
class OutputFile
{
public:
    // Opens an existing file for writing and empties it.
    explicit OutputFile(const QString& path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    uint64_t Size() const { return size; }
    void Append(const void* data, size_t bytes);
    // Overwrites bytes already written.
    void WriteAt(uint64_t offset, const void* data, size_t bytes);
    void Close();

private:
    int fd = -1;
    uint64_t size = 0;
    uint64_t handedToDisk = 0;
};
