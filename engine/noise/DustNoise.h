#pragma once

#include "engine/noise/OctaveWeights.h"

#include <cstdint>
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
    friend class DustNoiseSampler;

    OctaveWeights octaves;
    float octaveWeight[OctaveWeights::MaxOctaves] = {}; // amplitude[i] * 0.75 limit
    float limit = 0.0f;
    float frequencyX = 0.0f;
    float frequencyY = 0.0f;
    // One entry past the end repeats lattice[0], so that a 32-bit read at i holds lattice[i] and
    // lattice[(i + 1) & TableMask]; three bytes past valueIndex allow 32-bit reads of its last entry.
    uint16_t lattice[TableSize + 1] = {};
    uint8_t valueIndex[TableSize + 3] = {};
    std::vector<float> values;
};
