#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// A file written in large pieces through the page cache and handed to the disk in the background
// as it is written, so the final sync of a save has little left to wait for.
// Every failure throws ImageIOException code 7.
class OutputFile
{
public:
    // Writes through its own copy of the descriptor of a file open for writing, which it empties;
    // the file is never opened again by a name.
    explicit OutputFile(int descriptor);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    uint64_t Size() const { return size; }
    void Append(const void* data, size_t bytes);
    // Writes bytes at offset, over bytes already written or past the end, and hands them to the
    // disk. Several threads may write ranges that do not overlap at the same time; Append is for
    // one thread only.
    void WriteAt(uint64_t offset, const void* data, size_t bytes);
    void Close();

private:
    void Write(uint64_t offset, const void* data, size_t bytes);
    void HandToDisk(uint64_t offset, uint64_t bytes) const;

    int fd = -1;
    std::atomic<uint64_t> size {0};
    uint64_t handedToDisk = 0;
};
