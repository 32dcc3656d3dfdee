/*
 * Works out the vignette's darkening of working-image samples: the constructor fills, for a
 * darkening amount, the results at falloff 0 and 1 for each of the encoder's known sample values,
 * and Computed gives every other case through the same Darken, so looked-up and computed results
 * agree. ForTileSamples shares one instance per sample type across a render's tasks, rebuilt under
 * a lock only when the amount changes.
 */
#include "engine/steps/VignetteDarkening.h"

#include "engine/steps/ClampUnit.h"

#include <bit>
#include <cmath>
#include <mutex>

namespace {

// Subtracts in a gamma-2.2 encoding; a sample below 0 counts as 0. The clamped value's power is
// the value itself at +0 and at 1, exactly as pow gives them, so those skip the power.
float Darken(float encoded, float multiplier)
{
    // Multiplier(0) is 1, which leaves the encoding unchanged; Multiplier(1) is 1 - strength, so
    // with strength 0.5 an encoding of 0.8 becomes 0.3 before the power.
    const float clamped = ClampUnit((encoded - 1.0f) + multiplier);
    return clamped == 0.0f || clamped == 1.0f ? clamped : std::pow(clamped, 2.2f);
}

} // namespace

VignetteDarkening::VignetteDarkening(const GammaEncoder& encode, float amount)
    : encode(encode)
    , amount(amount)
    , strength(std::pow(std::fabs(amount), 2.2f))
{
    // A zero, negative or NaN amount leaves both tables empty.
    if (!(amount > 0.0f))
        return;
    const float multiplier0 = Multiplier(0.0f);
    const float multiplier1 = Multiplier(1.0f);
    for (const float sample : encode.KnownValues()) {
        atFalloff0.push_back(Darken(encode(sample), multiplier0));
        atFalloff1.push_back(Darken(encode(sample), multiplier1));
    }
}

template <typename T>
std::shared_ptr<const VignetteDarkening> VignetteDarkening::ForTileSamples(float amount)
{
    static std::mutex mutex;
    static std::shared_ptr<const VignetteDarkening> last;
    const std::lock_guard lock(mutex);
    // Compares bits, so +0 and -0 count as different amounts and a NaN amount can match itself.
    if (!last || std::bit_cast<unsigned>(last->amount) != std::bit_cast<unsigned>(amount))
        last = std::make_shared<const VignetteDarkening>(GammaEncoder::ForTileSamples<T>(), amount);
    return last;
}

float VignetteDarkening::Computed(float sample, int knownIndex, float multiplier) const
{
    return Darken(knownIndex >= 0 ? encode.KnownEncoding(knownIndex) : GammaEncoder::Compute(sample), multiplier);
}

template std::shared_ptr<const VignetteDarkening> VignetteDarkening::ForTileSamples<unsigned char>(float);
template std::shared_ptr<const VignetteDarkening> VignetteDarkening::ForTileSamples<unsigned short>(float);
template std::shared_ptr<const VignetteDarkening> VignetteDarkening::ForTileSamples<float>(float);
