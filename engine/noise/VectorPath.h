#pragma once

#include <atomic>

// The choice between the lane forms of the noise samplers and the steps and their sample-by-sample
// forms: the samplers' eight AVX2 lanes where the processor has AVX2, the steps' SSE2 lanes always
// (every x86-64 processor has SSE2), unless a test asks for the sample-by-sample forms. Samplers ask
// for every run of points and steps for every row or call, so the answer is read in line.
class VectorPath
{
public:
    static bool Enabled() { return avx2 && !forceScalar.load(std::memory_order_relaxed); }

    // True where the steps take their lane forms.
    static bool StepLanesEnabled() { return !forceScalar.load(std::memory_order_relaxed); }

    // force true makes every sampler and step take its sample-by-sample form; false lets the
    // processor decide.
    static void ForceScalarForTesting(bool force);

private:
    static const bool avx2;
    static std::atomic<bool> forceScalar;
};
