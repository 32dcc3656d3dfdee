#pragma once

#include <cstdint>
#include <vector>

// What a codec reads beside the pixels and what the writers put back.
struct ImageFileProperties
{
    int32_t compression = 0;          // TIFF compression tag, 0 for JPEG
    double resolutionX = 72.0;        // dots per inch
    double resolutionY = 72.0;
    std::vector<unsigned char> iccProfile;  // empty when the file has none
};
