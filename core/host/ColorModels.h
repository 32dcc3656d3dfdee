#pragma once

#include <algorithm>

struct HostColor;

// Pure colour-model formulas used directly by the pixel kernels. All values lie in 0..1.

namespace ColorModelFormulas {

template <typename T>
inline void HsvToRgbIn(T h, T s, T v, T& r, T& g, T& b)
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
inline void RgbToHsvIn(T r, T g, T b, T& h, T& s, T& v)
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

} // namespace ColorModelFormulas

// Hue 1 counts as hue 0; for a hue outside 0..1 the outputs are left unchanged. Inline, as the
// pixel loops call them for every pixel.
inline void HsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    ColorModelFormulas::HsvToRgbIn(h, s, v, r, g, b);
}

inline void HsvToRgb(double h, double s, double v, double& r, double& g, double& b)
{
    ColorModelFormulas::HsvToRgbIn(h, s, v, r, g, b);
}

inline void RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    ColorModelFormulas::RgbToHsvIn(r, g, b, h, s, v);
}

inline void RgbToHsv(double r, double g, double b, double& h, double& s, double& v)
{
    ColorModelFormulas::RgbToHsvIn(r, g, b, h, s, v);
}

void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b);

// A host colour converted between two models: RGB to grey as the rounded mean, CMYK to RGB
// through CmykToRgb with truncated results; any other pair of different models leaves out
// untouched.
void ConvertHostColor(int fromModel, const HostColor& in, int toModel, HostColor& out);
