#pragma once

// Octave amplitudes and lattice offsets shared by the fractal noise objects.
struct OctaveWeights
{
    static constexpr int MaxOctaves = 5;

    int count = 0;
    float amplitude[MaxOctaves] = {};
    float offsetX[MaxOctaves] = {};
    float offsetY[MaxOctaves] = {};
    float ratio = 0.0f;

    // How the five powers of the ratio are summed before they are normalised: from 1 upwards
    // or from ratio^4 downwards (the rounding differs).
    enum class Summation
    {
        Ascending,
        Descending,
    };

    // Amplitudes ratio^k normalised to sum 1, dropping octaves from the first one below 0.03;
    // requestedCount > 0 overrides the count found (at most MaxOctaves). The kept amplitudes are
    // renormalised and scaled by 1.33.
    void Set(float ratio, int requestedCount = 0, Summation summation = Summation::Ascending);
};
