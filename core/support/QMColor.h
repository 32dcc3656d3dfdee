#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>

template <typename T>
class Pixel;

// Converts four components from one colour model to another (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 Gray).
using ColorModelConversion = void (*)(int sourceModel, const std::int16_t source[4], int targetModel,
                                      std::int16_t target[4]);

// The process-wide conversion behind every QMColor conversion; a filter run points it at its host.
extern std::atomic<ColorModelConversion> ColorModelConverter;

// A colour in the model the user chose it in, components 0..255 by convention; CMYK uses four
// components, Gray one, every other model three, and unused components are 0.
class QMColor
{
public:
    enum Model
    {
        Rgb = 0,
        Hsb = 1,
        Cmyk = 2,
        Lab = 3,
        Gray = 4
    };

    int model = Rgb;
    std::array<std::int16_t, 4> components {192, 192, 192, 0};

    QMColor() = default;
    QMColor(int r, int g, int b);

    void ToRgb8(unsigned char& r, unsigned char& g, unsigned char& b) const;
    // Converts to the model of the pixel's layout code and writes one sample 0..1 per colour
    // channel (at most four) from the pixel's first sample on.
    void ToFloats(Pixel<float>& pixel) const;

    // The components converted to targetModel; what the converter leaves untouched is 0.
    std::array<std::int16_t, 4> ConvertedTo(int targetModel) const;

    QString ToText() const;
    // Leaves the colour unchanged for an empty text or an unknown model word.
    void FromText(const QString& text);
};
