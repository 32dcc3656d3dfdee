#include "core/host/ColorModels.h"

#include "core/host/HostColor.h"

#include <algorithm>

namespace {

template <typename T>
void HsvToRgbIn(T h, T s, T v, T& r, T& g, T& b)
{
    if (h == T(1))
        h = T(0);
    const double sector = static_cast<double>(h) * 6.0;
    // Hues outside 0..1 (and NaN) fall outside every sector; the product truncates toward zero.
    if (!(sector > -1.0 && sector < 6.0))
        return;
    const int i = static_cast<int>(sector);
    const T f = h * T(6) - static_cast<T>(i);
    const T p = (T(1) - s) * v;
    const T q = (T(1) - s * f) * v;
    const T t = v * (T(1) - s * (T(1) - f));
    switch (i) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    case 5:
        r = v;
        g = p;
        b = q;
        break;
    }
}

template <typename T>
void RgbToHsvIn(T r, T g, T b, T& h, T& s, T& v)
{
    const T max = std::max(std::max(r, g), b);
    const T min = std::min(std::min(r, g), b);
    const T d = max - min;
    v = max;
    s = static_cast<double>(max) > 1e-7 ? d / max : T(0);
    if (static_cast<double>(d) < 1e-7) {
        h = T(0);
        return;
    }
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = (b - r) / d + T(2);
    else
        h = (r - g) / d + T(4);
    h = h / T(6);
    if (h < T(0))
        h = h + T(1);
}

double ClampUnit(double x)
{
    return x < 0.0 ? 0.0 : std::min(x, 1.0);
}

int16_t InkToUnit255(double value)
{
    return static_cast<int16_t>(static_cast<int>(value * 255));
}

} // namespace

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    HsvToRgbIn(h, s, v, r, g, b);
}

void HsvToRgb(double h, double s, double v, double& r, double& g, double& b)
{
    HsvToRgbIn(h, s, v, r, g, b);
}

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    RgbToHsvIn(r, g, b, h, s, v);
}

void RgbToHsv(double r, double g, double b, double& h, double& s, double& v)
{
    RgbToHsvIn(r, g, b, h, s, v);
}

void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b)
{
    r = 1.0 - ClampUnit(c * (1.0 - k) + k);
    g = 1.0 - ClampUnit(m * (1.0 - k) + k);
    b = 1.0 - ClampUnit(y * (1.0 - k) + k);
}

void ConvertHostColor(int fromModel, const HostColor& in, int toModel, HostColor& out)
{
    if (fromModel == toModel) {
        out = in;
    } else if (fromModel == HostColor::ModelRgb && toModel == HostColor::ModelGray) {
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
        out.components[3] = 255;
    }
}
