#pragma once

#include "engine/OctaveWeights.h"

#include <vector>

// The lattice noise of the dust specks and scratches: a 4096-entry permutation, 256 unit
// gradients of length 0.6 and up to five octaves, clamped to its limit.
class DustNoise
{
public:
    static constexpr int TableSize = 4096;
    static constexpr int TableMask = TableSize - 1;
    static constexpr int ValueCount = 258;

    void Init(float periodX, float periodY, float limit, int seed, float persistence, float divisor, int octaves);

    float Sample(float x, float y) const;

    float Limit() const { return limit; }
    const OctaveWeights& Octaves() const { return octaves; }

private:
    OctaveWeights octaves;
    float limit = 0.0f;
    float weight = 0.0f;
    float frequencyX = 0.0f;
    float frequencyY = 0.0f;
    int lattice[TableSize] = {};
    int valueIndex[TableSize] = {};
    std::vector<float> values;
};
