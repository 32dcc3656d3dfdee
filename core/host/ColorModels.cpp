/*
 * Colour-model conversion for host colours: CMYK to RGB by the ink formula, and HostColor
 * conversion from RGB to grey or from CMYK to RGB on 0..255 components.
 */
#include "core/host/ColorModels.h"

#include "core/host/HostColor.h"

#include <algorithm>

namespace {

double ClampUnit(double x)
{
    return x < 0.0 ? 0.0 : std::min(x, 1.0);
}

int16_t InkToUnit255(double value)
{
    // Truncates toward zero, e.g. 0.999 * 255 = 254.7 gives 254.
    return static_cast<int16_t>(static_cast<int>(value * 255));
}

} // namespace

void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b)
{
    // Black ink adds to each ink, clamped to 0..1, e.g. c 0.5 and k 0.5 give 0.75, so r is 0.25.
    r = 1.0 - ClampUnit(c * (1.0 - k) + k);
    g = 1.0 - ClampUnit(m * (1.0 - k) + k);
    b = 1.0 - ClampUnit(y * (1.0 - k) + k);
}

void ConvertHostColor(int fromModel, const HostColor& in, int toModel, HostColor& out)
{
    if (fromModel == toModel) {
        out = in;
    } else if (fromModel == HostColor::ModelRgb && toModel == HostColor::ModelGray) {
        // Adding 1 rounds the mean to nearest, e.g. 10, 11, 11 sums to 32 and gives 33 / 3 = 11.
        const int grey = (in.components[0] + in.components[1] + in.components[2] + 1) / 3;
        for (int16_t& component : out.components)
            component = static_cast<int16_t>(grey);
    } else if (fromModel == HostColor::ModelCmyk && toModel == HostColor::ModelRgb) {
        double ink[4];
        for (int i = 0; i < 4; ++i)
            ink[i] = (255 - in.components[i]) / 255.0;
        double red = 0, green = 0, blue = 0;
        CmykToRgb(ink[0], ink[1], ink[2], ink[3], red, green, blue);
        out.components[0] = InkToUnit255(red);
        out.components[1] = InkToUnit255(green);
        out.components[2] = InkToUnit255(blue);
        // The fourth component is always 255 for CMYK to RGB.
        out.components[3] = 255;
    }
}
