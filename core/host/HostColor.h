#pragma once

#include <cstdint>

// A colour exchanged with the host: four components holding 0 to 255 (red, green, blue and a
// fourth; the four inks for CMYK). The colour model travels beside it as an int.
struct HostColor
{
    static constexpr int ModelRgb = 0;
    static constexpr int ModelHsb = 1;
    static constexpr int ModelCmyk = 2;
    static constexpr int ModelLab = 3;
    static constexpr int ModelGray = 4;

    int16_t components[4] = {0, 0, 0, 0};
};
