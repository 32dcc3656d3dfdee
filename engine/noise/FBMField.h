#pragma once

#include "engine/noise/NoiseField.h"
#include "engine/noise/OctaveWeights.h"

// Fractal noise: up to five octaves of the lattice noise with fixed offsets and normalised amplitudes,
// clamped to the field's limit.
class FBMField : public NoiseField
{
public:
    void SetOctaves(float ratio);

    float Sample(PixelPoint point) const override;
    float Sample(NoisePoint point) const override;
    virtual void Sample4(const int xs[4], const int ys[4], float out[4]) const;
    virtual void Sample4(const float xs[4], const float ys[4], float out[4]) const;

    const OctaveWeights& Octaves() const { return octaves; }

private:
    OctaveWeights octaves;
};
