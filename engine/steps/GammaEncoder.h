#pragma once

#include <cstddef>
#include <vector>

// The gamma-2.2 encoding of working-image samples, looked up for a list of exact values (the
// values a tile's integer samples enter the working image with) and computed on the spot for
// any other value. A lookup answers only for exactly the listed value, so both give the same bits.
class GammaEncoder
{
public:
    // knownValues[i] must be the value of sample i of an evenly spaced scale from 0 to 1, or the
    // list empty (every sample computed).
    explicit GammaEncoder(std::vector<float> knownValues);

    // The encoder for the samples of an 8-bit or 16-bit tile (empty for float tiles), built once.
    template <typename T>
    static const GammaEncoder& ForTileSamples();

    float operator()(float sample) const;

    const std::vector<float>& KnownValues() const { return keys; }
    // The index of sample among the known values, or -1 when it is none of them (0 never is).
    int KnownIndex(float sample) const
    {
        if (sample > 0.0f && sample <= 1.0f && !keys.empty()) {
            // At most lastKey + 0.5, so the conversion through int gives the same index.
            const auto i = static_cast<size_t>(static_cast<int>(sample * lastKey + 0.5f));
            if (i < keys.size() && keys[i] == sample)
                return static_cast<int>(i);
        }
        return -1;
    }
    // The encoding of the known value of index i.
    float KnownEncoding(int i) const { return encoded[static_cast<size_t>(i)]; }
    // The encoding computed on the spot.
    static float Compute(float sample);

private:
    std::vector<float> keys;
    std::vector<float> encoded;
    float lastKey; // the index of the last known value, as a float
};
