#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// What a codec reads beside the pixels and what the writers put back.
struct ImageFileProperties
{
    int32_t compression = 0;   // TIFF compression tag, 0 for JPEG
    double resolutionX = 72.0; // dots per inch
    double resolutionY = 72.0;
    std::vector<unsigned char> iccProfile; // empty when the file has none
};

// Adds metadata blocks to a whole file held in memory; leaves it as it was when it cannot.
using MetadataAdder = std::function<void(std::vector<unsigned char>& file)>;
