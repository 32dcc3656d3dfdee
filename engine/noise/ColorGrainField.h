#pragma once

#include "engine/noise/NoisePoint.h"
#include "engine/noise/OctaveWeights.h"

#include <vector>

// Three-output lattice noise (hue, saturation, brightness of the colour grain): an 8192-entry
// permutation and three shuffled tables of slopes and constants, always with the cubic fade.
class ColorGrainField
{
public:
    static constexpr int TableSize = 8192;
    static constexpr int TableMask = TableSize - 1;
    static constexpr int HashCount = 512; // the hash table holds 0 .. HashCount - 1
    static constexpr int GradientCount = HashCount + 4;

    explicit ColorGrainField(int seed);

    void Initialize(float cellX, float cellY, float limit, int seed, float ratio, float divisor, int requestedOctaves);

    // Three unclamped outputs at a point in lattice units.
    void Sample3(NoisePoint point, float out[3]) const;

    const OctaveWeights& Octaves() const { return octaves; }
    float Limit() const { return limit; }
    float FrequencyX() const { return frequencyX; }
    float FrequencyY() const { return frequencyY; }

private:
    friend class ColorGrainSampler;

    OctaveWeights octaves;
    float limit = 0.0f;
    float cellSizeX = 1.0f;
    float cellSizeY = 1.0f;
    float frequencyX = 1.0f;
    float frequencyY = 1.0f;
    int permutation[TableSize] = {};
    int hash[TableSize] = {};
    std::vector<float> gradientX;
    std::vector<float> gradientY;
    std::vector<float> constant;
};
