#pragma once

#include <atomic>

// The choice between the eight-lane AVX2 form of the noise samplers and their point-by-point form:
// AVX2 where the processor has it, unless a test asks for the point-by-point form. Samplers ask
// for every run of points, so the answer is read in line.
class VectorPath
{
public:
    static bool Enabled() { return avx2 && !forceScalar.load(std::memory_order_relaxed); }

    // force true makes every sampler take its point-by-point form; false lets the processor decide.
    static void ForceScalarForTesting(bool force);

private:
    static const bool avx2;
    static std::atomic<bool> forceScalar;
};
