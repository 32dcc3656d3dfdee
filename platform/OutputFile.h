#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// A file written from the start, in large pieces. Where the file system allows it, appended data
// is gathered into large aligned blocks that go to the disk directly, past the page cache, so the
// final sync of a save has little left to wait for; elsewhere, and from the first overwrite on,
// data goes through the page cache and is handed to the disk in the background as the file grows.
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
    struct FreeBlock
    {
        void operator()(unsigned char* block) const { std::free(block); }
    };

    void Stage(const unsigned char* data, size_t bytes);
    void WriteStagedBlock();
    void StopDirectWrites();
    void WriteThroughCache(uint64_t offset, const void* data, size_t bytes);

    int fd = -1;
    int directFd = -1;
    std::unique_ptr<unsigned char, FreeBlock> block;
    size_t staged = 0;
    uint64_t size = 0;
    uint64_t handedToDisk = 0;
};
