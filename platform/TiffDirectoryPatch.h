#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class OutputFile;

// Rewrites entries of the first directory of a classic TIFF held in memory (in the host's byte
// order) to describe other pixel data: the image size and the strips. Each entry keeps its place;
// value arrays that do not fit into the entry are appended to the output file. A file that is
// not such a TIFF, or lacks one of the entries, throws ImageIOException code 7.
class TiffDirectoryPatch
{
public:
    explicit TiffDirectoryPatch(std::vector<unsigned char>& file);

    // One value, stored as SHORT when it fits and as LONG otherwise.
    void SetNumber(uint16_t tag, uint32_t value);
    // LONG values; when there is more than one, they are appended to output.
    void SetLongs(uint16_t tag, const std::vector<uint64_t>& values, OutputFile& output);

private:
    void SetEntry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    size_t EntryOf(uint16_t tag) const;

    std::vector<unsigned char>& file;
    std::map<uint16_t, size_t> entries; // tag -> position of its 12-byte entry
};
