/*
 * Gamma-encodes working-image samples with the exponent 1/2.2, and caches the encodings of the
 * exact float values that integer tile samples become, so those become a table lookup.
 * ForTileSamples builds one encoder per sample type on first use. A value outside the list goes
 * through the same Compute, so both paths give the same bits.
 */
#include "engine/steps/GammaEncoder.h"

#include "engine/steps/SampleScale.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace {

// The working-image value of every sample value of a tile of T; none for float tiles.
template <typename T>
std::vector<float> TileSampleValues()
{
    std::vector<float> values;
    if constexpr (!std::is_floating_point_v<T>) {
        // Every integer from 0 through FullScale, so entry i is the value of sample i.
        for (int v = 0; v <= FullScale<T>; ++v)
            values.push_back(SampleToUnit(static_cast<T>(v)));
    }
    return values;
}

} // namespace

GammaEncoder::GammaEncoder(std::vector<float> knownValues)
    : keys(std::move(knownValues))
    , encoded(keys.size())
    , lastKey(keys.empty() ? 0.0f : static_cast<float>(keys.size() - 1))
{
    // The table is filled by the same Compute used on a miss, which keeps a lookup and a
    // computation identical.
    std::transform(keys.begin(), keys.end(), encoded.begin(), Compute);
}

template <typename T>
const GammaEncoder& GammaEncoder::ForTileSamples()
{
    // A function-local static is initialised once, even under concurrent first calls.
    static const GammaEncoder encoder(TileSampleValues<T>());
    return encoder;
}

float GammaEncoder::operator()(float sample) const
{
    const int i = KnownIndex(sample);
    return i >= 0 ? encoded[static_cast<size_t>(i)] : Compute(sample);
}

float GammaEncoder::Compute(float sample)
{
    // A sample below 0 encodes as 0.
    return sample > 0.0f ? std::pow(sample, 0.45454544f) : 0.0f;
}

// A float tile gets an empty table, so each of its samples is computed.
template const GammaEncoder& GammaEncoder::ForTileSamples<unsigned char>();
template const GammaEncoder& GammaEncoder::ForTileSamples<unsigned short>();
template const GammaEncoder& GammaEncoder::ForTileSamples<float>();
