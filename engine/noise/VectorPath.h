#pragma once

// The choice between the eight-lane AVX2 form of the noise samplers and their point-by-point form:
// AVX2 where the processor has it, unless a test asks for the point-by-point form.
class VectorPath
{
public:
    static bool Enabled();

    // force true makes every sampler take its point-by-point form; false lets the processor decide.
    static void ForceScalarForTesting(bool force);
};
