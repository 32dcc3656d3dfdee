#pragma once

#include <cstdint>
#include <vector>

// One directory entry of a TIFF: its tag, field type, value count and value bytes in the byte
// order of the file it goes into.
struct TiffEntry
{
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<unsigned char> value;
};

// Adds the entries to the first directory of a classic TIFF held in memory in the host's byte
// order, leaving out tags the directory already has and entries whose value is empty or shorter
// than their field type and count call for. The directory is written anew at the end of
// the file, its entries in ascending tag order, with the values that do not fit into an entry
// before it; the old one stays as unused bytes. Any other file is left as it was.
void AddTiffEntries(std::vector<unsigned char>& file, const std::vector<TiffEntry>& entries);
