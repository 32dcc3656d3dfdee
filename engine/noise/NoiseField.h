#pragma once

#include "core/support/PixelRect.h"
#include "engine/noise/NewField.h"
#include "engine/noise/NoisePoint.h"

#include <vector>

// Seeded, tileable two-dimensional lattice noise: a 4096-entry permutation, a shuffled value table
// of evenly spaced values and a quintic or cubic fade. Samples depend only on the seed, the settings
// and the position, so every tile of an image sees the same noise.
class NoiseField : public NewField
{
public:
    static constexpr int TableSize = 4096;
    static constexpr int TableMask = TableSize - 1;

    void Initialize(int width, int height, int n, bool wrap, int seed, float limit, float cellSize, float scale,
                    bool quintic);

    virtual float Sample(PixelPoint point) const;
    virtual float Sample(NoisePoint point) const;
    virtual float SampleUnclamped(PixelPoint point) const;
    virtual float SampleUnclamped(NoisePoint point) const;

    // The lattice at a point given in lattice units; periods are used only when wrap is on.
    float NoiseAt(NoisePoint point, const int periods[2]) const;

    float Limit() const { return limit; }
    float FrequencyX() const { return frequencyX; }
    float FrequencyY() const { return frequencyY; }

protected:
    friend class NoiseFieldSampler;

    float Clamp(float v) const { return v < -limit ? -limit : (limit < v ? limit : v); }
    static NoisePoint ToFloat(PixelPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

    bool wrap = false;
    int width = 0;
    int height = 0;
    int tableBase = 256;
    bool built = false;
    int permutation[TableSize] = {};
    int hash[TableSize] = {};
    float limit = 0.0f;
    float cellSizeX = 1.0f;
    float cellSizeY = 1.0f;
    float frequencyX = 1.0f;
    float frequencyY = 1.0f;
    int period[2] = {1, 1};
    int valueCount = 0;
    bool quintic = true;
    std::vector<float> values;
};
