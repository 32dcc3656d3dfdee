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

    // Amplitudes ratio^k normalised to sum 1, dropping octaves from the first one below 0.03;
    // requestedCount > 0 overrides the count found (at most MaxOctaves). The kept amplitudes are
    // renormalised and scaled by 1.33.
    void Set(float ratio, int requestedCount = 0);
};
