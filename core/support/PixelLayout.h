#pragma once

// What the samples of a pixel mean: colour channels, an optional alpha sample and where it sits.
struct PixelLayout
{
    // A layout code that matches every other code in compatibility tests.
    static constexpr int AnyLayoutCode = 666;

    int layoutCode = 0; // colour model; the standalone host reports 0 (RGB)
    int channels = 0;   // colour samples per pixel
    bool hasAlpha = false;
    int alphaKind = 1;       // 1 straight, 0 premultiplied
    int alphaPosition = 1;   // 0: alpha first, colour follows; otherwise colour first, alpha last
    int samplesPerPixel = 0; // channels + 1 with alpha

    // A layout whose samples per pixel follow from its channels and alpha flag.
    static PixelLayout Make(int layoutCode, int channels, bool hasAlpha, int alphaKind = 1, int alphaPosition = 1);

    // Equal channels and alpha flags, equal alpha kinds when both have alpha, and equal codes
    // unless either is the code that matches any. The alpha position does not count.
    bool IsCompatibleWith(const PixelLayout& other) const;

    // Index of colour sample 0 within a pixel, and of the alpha sample.
    int ColorStart() const { return hasAlpha && alphaPosition == 0 ? 1 : 0; }
    int AlphaIndex() const { return alphaPosition != 0 ? channels : 0; }
};
