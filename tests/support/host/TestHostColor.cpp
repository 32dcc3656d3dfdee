/*
 * Converts a host colour from one model to another using the standalone program's arithmetic,
 * writing into out only for a same-model copy, RGB to grey or CMYK to RGB.
 */
#include "tests/support/host/TestHostColor.h"

#include "core/HostColor.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// The standalone program's CMYK conversion: inks as fractions, then
// 1 - clamp(ink * (1 - k) + k) per colour, in double precision.
double CmykComponentToRgb(int ink, double k)
{
    const double c = (255 - ink) / 255.0;
    return 1.0 - std::clamp(c * (1.0 - k) + k, 0.0, 1.0);
}

} // namespace

void ConvertTestHostColor(int fromModel, const HostColor& in, int toModel, HostColor& out)
{
    if (fromModel == toModel) {
        out = in;
    } else if (fromModel == HostColor::ModelRgb && toModel == HostColor::ModelGray) {
        // Adding 1 before the integer division rounds the mean: 10, 11, 11 gives 33 / 3 = 11, and
        // 10, 10, 11 gives 32 / 3 = 10.
        const auto gray = static_cast<int16_t>((in.components[0] + in.components[1] + in.components[2] + 1) / 3);
        std::fill(std::begin(out.components), std::end(out.components), gray);
    } else if (fromModel == HostColor::ModelCmyk && toModel == HostColor::ModelRgb) {
        // A component of 255 gives k = 0 and one of 0 gives k = 1.
        const double k = (255 - in.components[3]) / 255.0;
        for (int i = 0; i < 3; ++i)
            out.components[i] = static_cast<int16_t>(CmykComponentToRgb(in.components[i], k) * 255);
        out.components[3] = 255;
    }
}
