#pragma once

#include "engine/steps/GammaEncoder.h"

#include <memory>
#include <vector>

// The vignette's darkening of a working-image sample: its gamma-2.2 encoding lowered by the
// multiplier of the falloff, clamped and decoded again. Where the falloff is exactly 0 or 1 the
// multiplier is fixed for the render, so the results for the encoder's known sample values are
// looked up; every other case is computed, with the same bits.
class VignetteDarkening
{
public:
    // amount: the vignette amount, whose power 2.2 is the strength; only an amount above 0
    // (darkening) gets tables.
    VignetteDarkening(const GammaEncoder& encode, float amount);

    // The darkening of 8-bit, 16-bit or float tile samples for the amount, shared by the tasks of
    // a render: built again only when the amount changes.
    template <typename T>
    static std::shared_ptr<const VignetteDarkening> ForTileSamples(float amount);

    float Amount() const { return amount; }
    float Strength() const { return strength; }
    // The multiplier of falloff f.
    float Multiplier(float f) const { return ((1.0f - f) - 1.0f) * strength + 1.0f; }
    // The darkened sample at falloff f, whose multiplier is given.
    float operator()(float sample, float f, float multiplier) const
    {
        const int i = encode.KnownIndex(sample);
        if (i >= 0 && (f == 0.0f || f == 1.0f))
            return (f == 0.0f ? atFalloff0 : atFalloff1)[static_cast<size_t>(i)];
        return Computed(sample, i, multiplier);
    }

private:
    // The darkened sample computed, knownIndex being its index among the encoder's known values or -1.
    float Computed(float sample, int knownIndex, float multiplier) const;

    const GammaEncoder& encode;
    float amount;
    float strength;
    std::vector<float> atFalloff0;
    std::vector<float> atFalloff1;
};
